/*
 * Prints a cash book from the normal or the rural entry table. Pages are numbered, each month gets
 * its totals and the running balance, and when every month is printed the book gets opening and
 * closing terms. LIVRO_CX resets a single static BookState, then walks the sorted entries. It
 * prints each one and calls SALDOS whenever the month changes. CABECLCX, SALDOS and the terms read
 * the page, month and balances from that shared state. LIVRO_CAIXA repeats LIVRO_CX for further
 * month ranges while one taxpayer's partial book is printed and the operator asks for more.
 */
#include "printing/cash_book.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/calendar_names.hpp"
#include "common/globals.hpp"
#include "printing/nao_dos_job.hpp"
#include "printing/page_layout.hpp"
#include "printing/print_target.hpp"
#include "printing/printer_dialog.hpp"
#include "printing/report_support.hpp"
#include "printing/rural_pages.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/os/print_device.hpp"

namespace qv::printing {

using common::Global;
using rt::operator""_cp;

namespace {

// Work areas of the normal entries, the farms and the rural entries.
constexpr int kNormalEntries = 22;
constexpr int kFarms = 36;
constexpr int kRuralEntries = 39;
// Shared by every amount column, so receipts, expenses and balances line up.
constexpr std::string_view kBookAmount = "@Ez 99,999,999.99";
constexpr int kDescriptionCol = 9;
constexpr int kReceiptsCol = 49;
constexpr int kExpensesCol = 63;
// Last row an entry may go on. One more entry past it starts a new page.
constexpr int kLastEntryRow = 49;
constexpr std::string_view kBaseYear = "2011";

// What the book being printed has reached.
struct BookState {
    bool rural = false;
    int page = 1;
    int month = 0;            // month of the entries being printed
    // When CALC_SALD is set and the book starts after January, it starts from opening_balance
    // instead of 0.
    double balance = 0.0;     // running balance, the opening one included
    double receipts = 0.0;    // the month's
    double expenses = 0.0;
};

// One state for the book being printed; LIVRO_CX replaces it at the start of every book.
BookState& book() {
    static BookState state;
    return state;
}

// Out-of-range globals are clamped: a MES_INIC of 0 becomes 1 and a MES_FINAL of 14 becomes 12.
int first_month() { return std::clamp(Global{"MES_INIC"}.integer(1), 1, 12); }
int last_month() { return std::clamp(Global{"MES_FINAL"}.integer(12), 1, 12); }
bool all_months() { return first_month() == 1 && last_month() == 12; }
bool flag(const char* name) { return text(name) == "S"; }

// Example: 5 March 2011 prints as "05/03/11".
std::string two_digit_date(rt::Date d) {
    return rt::STRZERO(d.day(), 2) + "/" + rt::STRZERO(d.month(), 2) + "/" + rt::STRZERO(d.year() % 100, 2);
}
std::string short_month(int month) { return common::TRAZ_MES(month).substr(0, 3); }
std::string book_amount(double v) { return shown(v, kBookAmount); }

// Participation of each farm of each activity, in stored order.
std::map<std::string, std::vector<double>> farm_shares() {
    std::map<std::string, std::vector<double>> shares;
    for_stored_rows(kFarms, [&](rt::table::Table& t) {
        shares[field_text(t, "ATV_BRASIL")].push_back(field_number(t, "I2R_04") / 100.0);
    });
    return shares;
}

std::vector<CashEntry> all_entries(bool rural) {
    std::vector<CashEntry> entries;
    if (rural) {
        const auto shares = farm_shares();
        for_stored_rows(kRuralEntries, [&](rt::table::Table& t) {
            CashEntry e{t.get("DT_LC").as_date(), field_text(t, "DESCR"), field_number(t, "VALOR"),
                        field_text(t, "TIPOCR") == "D"};
            // NROIMO counts farms from 1 within the entry's activity. Example: a 1000 entry on
            // farm 2, whose stored share is 0.5, becomes 500. A farm of 0 or past the list, or an
            // activity with no farms, leaves the value whole.
            const int farm = static_cast<int>(field_number(t, "NROIMO"));
            const auto list = shares.find(field_text(t, "ATV_BRASIL"));
            if (farm > 0 && list != shares.end() && farm <= static_cast<int>(list->second.size()))
                e.value *= list->second[std::size_t(farm - 1)];
            entries.push_back(std::move(e));
        });
    } else {
        for_stored_rows(kNormalEntries, [&](rt::table::Table& t) {
            const std::string kind = field_text(t, "I1_1");
            // Only the normal entries whose I1_1 is "F" or "L" go into the book.
            if (kind != "F" && kind != "L") return;
            entries.push_back({t.get("DT_LC").as_date(), rt::LEFT(field_text(t, "I1_2"), 40), field_number(t, "I1_4"),
                               field_text(t, "TIPOCR") == "D"});
        });
    }
    // Undated entries are dropped. The stable sort keeps same-day entries in their stored order.
    std::erase_if(entries, [](const CashEntry& e) { return e.date.empty(); });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    return entries;
}

// The absolute value goes to the expenses column or the receipts column. Any sign is carried by
// which column is used, not by the number.
void entry_columns(double value, bool expense) {
    put(expense ? kExpensesCol : kReceiptsCol, book_amount(std::abs(value)));
}

void start_page() {
    new_page();
    ++book().page;
    CABECLCX();
}

void previous_balance_line(int month) {
    // The line is dated the first of the month in the base year, e.g. "01/03/11" for March.
    put(0, "01/" + rt::STRZERO(month, 2) + "/" + std::string(kBaseYear.substr(2)));
    put(kDescriptionCol + 2, "Saldo Anterior");
    // A negative balance prints as a positive amount in the expenses column.
    entry_columns(book().balance, book().balance < 0);
    skip_lines();
}

void print_entry(const CashEntry& e) {
    put(0, two_digit_date(e.date));
    put(kDescriptionCol, e.description);
    entry_columns(e.value, e.expense);
    skip_lines();
    // The balance moves by the signed value, while the month's receipts or expenses total grows by
    // the plain value.
    const double signed_value = e.expense ? -e.value : e.value;
    book().balance += signed_value;
    (e.expense ? book().expenses : book().receipts) += e.value;
}

std::string heading_page(int page) { return "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. " + rt::STRZERO(page, 3); }

// The sheet count is printed twice in the sentence ("contains n sheets numbered 1 to n"). The
// opening and closing terms only swap the order of its two middle lines and the tense of the verb.
void term(int page, std::string_view title, int sheets, bool opening) {
    new_page();
    skip_lines(2);
    line(0, heading_page(page));
    skip_lines(2);
    line(0, title);
    skip_lines(2);
    const std::string n = std::to_string(sheets);
    line(0, "Este livro contem " + n + " folhas numeradas sequencialmente de 1 a " + n + " e");
    const std::string use = opening ? "servira" : "serviu";
    const std::string what = book().rural ? "na atividade rural," : "de trabalho nao assalariado,";
    const std::string year_line = "no ano calendario " + std::string(kBaseYear) + ", de que trata o artigo 18 da Lei numero 9.250/95,";
    if (opening) {
        line(0, use + " para o lancamento das receitas e despesas " + what);
        line(0, year_line);
    } else {
        line(0, year_line);
        line(0, use + " para o lancamento das receitas e despesas " + what);
    }
    line(0, "do contribuinte abaixo identificado:");
    skip_lines();
    NOME_IDEN();
}

// A number with its area code in brackets when it has one; nothing for no
// number.
std::string phone(std::string_view area, std::string_view number) {
    // Example: area "11" and number "5555-1234" give "(11) 5555-1234". With no area only the
    // number is shown, and with no number nothing is shown, even when an area is set.
    const std::string n = text(number), ddd = text(area);
    if (n.empty()) return {};
    return ddd.empty() ? n : "(" + ddd + ") " + n;
}

}  // namespace

// Whole book, sorted, cut to the months from MES_INIC to MES_FINAL.
std::vector<CashEntry> cash_entries(bool rural) {
    auto entries = all_entries(rural);
    const int first = first_month(), last = last_month();
    std::erase_if(entries, [&](const CashEntry& e) { return e.date.month() < first || e.date.month() > last; });
    return entries;
}

// Sums every entry of the months before the one given, receipts added and expenses subtracted,
// regardless of the printed range.
double opening_balance(bool rural, int month) {
    double balance = 0.0;
    for (const CashEntry& e : all_entries(rural))
        if (e.date.month() < month) balance += e.expense ? -e.value : e.value;
    return balance;
}

void CABECLCX() {
    // The raw STRING0 sequence is sent at the top of every page, and QLIN is set back to row 0 for
    // the heading.
    rt::os::printer().write_raw(Global{"STRING0"}.text());
    Global{"QLIN"}.set(rt::Value(0));
    put(0, "Livro Caixa de " + rt::LEFT(text("NOMECONTR"), 38));
    const std::string page = " Pag. " + rt::STRZERO(book().page, 3);
    // With AVANCA_PAG each month starts its own page, so the heading names the month, e.g. "Ref.
    // Mar/11 Pag. 003", and starts at column 55 to make room for it.
    if (flag("AVANCA_PAG") && book().month > 0)
        line(55, "Ref. " + short_month(book().month) + "/" + std::string(kBaseYear.substr(2)) + page);
    else
        line(64, page);
    separator();
    line(0, "Data       Descricao                                 Receitas      Despesas");
    separator();
}

// Mode 1 fills the rest of the page with TRAC_SEP and prints the totals below it. Otherwise the
// four total lines go where the entries end, on a new page when QLIN()+4 would pass row 50. The
// month's totals are zeroed afterwards, while the running balance carries on.
void SALDOS(int /*month*/, int mode) {
    BookState& b = book();
    if (mode == 1) TRAC_SEP();
    else if (QLIN() + 4 > kLastEntryRow + 1) start_page();
    put(kDescriptionCol + 2, "Totais do Mes");
    put(kReceiptsCol, book_amount(b.receipts));
    line(kExpensesCol, book_amount(b.expenses));
    const double month_balance = b.receipts - b.expenses;
    put(kDescriptionCol + 2, month_balance < 0 ? "Deficit do Mes" : "Saldo do Mes");
    entry_columns(month_balance, month_balance < 0);
    skip_lines();
    put(kDescriptionCol + 2, b.balance < 0 ? "Deficit Acumulado" : "Saldo Acumulado");
    entry_columns(b.balance, b.balance < 0);
    skip_lines(2);
    b.receipts = b.expenses = 0.0;
}

void TRAC_SEP() {
    const int start = QLIN();
    put(0, "--------");
    // Draws a stepped line over the page's unused rows, from the current row down to row 46, then
    // a short column of dashes down to row 50. Example: starting at row 35, the step is 45/15 = 3,
    // so each row from 35 to 46 gets four dashes, three columns further right than the row above,
    // beginning at column 10.
    const int step = start < 50 ? 45 / (50 - start) : 0;
    int row = start, col = 10;
    for (; row <= 46; ++row, col += step) {
        Global{"QLIN"}.set(rt::Value(row));
        put(col, std::string(std::size_t(step + 1), '-'));
    }
    for (row = std::max(row, 47); row <= 50; ++row) {
        Global{"QLIN"}.set(rt::Value(row));
        put(48, "--");
    }
    // The totals of SALDOS mode 1 always start on row 51.
    Global{"QLIN"}.set(rt::Value(51));
}

void NOME_IDEN() {
    line(0, text("NOMECONTR"));
    line(0, "CPF nro " + rt::TRANSFORM(rt::Value(text("CPF")), kCpfPicture));
    line(0, rt::ALLTRIM(text("TIPOEND") + " " + text("ENDERECO") + " " + text("NUMERO") + " " + text("COMPLEM")));
    line(0, rt::ALLTRIM(text("BAIRRO") + " " + text("MUNICIPIO") + " " + text("UF")));
    // An empty CEP prints just "CEP ", without the picture.
    line(0, "CEP " + (text("CEP").empty() ? std::string() : rt::TRANSFORM(rt::Value(text("CEP")), "@R 99999-999")));
    line(0, "TEL: " + phone("DDDTEL", "TELEFO"));
    if (!text("NROFAX").empty()) line(0, "FAX: " + phone("DDDFAX", "NROFAX"));
    line(0, "Email " + text("EMAIL"));
    // The thirteen blank lines leave room above the signature line.
    skip_lines(13);
    line(0, std::string(50, '_'));
    line(0, text("NOMECONTR"));
}

void ENCERRAMENTO() {
    // The book's pages so far plus one for the closing term. The opening term claims page 1, which
    // LIVRO_CX keeps free by starting at page 2 when all months are printed.
    const int closing = book().page + 1;
    term(1, "T E R M O   D E   A B E R T U R A ", closing, true);
    term(closing, "T E R M O   D E   E N C E R R A M E N T O", closing, false);
}

void RES_LIVR() {
    new_page();
    rural_summary_table();
    new_page();
}

void LIVRO_CX(int kind) {
    BookState& b = book();
    b = BookState{};
    // Kinds 2 and 4 print the rural book; all other kinds print the normal one.
    b.rural = kind == 4 || kind == 2;
    b.page = all_months() ? 2 : 1;
    if (flag("CALC_SALD") && first_month() > 1) b.balance = opening_balance(b.rural, first_month());
    const auto entries = cash_entries(b.rural);
    // With no entries, the month is the first requested one, so a heading and empty totals still
    // print.
    b.month = entries.empty() ? first_month() : entries.front().date.month();
    // Starts on a fresh page unless the printer is already at the top.
    if (QLIN() > 0) new_page();
    CABECLCX();
    const bool advance = flag("AVANCA_PAG");
    const bool balance_lines = flag("CALC_SALD");
    if (balance_lines && !entries.empty()) previous_balance_line(b.month);
    for (const CashEntry& e : entries) {
        if (e.date.month() != b.month) {
            SALDOS(b.month, advance ? 1 : 2);
            b.month = e.date.month();
            if (advance) {
                start_page();
                if (balance_lines) previous_balance_line(b.month);
            }
        }
        // Checked after any month change, so a page started for the new month is not skipped
        // again.
        if (QLIN() > kLastEntryRow) start_page();
        print_entry(e);
    }
    // Prints the totals of the last month, including when no entries printed at all.
    SALDOS(b.month, advance ? 1 : 2);
    if (all_months()) ENCERRAMENTO();
    else new_page();
}

void LIVRO_CAIXA(int kind) {
    const bool rural = kind == 4 || kind == 2;
    const bool one_taxpayer = Global{"QUECON"}.integer(1) == 1;
    for (;;) {
        LIVRO_CX(kind);
        const bool summary = rural && flag("IMPR_RESU");
        // More month ranges are offered only when a single taxpayer's partial book is printed. A
        // full book, or several taxpayers, prints once with the rural summary if it was asked for.
        if (!one_taxpayer || all_months()) {
            if (summary) RES_LIVR();
            return;
        }
        const Device before = device();
        set_device(Device::Screen);
        // The question is asked on screen. The rural summary then goes to the device that was in
        // use before the question.
        const bool more = ask_yes("Deseja imprimir Outro(s) Mes(es) ? (S/N)");
        if (summary) {
            set_device(before);
            RES_LIVR();
        }
        if (!more) {
            set_device(before);
            return;
        }
        IMP_TXT(1);
        if (!ESCOLHE_COMO(rural ? 2 : 1)) return;
        if (!PREP_IMP()) {
            // CAN_IMP is raised when the printer could not be prepared for the next range.
            Global{"CAN_IMP"}.set(rt::Value(true));
            return;
        }
        set_device(Device::Printer);
    }
}

}  // namespace qv::printing
