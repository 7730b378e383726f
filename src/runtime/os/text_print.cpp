/*
 * Turns a print file made for a particular printer into plain text the system spooler can print,
 * and lets a clerk read it and pick a printer first. parse_text_job turns the command words into a
 * TextJob. printable_text drops escape sequences and control bytes and converts CP850 to UTF-8,
 * and widest_line measures that text so pitch_for can choose characters per inch. preview_text and
 * choose_queue read answers from any input stream, choose_queue picking from the list
 * spooler_queues returns. lp_command builds the `lp` call from the job, the prepared file and the
 * width.
 */
#include "runtime/os/text_print.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "runtime/core/cp850.hpp"
#include "runtime/os/process.hpp"

namespace qv::rt::os {

namespace {

constexpr char kEsc = 27;

// At most three digits, so a width word can never overflow atoi; a longer run of digits is taken
// as the file name or rejected.
bool is_number(const std::string& s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The bytes an escape sequence takes from `at` (the ESC): the laser
// printers' parameter groups ("ESC(s16.67H", "ESC&l0E") run to their
// upper-case letter; the dot-matrix ones are ESC and one character.
std::size_t escape_length(std::string_view s, std::size_t at) {
    // An ESC that is the last byte skips only itself.
    if (at + 1 >= s.size()) return 1;
    const char kind = s[at + 1];
    if (kind != '&' && kind != '(' && kind != ')' && kind != '*' && kind != '%') return 2;
    std::size_t i = at + 2;
    while (i < s.size() && i < at + 32 && !(s[i] >= '@' && s[i] <= 'Z')) ++i;
    return std::min(i + 1, s.size()) - at;
}

}  // namespace

std::optional<TextJob> parse_text_job(const std::vector<std::string>& args, std::string& error) {
    TextJob job;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-d") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "falta o nome da impressora depois de -d";
                return std::nullopt;
            }
            job.queue = args[++i];
        } else if (a == "pre" || a == "sel" || a == "pre/sel") {
            // "pre" turns on only the preview, "sel" only the choice, and "pre/sel" both; a later
            // word overrides an earlier one.
            job.preview = a != "sel";
            job.choose = a != "pre";
        } else if (is_number(a) && job.file.size() > 0) {
            job.columns = std::clamp(std::atoi(a.c_str()), 1, 255);
        } else if (job.file.empty() && !a.empty() && a[0] != '-') {
            job.file = a;
        } else {
            error = "opção desconhecida: " + a;
            return std::nullopt;
        }
    }
    if (job.file.empty()) {
        error = "falta o arquivo a imprimir";
        return std::nullopt;
    }
    return job;
}

std::string printable_text(std::string_view cp850) {
    std::string plain;
    plain.reserve(cp850.size());
    for (std::size_t i = 0; i < cp850.size(); ++i) {
        const char c = cp850[i];
        if (c == kEsc) {
            // Minus one because the loop's own increment passes the sequence's last byte.
            i += escape_length(cp850, i) - 1;
        } else if (c == '\n' || c == '\f' || c == '\t' || static_cast<unsigned char>(c) >= 32) {
            plain += c;
        }
        // carriage returns and the other control bytes (pitch, wide print)
        // are the printer's, not the text's
    }
    return cp850_to_utf8(plain);
}

int widest_line(std::string_view utf8) {
    int widest = 0, col = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\f') {
            col = 0;
        } else if (c == '\t') {
            // A tab moves to the next multiple of 8: column 5 goes to 8, and column 8 goes to 16.
            col = (col / 8 + 1) * 8;
        } else if ((c & 0xC0) != 0x80) {
            ++col;   // one character per code point, not per byte
        }
        widest = std::max(widest, col);
    }
    return widest;
}

int pitch_for(int columns) {
    // Eight inches at 10, 12 and 17 cpi hold 80, 96 and 136 characters, so 81 to 96 columns get 12
    // cpi and 132 columns get 17.
    if (columns <= 80) return 10;
    if (columns <= 96) return 12;
    return 17;
}

namespace {

// The clerk's answer, upper case and without blanks; nothing at the end of
// the answers.
std::optional<std::string> answer(std::istream& keys) {
    std::string line;
    if (!std::getline(keys, line)) return std::nullopt;
    std::string word;
    for (const char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

std::vector<std::string> text_lines(std::string_view utf8) {
    std::vector<std::string> lines;
    std::string current;
    for (const char c : utf8) {
        if (c == '\n' || c == '\f') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing newline adds no empty line, while "\n\n" in the middle yields one empty line.
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace

bool preview_text(std::string_view utf8, int rows, std::istream& keys, std::ostream& screen) {
    const std::vector<std::string> lines = text_lines(utf8);
    // One terminal row is kept for the question; 25 rows show 24 lines, and any rows value below 2
    // still shows one line.
    const std::size_t page = static_cast<std::size_t>(std::max(rows - 1, 1));
    for (std::size_t at = 0;;) {
        for (const std::size_t end = std::min(at + page, lines.size()); at < end; ++at) screen << lines[at] << '\n';
        const bool last = at >= lines.size();
        for (;;) {
            screen << (last ? "-- Fim do texto.  I: imprime   S: sai sem imprimir -- "
                            : "-- Enter: continua   I: imprime   S: sai sem imprimir -- ")
                   << std::flush;
            const std::optional<std::string> a = answer(keys);
            if (!a || *a == "S") return false;
            if (*a == "I") return true;
            // Enter on the last page and any unknown answer only ask again; nothing more is
            // printed.
            if (a->empty() && !last) break;
        }
    }
}

std::optional<std::string> choose_queue(const std::vector<std::string>& queues, const std::string& suggested,
                                        std::istream& keys, std::ostream& screen) {
    if (queues.empty()) return std::nullopt;
    const auto at = std::find(queues.begin(), queues.end(), suggested);
    // A suggested queue the spooler does not list gives way to the first one listed.
    const std::string first = at == queues.end() ? queues.front() : *at;
    screen << "Impressoras existentes:\n";
    for (std::size_t i = 0; i < queues.size(); ++i)
        screen << "  " << i + 1 << " - " << queues[i] << (queues[i] == first ? "  (padrão)" : "") << '\n';
    for (;;) {
        screen << "Número da impressora (Enter: " << first << ", S: sai sem imprimir): " << std::flush;
        const std::optional<std::string> a = answer(keys);
        if (!a || *a == "S") return std::nullopt;
        if (a->empty()) return first;
        const bool digits = std::all_of(a->begin(), a->end(), [](char c) { return c >= '0' && c <= '9'; });
        // Anything that is not one to three digits becomes 0, which no queue number matches, so
        // the question is asked again.
        const std::size_t n = digits && a->size() <= 3 ? static_cast<std::size_t>(std::atoi(a->c_str())) : 0;
        if (n >= 1 && n <= queues.size()) return queues[n - 1];
        screen << "Digite um dos números acima.\n";
    }
}

std::vector<std::string> spooler_queues() {
    std::vector<std::string> queues;
    const auto listed = run_capture({"lpstat", "-a"});
    if (!listed || listed->status != 0) return queues;
    std::istringstream lines(listed->output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        // Only the first word of each lpstat line is kept as the queue name.
        if (words >> name) queues.push_back(name);
    }
    return queues;
}

std::vector<std::string> lp_command(const TextJob& job, const std::string& text_file, int columns,
                                    const std::string& title) {
    std::vector<std::string> cmd{"lp"};
    if (!job.queue.empty()) cmd.insert(cmd.end(), {"-d", job.queue});
    cmd.insert(cmd.end(), {"-t", title, "-o", "cpi=" + std::to_string(pitch_for(columns)), "-o", "lpi=6", text_file});
    return cmd;
}

}  // namespace qv::rt::os
