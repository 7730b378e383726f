#include "converter/record_fields.hpp"

#include "converter/declaration_line.hpp"
#include "runtime/core/cp850.hpp"

namespace qv::converter {

namespace {

using rt::operator""_cp;

enum class Kind : char { Number, Date };
// Only2012 entries are checked for 2012 files only; Only2011 entries are checked for any other
// year, as taken_from compares against 2012 alone.
enum class Years : char { Both, Only2012, Only2011 };

// `count` fields of `width` columns side by side from column `first`, of
// record `type` ("" is the header line).
struct Fields {
    std::string_view type;
    Years years;
    Kind kind;
    // `count` defaults to one field; a repeated field advances by `width` columns each time.
    int first, width, count = 1;
};

// One-letter aliases keep each kFields row short.
constexpr Years B = Years::Both, N = Years::Only2012, O = Years::Only2011;
constexpr Kind Num = Kind::Number, Dat = Kind::Date;

// The numbers and dates the import takes from each record. Texts that
// overlap a number in the tax program's layout (a gain's description over
// its date of purchase) are texts: the number there is not looked at.
constexpr Fields kFields[] = {
    {"", B, Num, 165, 10}, {"", B, Num, 204, 10},
    {"16", B, Num, 3, 11}, {"16", B, Num, 336, 4}, {"16", B, Num, 340, 8}, {"16", B, Num, 348, 4},
    {"16", B, Num, 352, 8}, {"16", B, Dat, 360, 8},
    {"17", N, Num, 14, 13}, {"17", N, Num, 79, 13},
    {"19", N, Num, 28, 13, 3},
    {"21", N, Num, 88, 13, 4},
    {"22", N, Num, 26, 2}, {"22", N, Num, 28, 13, 4}, {"22", N, Num, 93, 13}, {"22", N, Num, 119, 13},
    {"23", N, Num, 14, 13, 4}, {"23", N, Num, 79, 13, 2}, {"23", N, Num, 118, 13, 4}, {"23", N, Num, 230, 13, 4},
    {"23", N, Num, 321, 13}, {"23", N, Num, 373, 13},
    {"24", N, Num, 14, 13, 5}, {"24", N, Num, 178, 13},
    {"25", B, Num, 14, 5}, {"25", B, Num, 19, 2}, {"25", B, Dat, 81, 8},
    {"26", B, Num, 14, 2}, {"26", B, Num, 16, 5}, {"26", N, Num, 106, 13, 2},
    {"27", B, Num, 14, 2}, {"27", B, Num, 545, 13}, {"27", N, Num, 532, 13}, {"27", N, Num, 820, 10},
    {"27", N, Num, 892, 5},
    {"28", B, Num, 14, 2}, {"28", B, Num, 541, 13}, {"28", N, Num, 528, 13},
    {"29", N, Num, 25, 13, 6},
    {"31", N, Num, 94, 13}, {"32", N, Num, 99, 13, 4}, {"33", N, Num, 94, 13}, {"34", N, Num, 88, 13},
    {"35", B, Num, 15, 5}, {"35", B, Dat, 80, 8},
    {"36", N, Num, 94, 13}, {"37", N, Num, 94, 13},
    {"38", B, Num, 14, 4}, {"38", B, Dat, 230, 8, 2}, {"38", B, Num, 322, 7, 2}, {"38", B, Dat, 378, 8},
    {"39", B, Dat, 165, 8, 2},
    {"40", N, Num, 14, 2}, {"40", N, Num, 16, 13, 32}, {"40", N, Num, 594, 13},
    {"41", O, Num, 53, 13},
    {"42", B, Num, 14, 2}, {"42", B, Num, 29, 13}, {"42", N, Num, 16, 13}, {"42", N, Num, 84, 13},
    {"45", N, Num, 90, 13, 4}, {"45", N, Dat, 142, 8}, {"45", N, Num, 151, 4}, {"45", N, Num, 155, 13},
    {"47", N, Num, 101, 13, 4}, {"47", N, Dat, 153, 8}, {"47", N, Num, 162, 4}, {"47", N, Num, 166, 13},
    {"50", B, Num, 138, 10}, {"50", B, Num, 148, 5}, {"50", B, Num, 153, 1}, {"50", B, Num, 154, 2},
    {"51", N, Num, 15, 2}, {"51", N, Num, 17, 13, 2},
    {"52", O, Num, 106, 13, 2}, {"52", N, Num, 54, 13}, {"52", N, Num, 119, 13, 2},
    {"53", B, Num, 15, 1}, {"53", B, Num, 16, 10, 5},
    {"54", B, Num, 18, 2}, {"54", N, Num, 532, 13},
    {"55", B, Num, 527, 13, 2},
    {"56", B, Num, 17, 13, 4},
    {"58", N, Num, 14, 5}, {"59", N, Num, 14, 5, 3},
    {"60", B, Num, 14, 2}, {"60", B, Num, 515, 13}, {"60", B, Num, 528, 9},
    {"61", B, Num, 14, 2}, {"62", B, Num, 14, 2},
    {"63", B, Num, 14, 1}, {"63", B, Num, 15, 2}, {"63", B, Dat, 76, 8}, {"63", B, Num, 85, 13, 2},
    {"63", B, Num, 176, 13}, {"63", B, Num, 234, 13}, {"63", B, Num, 256, 13},
    {"64", B, Num, 14, 1}, {"64", B, Num, 15, 2}, {"64", B, Num, 17, 2}, {"64", B, Num, 19, 13},
    {"64", B, Num, 32, 5}, {"64", B, Num, 37, 13, 3}, {"64", B, Num, 89, 13},
    {"65", B, Num, 14, 2}, {"65", B, Num, 16, 1}, {"65", B, Num, 77, 11}, {"65", B, Num, 88, 17},
    {"65", B, Num, 105, 13},
    {"66", B, Num, 14, 1}, {"66", B, Num, 15, 2}, {"66", B, Num, 17, 2}, {"66", B, Num, 19, 13},
    {"66", B, Num, 32, 9}, {"66", B, Num, 41, 13, 3}, {"66", B, Num, 93, 13},
    {"68", B, Num, 14, 2}, {"68", B, Num, 16, 4}, {"68", B, Num, 20, 2}, {"68", B, Num, 22, 13},
    {"68", B, Num, 35, 9}, {"68", B, Num, 57, 9, 2}, {"68", B, Num, 88, 9},
    {"69", B, Num, 14, 2}, {"69", B, Num, 16, 1},
    {"80", N, Num, 88, 13, 2}, {"81", N, Num, 99, 13, 2},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits, blanks and a sign, as the amounts and numbers are written.
bool number_reads(std::string_view s) {
    // An all-blank or empty field passes, and a sign is accepted at any position, so only letters
    // and punctuation fail.
    for (const char c : s)
        if (!is_digit(c) && c != ' ' && c != '-' && c != '+') return false;
    return true;
}

// Blank, eight zeros, or day, month and year.
bool date_reads(std::string_view s) {
    // A date is read as day, month, year in eight digits: "25122011" gives day 25, month 12, year
    // 2011.
    if (s.find_first_not_of(' ') == std::string_view::npos) return true;
    for (const char c : s)
        if (!is_digit(c)) return false;
    if (s.find_first_not_of('0') == std::string_view::npos) return true;
    const auto two = [&](std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
    const int day = two(0), month = two(2), year = two(4) * 100 + two(6);
    // The day is only bounded to 1-31, whatever the month, and any year from 1 passes.
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1;
}

bool taken_from(Years years, int year) {
    // Example: a 2011 file with Only2011 gives (false == false), so it is taken; with Only2012 it
    // gives (false == true), so it is skipped.
    return years == Years::Both || (years == Years::Only2012) == (year == 2012);
}

// `line` is zero-based, so the report adds one; the quoted text has its control bytes blanked
// first so the message stays printable.
std::string fault(std::string_view type, std::size_t line, int from, int to, Kind kind, std::string shown) {
    blank_control_bytes(shown);
    const std::string where = type.empty() ? "cabeçalho"_cp : "registro " + std::string(type);
    return where + " (linha " + std::to_string(line + 1) + "), colunas " + std::to_string(from) + "-" +
           std::to_string(to) + ": \"" + shown + "\" não é "_cp + (kind == Kind::Date ? "uma data" : "um número"_cp) +
           "; nada convertido";
}

}  // namespace

std::string unreadable_field(const std::vector<std::string>& lines, int year) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line line(lines[i]);
        const std::string_view type = i == 0 ? std::string_view() : line.type();
        for (const Fields& f : kFields) {
            if (f.type != type || !taken_from(f.years, year)) continue;
            for (int k = 0; k < f.count; ++k) {
                // Example: {"19", N, Num, 28, 13, 3} checks columns 28-40, 41-53 and 54-66.
                const int from = f.first + k * f.width, to = from + f.width - 1;
                const std::string s = line.raw(from, to);
                // The scan stops at the first failing field, so a file with several bad fields
                // reports only the earliest one in line and table order.
                if (f.kind == Kind::Date ? !date_reads(s) : !number_reads(s)) return fault(type, i, from, to, f.kind, s);
            }
        }
    }
    // An empty string means every checked field read.
    return {};
}

void blank_control_bytes(std::string& text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
}

}  // namespace qv::converter
