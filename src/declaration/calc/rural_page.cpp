/*
 * Computes and paints the rural-activity pages of the declaration. Page 13 totals the month grid
 * held in REND_RURAL into I4R_01 and I4R_02. Page 14 runs the result chain from I4R_03 to I6_10,
 * and page 15 totals each species' herd and refuses negative figures. CALCRUR dispatches on the
 * page. The FI line functions read the amounts set by the lines before them, so result_page calls
 * them in line order. Mode 3 computes without painting, and register_rural_page_routines exposes
 * the entry points to the runtime by name once per process.
 */
#include "declaration/calc/rural_page.hpp"

#include <algorithm>
#include <mutex>
#include <span>
#include <string>

#include "common/amounts.hpp"
#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "declaration/calc/declaration_values.hpp"
#include "declaration/calc/rural_results.hpp"
#include "declaration/entry/form_runner.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/read.hpp"

namespace qv::declaration {

using rt::operator""_cp;

namespace {

// The money picture for every amount this page paints, through show and month_totals alike.
constexpr const char* kAmount = "@Ez 999,999,999.99";
// The herd form's rows are the species (the fields' letter codes), its
// columns the stock and the movements (the digit): initial stock,
// purchases, births, consumption and losses, sales.
constexpr const char* kSpecies[] = {"B", "S", "C", "A", "V1"};

// True when ATV_BRASIL holds 'N'. result_page and FI4R_06 then take the properties' totals
// (NTOTUS, NVALDOLAR, NTOT20RS) instead of the month grid's columns.
bool abroad() { return is("ATV_BRASIL", 'N'); }

// Wraps one PageField in a one-element span so that the page-wide show_fields paints a single
// field. Column 63 is where the page-14 amounts go; only the herd totals pass their own picture
// and column.
void show(int page, int row, const char* var, const char* picture = kAmount, int col = 63) {
    const PageField f{row, col, var, picture};
    show_fields(page, std::span<const PageField>(&f, 1));
}

// Adds one column over every row of the REND_RURAL matrix. Rows that are not arrays or are too
// short count nothing, text cells are trimmed and read by CAR_TO_VAL, and other cells count 0. A
// missing or non-array matrix gives 0. Column cells 100 and 250.5 give 350.5.
double rural_column(std::size_t column) {
    double sum = 0;
    const rt::Value m = common::Global{"REND_RURAL"}.value();
    if (!m.is_array()) return 0;
    for (const rt::Value& row : *m.as_array()) {
        if (!row.is_array() || column >= row.as_array()->size()) continue;
        const rt::Value& cell = (*row.as_array())[column];
        sum += cell.is_number() ? cell.as_number() : cell.is_string() ? common::CAR_TO_VAL(rt::ALLTRIM(cell.as_string())) : 0;
    }
    return sum;
}

// Column 2 of species "S" gives "I7_2S".
std::string herd_field(int column, const char* species) { return "I7_" + std::to_string(column) + species; }

// Stock after the year's movements: 10 initial + 3 bought + 2 born − 1 consumed − 4 sold gives 10.
double final_stock(const char* species) {
    return amount(herd_field(1, species)) + amount(herd_field(2, species)) + amount(herd_field(3, species)) -
           amount(herd_field(4, species)) - amount(herd_field(5, species));
}

// Modes up to 2 recompute the two totals from the grid. Modes 0 and 3 paint them, so mode 3 only
// repaints what is stored, and modes 1 and 2 compute without painting.
void month_totals(int mode) {
    if (mode <= 2) {
        set_amount("I4R_01", rural_column(0));
        set_amount("I4R_02", rural_column(1));
    }
    if (mode == 0 || mode == 3) {
        // Under the two columns of the month grid.
        rt::at_say(19, 32, rt::TRANSFORM(rt::Value(amount("I4R_01")), kAmount));
        rt::at_say(19, 47, rt::TRANSFORM(rt::Value(amount("I4R_02")), kAmount));
    }
}

// Work area of the properties list whose rows carry ATV_BRASIL.
constexpr int kPropertiesArea = 36;

// True when any row of that area has an ATV_BRASIL field equal to the declaration's current
// ATV_BRASIL text, with both sides trimmed. A table without that field never matches.
bool list_of_this_activity() {
    bool found = false;
    for_each_row(kPropertiesArea, [&found](rt::table::Table& t) {
        found = found || (t.field_index("ATV_BRASIL") >= 0 &&
                          rt::ALLTRIM(t.get("ATV_BRASIL").as_string()) == rt::ALLTRIM(text("ATV_BRASIL")));
    });
    return found;
}

void result_page(int mode) {
    const bool shown = mode != 3;
    if (abroad()) {
        // The properties' totals as the list now holds them, also when its
        // grid was not opened since the declaration was loaded: when the
        // list in hand is this activity's. The other activity's totals are
        // worked out from its saved rows by whoever computes it.
        if (list_of_this_activity()) call_if_present("SOMAREC", {rt::Value(0)});
        // Gross result in local money: 1,000 at NVALDOLAR 5 gives 5,000. I4R_01 takes NTOTUS only
        // after this product is worked out.
        set_amount("I4R_03", amount("NTOTUS") * amount("NVALDOLAR"));
        set_amount("I4R_01", amount("NTOTUS"));
    } else {
        // Gross income less expenses: 50,000 − 20,000 gives 30,000.
        set_amount("I4R_03", amount("I4R_01") - amount("I4R_02"));
    }
    if (shown)
        for (const auto& [row, var] : {std::pair{1, "I4R_01"}, {2, "I4R_02"}, {3, "I4R_03"}}) show(14, row, var);
    // The chain runs in line order because each function reads the amount the one before it has
    // just set. FI4R_04 with 2 recalculates nothing, and FI4R_06 with 2 paints nothing.
    FI4R_04(2);
    FI4R_05();
    FI4R_06(2);
    FI4R_07();
    FI5_08();
    if (shown)
        for (const auto& [row, var] : {std::pair{5, "I4R_05"}, {7, "I4R_07"}, {8, "I5_08"}}) show(14, row, var);
    // Mode 2 or 3 keeps FI6_10 from calling CALCRUR(14, 0), which would re-enter this function.
    FI6_10(shown ? 2 : 3);
    set_value("JA_CALC", rt::Value(true));
}

// The herd's final stocks, each at the end of its species' row; false when
// the field just left (a consumption or a sale) made its species' negative.
constexpr int kHerdFirstRow = 5, kFinalStockCol = 71;

bool herd(int mode) {
    // READVAR names the field just left. Its "M->" prefix is dropped so that it compares with the
    // bare names herd_field builds.
    std::string left = rt::READVAR();
    if (left.starts_with("M->")) left = left.substr(3);
    // Heads of cattle are counted, never below zero.
    if (left.starts_with("I7_") && amount(left) < 0) {
        common::AVISOSN("Não é permitido valor negativo nesse campo."_cp, 0);
        return false;
    }
    bool refused = false;
    // Each species' total goes to I7_T1 through I7_T5. Unless the mode is 3, it is also painted on
    // every second row from row 5.
    for (int k = 0; k < 5; ++k) {
        const char* species = kSpecies[k];
        const double stock = final_stock(species);
        const std::string total = "I7_T" + std::to_string(k + 1);
        set_amount(total, stock);
        if (mode != 3) show(15, kHerdFirstRow + 2 * k, total.c_str(), "@Ez 999,999", kFinalStockCol);
        // Only a negative stock reached from a consumption or sale field is refused. A stock made
        // negative by lowering the initial stock, purchases or births passes.
        const bool moved_out = left == herd_field(4, species) || left == herd_field(5, species);
        if (stock < 0 && moved_out) refused = true;
    }
    return refused ? ERRO() : true;
}

}  // namespace

// Hides the cursor while painting and then restores it. Pages other than 13 to 15 do nothing and
// return true; only page 15 can return false.
bool CALCRUR(int page, int mode) {
    const int cursor = rt::SETCURSOR(0);
    bool ok = true;
    if (page == 13) month_totals(mode);
    else if (page == 14) result_page(mode);
    else if (page == 15) ok = herd(mode);
    rt::SETCURSOR(cursor);
    return ok;
}

bool FI4R_04(int mode) {
    // Mode 1 reruns the whole result page with mode 0; other modes leave I4R_04 as typed.
    if (mode == 1) CALCRUR(14, 0);
    return true;
}

void FI4R_05() { set_amount("I4R_05", amount("I4R_03") - amount("I4R_04")); }

void FI4R_06(int mode) {
    // Inside the country the limit is 20 % of the gross income passed through DESPREZA; abroad it
    // is the properties' NTOT20RS. Mode 1 also paints it on row 6.
    set_amount("I4R_06", abroad() ? amount("NTOT20RS") : common::DESPREZA(amount("I4R_01") * 0.20, 20));
    if (mode == 1) show(14, 6, "I4R_06");
}

// With a result of 50,000 and a limit of 30,000, the line is 30,000. A result of −5,000 stays
// −5,000, which FI5_08 turns into 5,000.
void FI4R_07() { set_amount("I4R_07", std::min(amount("I4R_05"), amount("I4R_06"))); }

void FI5_08() { set_amount("I5_08", amount("I4R_07") < 0 ? -amount("I4R_07") : 0); }

void FI6_10(int mode) {
    // With I4R_03 30,000, I5_09 2,000, I5_10 1,000, I4R_07 20,000 and I5_08 0, the line is 11,000.
    // A negative difference gives 0.
    const double exempt = amount("I4R_03") + amount("I5_09") - (amount("I5_10") + amount("I4R_07") + amount("I5_08"));
    set_amount("I6_10", std::max(0.0, exempt));
    if (mode != 3) show(14, 13, "I6_10");
    // Mode 0 or 1 recomputes page 14, whose own FI6_10(2) call stops the recursion there.
    if (mode != 2 && mode != 3) CALCRUR(14, 0);
    // CALC_PREJU runs on every call, whatever the mode.
    CALC_PREJU();
}

// Shows one of two warnings and returns false, so that a validating caller refuses the value. The
// flag picks the assumed-zero message.
bool ERRO(bool assumed_zero) {
    common::AVISOSN(assumed_zero ? "Assumindo ZERO em virtude do VALOR NEGATIVO"_cp : "Atenção !!! Estoque Final negativo"_cp, 0);
    return false;
}

// Registers the routines with the runtime once per process. num turns a missing argument into 0,
// and ERRO picks the assumed-zero message when it gets more than one argument.
void register_rural_page_routines() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Args = std::span<const rt::Value>;
        const auto num = [](Args a, std::size_t i) {
            return i < a.size() ? static_cast<int>(common::number_of(a[i])) : 0;
        };
        rt::register_function("CALCRUR", [num](Args a) { return rt::Value(CALCRUR(num(a, 0), num(a, 1))); });
        rt::register_function("FI4R_04", [num](Args a) { return rt::Value(FI4R_04(num(a, 0))); });
        rt::register_function("FI4R_05", [](Args) { FI4R_05(); return rt::Value(true); });
        rt::register_function("FI4R_06", [num](Args a) { FI4R_06(num(a, 0)); return rt::Value(true); });
        rt::register_function("FI4R_07", [](Args) { FI4R_07(); return rt::Value(true); });
        rt::register_function("FI5_08", [](Args) { FI5_08(); return rt::Value(true); });
        rt::register_function("FI6_10", [num](Args a) { FI6_10(num(a, 0)); return rt::Value(true); });
        rt::register_function("ERRO", [](Args a) { return rt::Value(ERRO(a.size() > 1)); });
    });
}

}  // namespace qv::declaration
