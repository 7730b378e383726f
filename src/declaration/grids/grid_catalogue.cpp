/*
 * Maps a grid code to the description of the grid that edits it, and runs that grid.
 * grid_description first handles the codes built here (income, dependants, payments, assets,
 * debts), then asks the other grid families in a fixed order; the first one that knows the code
 * wins. The column helpers (amount, shown_only, refusing) and year_headings build pieces that
 * those descriptions use. EDITA sends matrix codes to their own runner; for every other code it
 * resets the globals that a grid run reads, then holds the Alt+U handler aside for the whole run.
 */
#include "declaration/grids/grid_catalogue.hpp"

#include <stdexcept>
#include <string>

#include "common/globals.hpp"
#include "common/messages.hpp"
#include "declaration/entry/frame_painter.hpp"
#include "declaration/grids/grid_checks.hpp"
#include "declaration/grids/grid_columns.hpp"
#include "declaration/grids/grid_engine.hpp"
#include "declaration/grids/grid_hooks.hpp"
#include "declaration/grids/matrix_catalogue.hpp"
#include "declaration/loop/page_globals.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "tables/state.hpp"

namespace qv::declaration::grids {

namespace {

using rt::operator""_cp;
using rt::Value;

constexpr int kAltU = 278;
// Payment codes above this one make the cursor jump over the dependant-number column (see
// skips_next in payments).
constexpr int kLastCodeWithPerson = 35;
// The zoomed lists stand on the frame of their page, rows 1 to 22: the
// rows and the bottom rule inside it, the status line below.
constexpr int kZoomBottom = 22;

// Reads I6_3 from the payments table in area 26 on the current row. It returns 0 when that table
// is not open or the grid stands on the blank line past the last row, so skips_next never fires
// there.
int payment_row_code() {
    rt::table::Table* t = tables::ws().table(26);
    return t && !t->eof() ? static_cast<int>(t->get("I6_3").as_number()) : 0;
}

// The CPF typed on a dependant's income must be a registered dependant's;
// the cell takes the CPF as the register holds it.
CellHook registered_dependant() {
    // check_cell runs first and this hook only after it. A value refused by VE_RELDEP refuses the
    // cell. If the check left a non-blank M_CPFDEPEN, that CPF replaces the one typed; if it is
    // blank, the typed value stays.
    return [](rt::Value& v) {
        if (!accepts("VE_RELDEP", {rt::Value("I1_8"), rt::Value(1)})(v)) return false;
        if (const common::Global held{"M_CPFDEPEN"}; !rt::TRIM(held.text()).empty()) v = held.value();
        return true;
    };
}

// Code 1 and code 2 share one table (area 22) and are split by I1_1: "J" for code 1, "D" for any
// other code. The same pair is used as both filter variable and stamp. Only code 1 gets a totals
// line after the rows.
GridDescription income(int code) {
    GridDescription d;
    d.code = code;
    d.area = 22;
    d.filter = "I1_1 == M->I1_1";
    d.filter_vars = {{"I1_1", code == 1 ? "J" : "D"}};
    d.stamps = d.filter_vars;
    d.stamp_cpf = true;
    d.ult_pos = 14;
    d.top = 1, d.left = 0, d.bottom = 16, d.right = 78;
    d.footer = 2;
    d.footing_sep = true;
    d.totals_routine = "FI1_T";
    d.totals_before = 1;
    d.totals_after = code == 1 ? 1 : 0;
    // Both variants edit 40 characters through @S40, but the shown expression cuts the payer to 21
    // characters for code 1 and 33 for code 2.
    const GridColumn payer{"Fonte pagadora", "I1_2", "@S40", code == 1 ? "substr(I1_2,1,21)" : "substr(I1_2,1,33)"};
    const GridColumn document{code == 1 ? "CNPJ da Fonte" : "CNPJ Fonte", "I1_3", "@S18", {}, CellCheck::Document};
    if (code == 1) {
        d.columns = {payer,
                     amount("Rendimentos", "I1_4", 1),
                     amount("Previdência"_cp, "I1_6", 1),
                     amount("Imposto Fonte", "I1_5", 1),
                     amount("13o salário=>"_cp, "I1_7", 1),
                     amount("Lucro Distr.", "I1_15", 1),
                     document,
                     amount("Sócio ME/EPP"_cp, "I1_16", 1),
                     {"Isento 65", "I1_17", "@EZ 99,999.99", {}, CellCheck::None, 1, false,
                      replaces("LIMIT3", {rt::Value(1)})},
                     {"Apos. Moléstia"_cp, "I1_18", kAmount, {}, CellCheck::None, 1, false, replaces("LIMIT2")},
                     amount("75% Exter", "I1_13", 1),
                     amount("Bonificação"_cp, "I1_14", 1),
                     amount("Exig. Suspensa", "I1_19", 1),
                     amount("Depo. Judicial", "I1_20", 1)};
    } else {
        // Same field, picture and shown expression as payer; only the heading differs.
        GridColumn named = payer;
        named.heading = "Nome Fonte Pagadora";
        d.columns = {{"CPF Dependente", "I1_8", kCpfPicture, {}, CellCheck::Cpf, 0, false, registered_dependant()},
                     named,
                     amount("Rend.P.Jur.", "I1_4", 1),
                     amount("Previdência"_cp, "I1_6", 1),
                     amount("Imposto Fonte", "I1_5", 1),
                     amount("13o Salário"_cp, "I1_7", 1),
                     amount("75% Exter.", "I1_13", 1),
                     amount("Bonificação"_cp, "I1_14", 1),
                     amount("Lucro Distr.", "I1_15", 1),
                     document,
                     amount("Isentos", "I1_9", 1),
                     amount("Apos.Molestia", "I1_18", 1),
                     amount("Exig. Suspensa", "I1_19", 1),
                     amount("Depos. Judicial", "I1_20", 1)};
    }
    return d;
}

GridDescription dependants() {
    GridDescription d;
    d.code = 3;
    d.area = 23;
    d.stamp_cpf = true;
    d.footer = 6;
    d.footing_sep = true;
    d.top = 5, d.left = 0, d.bottom = 20, d.right = 79;
    // The screen number picks the list. 44 gives heirs (CODIDEPEN above 99, new rows stamped 100).
    // 42 gives alimony recipients (98 to 99, stamped 99). Any other value gives dependants (below
    // 98, no stamp).
    const int screen = vars::OPCIR_1.integer(41);
    if (screen == 44) {
        d.filter = "codidepen >99";
        d.stamps = {{"CODIDEPEN", "100"}};
        d.columns = {{"Nome Completo do Herdeiro", "NOMEDEPEN", "@S41"},
                     {"CPF/CNPJ", "CPFHERDE", "@s18", {}, CellCheck::Document}};
        d.ult_pos = 2;
        d.left = 9, d.right = 70;
        return d;
    }
    const bool alimony = screen == 42;
    d.filter = alimony ? "codidepen >97 .AND. CODIDEPEN <100" : "codidepen <98";
    if (alimony) d.stamps = {{"CODIDEPEN", "99"}};
    d.columns = {{alimony ? "Nro" : "N.", "NRODEPEN", "@ez 99"},
                 {alimony ? "Nome Completo do Alimentando" : "Nome Completo do Dependente", "NOMEDEPEN",
                  alimony ? "@S41" : "@S43"},
                 {"Cód"_cp, "CODIDEPEN", "@EZ 99", {}, CellCheck::Code},
                 {"Nascim.", "DATADEPEN", "@d", {}, CellCheck::None, 0, false, accepts("TES_MES")},
                 {"CPF", "CPFDEPEN", kCpfPicture, {}, CellCheck::Cpf, 0, false,
                  [](rt::Value& v) { return cpf_free_in_dependants(v); }}};
    d.ult_pos = 5;
    // The extra column is for dependants only and only when DECSAIDA holds. ult_pos moves with it
    // so the last column stays the one that wraps.
    if (!alimony && vars::yes(vars::DECSAIDA)) {
        d.columns.push_back({"Sai", "SAIUJUNT", "@!"});
        d.ult_pos = 6;
    }
    // Screens 41 and 42 freeze the first column; 44 has already returned, so it never does.
    if (screen < 43) d.freeze = 1;
    return d;
}

// The reimbursed medical total stands on the line under the payments list;
// it follows every payment typed or deleted, as the status line does.
void show_reimbursed_total() {
    // Does nothing when the payments table is not open. FDE_TUDO moves the record pointer, so the
    // position is saved first and restored after. The blank line is rebuilt by go_bottom then
    // skip(1), which lands past the last row. A saved record number is restored only when it is
    // still within 1..lastrec.
    rt::table::Table* t = tables::ws().table(26);
    if (!t) return;
    // The totals walk the rows: the grid's place, the blank line after the
    // last row too, is kept.
    const bool on_blank_line = t->eof();
    const std::uint32_t at = t->recno();
    vars::JA_CALC.set(Value(false));
    run_named("FDE_TUDO", {Value(2)});
    if (on_blank_line) {
        t->go_bottom();
        t->skip(1);
    } else if (at >= 1 && at <= t->lastrec()) {
        t->go_to(at);
    }
    // The figure printed is the global I13_14D, at a fixed offset from page 4's origin.
    rt::at_say(page_row(4) + 21, page_col(4) + 67,
               rt::TRANSFORM(common::Global{"I13_14D"}.value(), "@Ez 9999,999.99"));
}

GridDescription payments() {
    GridDescription d;
    d.code = 4;
    d.area = 26;
    d.stamp_cpf = true;
    d.footing_sep = true;
    // CellCheck::PaymentCode refuses codes 30 to 34 while DESPALIM is 0, with a message, before
    // the usual TES_COD check.
    GridColumn payment_code{"Cod", "I6_3", "@ 99", {}, CellCheck::PaymentCode};
    // The dependant's number means nothing to the codes after the alimony
    // ones: the cursor passes it, and it cannot be edited there.
    payment_code.skips_next = [] { return payment_row_code() > kLastCodeWithPerson; };
    GridColumn person{"Nro", "I6_6", "@99", {}, CellCheck::None, 0, false, accepts("CONF_DEP", {rt::Value(2)})};
    // DOGET calls this before editing. On the blank line the number tested is 0.0. A false answer
    // makes the cell act as not editable: Enter moves on and a typed character is dropped.
    person.when = [] {
        Value number(0.0);
        if (rt::table::Table* t = tables::ws().table(26); t && !t->eof()) number = t->get("I6_6");
        return accepts("CONF_DEP", {rt::Value(1)})(number);
    };
    d.columns = {{"Nome do beneficiário"_cp, "I6_1", "@S50", "substr(I6_1,1,26)"},
                 payment_code,
                 person,
                 {" CPF/CNPJ/NIT", "I6_2", "@S18", {}, CellCheck::PayeeDocument},
                 {"Total Pago", "I6_4", "@Ez 9999,999.99", {}, CellCheck::PaymentAmount},
                 {"N.Dedutível"_cp, "I6_5", "@Ez 9999,999.99", {}, CellCheck::NotDeductible},
                 {"CPF Empregado", "I6_7", kCpfPicture, {}, CellCheck::Cpf}};
    d.ult_pos = 8;
    d.top = 5, d.left = 0, d.bottom = 21, d.right = 79;
    d.footer = 1;
    // Fires when payment rows change, so the reimbursed total under the list stays current.
    d.rows_changed = show_reimbursed_total;
    return d;
}

// Assets (grids 5, 22 and, description first, 8).
GridDescription assets(int code) {
    // Codes 5 and 22 put the item first; code 8 is the zoomed form with the description first. The
    // pictures differ only in the case of their function letters and in spacing.
    const YearHeadings years = year_headings();
    GridDescription d;
    d.code = code;
    d.area = 24;
    d.stamp_cpf = true;
    d.footing_sep = true;
    d.item_field = "I7_1";
    d.order_field = "I7_0";
    d.footer = code == 8 ? 9 : 3;
    const int totals = code == 22 ? 22 : code;
    const GridColumn item{"Item", "I7_1", code == 8 ? "@z 999" : "@Ez 999"};
    GridColumn code_col{"Cod", "I7_5", code == 8 ? "@ez 99" : "@EZ 99", {}, CellCheck::Code};
    code_col.after_write = runs("VEJA_IMOV");   // an estate's property form or heirs' shares; nothing otherwise
    GridColumn start{years.start, "I7_3", code == 8 ? "@Ez 999,999,999.99" : "@ez   999,999,999.99", {},
                     CellCheck::None, totals};
    GridColumn end{years.assets_end, "I7_4", code == 8 ? "@Ez 999,999,999.99" : "@ez  999,999,999.99", {},
                   CellCheck::None, totals};
    const std::vector<GridColumn> tail = {{"Ext.", "I7_7", "@!", {}, CellCheck::Country1},
                                          {"País"_cp, "I7_8", code == 8 ? "@S3" : "@s3", {}, CellCheck::Country2},
                                          {"Linha", "I7_0", "@Z 9999"},
                                          {"2010 Original", "I7_9", "@Ez 999,999,999.99"}};
    // The zoomed form fills rows 1 to kZoomBottom and wraps after its first column. The others end
    // at row 12 for code 5 and row 21 for code 22.
    if (code == 8) {
        d.columns = {{"Discriminação, data da aquis. e venda "_cp, "I7_2", "@S73", {}, CellCheck::None, 0, true},
                     item, code_col, start, end};
        d.ult_pos = 1;
        d.top = 1, d.left = 0, d.bottom = kZoomBottom, d.right = 79;
    } else {
        d.columns = {item,
                     {"Discriminação, data aquisição ou venda "_cp, "I7_2", "@S73", "substr(I7_2,1,39)",
                      CellCheck::None, 0, true},
                     start, end, code_col};
        d.ult_pos = 5;
        d.top = 1, d.left = 0, d.bottom = code == 5 ? 12 : 21, d.right = 79;
        d.totals_before = code == 5 ? 5 : 6;
    }
    d.totals_routine = "FI7_T";
    // The tail columns are appended after either layout, so Ext., País, Linha and the original
    // value always come last.
    d.columns.insert(d.columns.end(), tail.begin(), tail.end());
    return d;
}

// Debts (grids 6, 23 and, description first, 9).
GridDescription debts(int code) {
    // Same scheme as assets: code 9 is the zoomed form. Grid 6 starts at row 13, just under grid
    // 5, which ends at row 12; grid 23 starts at row 1.
    const YearHeadings years = year_headings();
    GridDescription d;
    d.code = code;
    d.area = 25;
    d.stamp_cpf = true;
    d.footing_sep = true;
    d.item_field = "I8_1";
    d.order_field = "I8_0";
    d.footer = code == 9 ? 9 : 5;
    const int totals = code;
    const GridColumn item{"Item", "I8_1", code == 9 ? "@z 999" : "@Ez 999"};
    const GridColumn code_col{"Cod.", "I8_5", code == 9 ? "@ez 99" : "@Z 99", {}, CellCheck::Code};
    const GridColumn start{years.start, "I8_3", code == 9 ? "@Ez 999,999,999.99" : "@ez   999,999,999.99", {},
                           CellCheck::None, totals};
    const GridColumn end{years.debts_end, "I8_4", code == 9 ? "@Ez 999,999,999.99" : "@ez   999,999,999.99", {},
                         CellCheck::None, totals};
    const std::vector<GridColumn> tail = {{"Linha", "I8_0", "@Z 9999"},
                                          {code == 6 ? "2010 original" : "2010 Original", "I8_6", "@Ez 999,999,999.99"}};
    if (code == 9) {
        d.columns = {{"Discriminação"_cp, "I8_2", "@S73", {}, CellCheck::None, 0, true}, item, code_col, start, end};
        d.ult_pos = 1;
        d.top = 1, d.left = 0, d.bottom = kZoomBottom, d.right = 79;
    } else {
        d.columns = {item,
                     {" Discriminação                         "_cp, "I8_2", "@S73", "substr(I8_2,1,39)",
                      CellCheck::None, 0, true},
                     start, end, code_col};
        d.ult_pos = 5;
        d.top = code == 6 ? 13 : 1, d.left = 0, d.bottom = 21, d.right = 79;
        d.totals_before = code == 6 ? 6 : 7;
    }
    d.totals_routine = "FI8_T";
    d.columns.insert(d.columns.end(), tail.begin(), tail.end());
    return d;
}

}  // namespace

// DECFINAL is tested before DECSAIDA, so when both hold the partilha headings are used.
YearHeadings year_headings() {
    if (vars::yes(vars::DECFINAL)) return {" Data Partilha", " Val. Transf. ", " Data Partilha"};
    if (vars::yes(vars::DECSAIDA)) return {"Em 31/12/2010", "Dt.Não Resid."_cp, "Dt.Não Resid."_cp};
    return {"Em 31/12/2010", "Em 31/12/2011", "Em 31/12/2011"};
}

// A plain amount column: no shown expression, no check, counted in the given totals group.
GridColumn amount(std::string heading, std::string field, int totals, std::string picture) {
    return {std::move(heading), std::move(field), std::move(picture), {}, CellCheck::None, totals};
}

// read_only makes DOGET return through not_editable: Enter goes to the next cell and a typed
// character is dropped.
GridColumn shown_only(std::string heading, std::string field, std::string picture, std::string shown) {
    GridColumn c{std::move(heading), std::move(field), std::move(picture), std::move(shown)};
    c.read_only = true;
    return c;
}

// DOGET shows the message with MENS(1, ...) each time the cell is entered, then treats the cell as
// not editable.
GridColumn refusing(GridColumn c, std::string message) {
    c.refusal = std::move(message);
    return c;
}

// The fixed codes are tried first. Any other code goes to office_grid, rural_grid,
// monthly_income_grid and list_grid in that order, and the first description returned is used. It
// returns nullopt only when none of them knows the code.
std::optional<GridDescription> grid_description(int code, int mode) {
    switch (code) {
        case 1:
        case 2: return income(code);
        case 3: return dependants();
        case 4: return payments();
        case 5:
        case 8:
        case 22: return assets(code);
        case 6:
        case 9:
        case 23: return debts(code);
        default: break;
    }
    for (const auto family : {office_grid, rural_grid, monthly_income_grid, list_grid})
        if (auto d = family(code, mode)) return d;
    return std::nullopt;
}

void EDITA(int code, int mode) {
    if (matrix_grid(code)) {
        // The matrix grid has its own Alt+U; the declaration's converter waits.
        const rt::KeyHandler converter = rt::SETKEY(kAltU, {});
        run_matrix_grid(code, mode);
        rt::SETKEY(kAltU, converter);
        return;
    }
    std::optional<GridDescription> d = grid_description(code, mode);
    // Every code a caller passes is in the catalogue: one that is not is a
    // fault of the program, written to its error log.
    if (!d) throw std::invalid_argument("grid not in the catalogue: " + std::to_string(code));
    // A grid that asks for the caller's area edits whatever table is selected when EDITA is
    // called, in place of its own area.
    if (d->caller_area) d->area = tables::ws().selected();
    common::Global{"OPC"}.set(rt::Value(code));
    common::Global{"LASTECLA"}.set(rt::Value(0));
    // Eleven blanks, so registered_dependant replaces a typed CPF only with one set by a check
    // during this run.
    common::Global{"M_CPFDEPEN"}.set(rt::Value(std::string(11, ' ')));
    // Alt+U is the grid's own while it runs (amounts month by month).
    const rt::KeyHandler converter = rt::SETKEY(kAltU, {});
    run_grid(*d);
    rt::SETKEY(kAltU, converter);
}

}  // namespace qv::declaration::grids
