/*
 * Converts the amount of the field being edited, as the runtime function CALC_UFIR. It either
 * opens a small form linking reais, dollars and a month through that month's dollar rate
 * (MUDATEL13 and ATUAVAL), or opens grid 7 to enter the amount month by month, and then writes the
 * result back into the field. A flag stops a second conversion from starting while one is open. A
 * remembered dollar figure keeps an unchanged dollar field from working the reais out again. The
 * zoom helpers move between page 5 and the asset and debt detail pages. VE_RELDEP filters the
 * dependant list and looks for a typed CPF in it. The entry points are registered once as runtime
 * functions.
 */
#include "declaration/calc/declaration_helpers.hpp"

#include <cmath>
#include <mutex>
#include <span>
#include <string>

#include "common/calendar_names.hpp"
#include "common/documents.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/windows.hpp"
#include "declaration/calc/declaration_values.hpp"
#include "declaration/calc/monthly_sheet.hpp"
#include "declaration/entry/mtela1_frames.hpp"
#include "declaration/loop/screen_loop.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/read.hpp"
#include "tables/pick_lists.hpp"
#include "tables/state.hpp"

namespace qv::declaration {

using rt::operator""_cp;

namespace {

constexpr const char* kAmount = "@Ez 999,999,999.99";
constexpr int kIncomeSourcesArea = 22;
constexpr int kDependantsArea = 23;
// Where the converter form lies (its own box, over the field's page).
constexpr int kTop = 8, kLeft = 20;

bool g_converter_running = false;   // TONACAL: Alt+U is ignored meanwhile


std::string field_name() {
    std::string name = rt::READVAR();
    return name;
}

// Falls back to January when DATA_ALI is not a date or is empty.
int month_of_sale() {
    const rt::Value d = common::Global{"DATA_ALI"}.value();
    return d.is_date() && !d.as_date().empty() ? d.as_date().month() : 1;
}

// The form converts the instalments and the carnê-leão sheet of the matrix
// grids and the two amounts dated by a month; any other amount is broken
// down month by month in grid 7.
bool converts_by_form() {
    // OPC holds the grid being edited. Grids 12 and 16 and the two month-dated amounts go to the
    // form.
    const int grid = static_cast<int>(amount("OPC"));
    const std::string field = text("EDI_CAMPO");
    return grid == 12 || grid == 16 || field == "M->VAL_ALI" || field == "M->I13_4";
}

// Grid 7 over CALC_MENS from `start_row`; its total in reais is the answer.
double month_breakdown(int start_row) {
    // The grid is edited first. Its column 2 total is then stored in QCR and returned, so a zero
    // total means nothing was entered.
    call_if_present("EDITA", {rt::Value(7), rt::Value(start_row)});
    set_amount("QCR", MonthlySheet("CALC_MENS", 3).total(2));
    return amount("QCR");
}

// On the zoom page, going back sets the assets flag to the opposite of the debts flag. On the list
// page, options 5 and 6, and also 30 and 31 when wide codes are on, open the zoom. In every other
// case nothing changes and false is returned.
bool zoom(int list_screen, int zoom_screen, const char* assets_flag, const char* debts_flag, bool wide_codes) {
    const int screen = static_cast<int>(amount("TELA"));
    const int opc = static_cast<int>(amount("OPC"));
    if (screen == zoom_screen) {
        set_value(assets_flag, rt::Value(!logical(debts_flag)));
        QUETEL(list_screen);
        return true;
    }
    if (screen != list_screen || opc == 0) return false;
    const bool assets = opc == 5 || (wide_codes && opc == 30);
    const bool debts = opc == 6 || (wide_codes && opc == 31);
    if (!assets && !debts) return false;
    set_value(assets_flag, rt::Value(assets));
    set_value(debts_flag, rt::Value(debts));
    QUETEL(zoom_screen);
    return true;
}

}  // namespace

namespace {

// The dollars as last worked out from the reais: an Enter through the
// dollar field that changed nothing must not work the reais typed out
// again from a rounded figure (5.000,00 would come back 4.999,98).
double dollars_worked_out = 0;

// Compares values rounded to whole cents, so 4,999.995 and 5,000.00 match.
bool same_cents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

// When the dollars are unchanged since they were worked out, mode 0 only redraws the month and the
// typed reais stay. Otherwise the reais are worked out again from the dollars.
bool dollars_valid() {
    const int month = static_cast<int>(amount("QME"));
    if (same_cents(amount("QUS"), dollars_worked_out)) return ATUAVAL(0, 0, month);
    return ATUAVAL(2, amount("QUS"), month);
}

}  // namespace

// A month outside 1 to 12 returns false, which rejects the field's entry. Mode 1 turns reais into
// dollars, with a zero rate giving 0 dollars; for example, 5,000 at a rate of 2.5 gives 2,000.
// Mode 2 turns dollars into reais, and any other mode only redraws the month name.
bool ATUAVAL(int mode, double value, int month) {
    if (month < 1 || month > 12) return false;
    const double rate = element("TAB_DOLAR", month);
    rt::at_say(kTop + 3, kLeft + 16, rt::PADR(common::TRAZ_MES(month), 10));
    if (mode == 1) {
        set_amount("QUS", rate == 0 ? 0 : value / rate);
        dollars_worked_out = amount("QUS");
        rt::at_say(kTop + 2, kLeft + 11, rt::TRANSFORM(rt::Value(amount("QUS")), kAmount));
    } else if (mode == 2) {
        set_amount("QCR1", value * rate);
        rt::at_say(kTop + 1, kLeft + 11, rt::TRANSFORM(rt::Value(amount("QCR1")), kAmount));
    }
    return true;
}

double MUDATEL13(int month, double value) {
    // Month 0 is taken as January. Above 12 the value comes back unchanged and nothing opens.
    if (month == 0) month = 1;
    if (month > 12) return value;
    if (!converts_by_form()) return month_breakdown(month);
    set_amount("QCR1", value);
    set_amount("QME", month);
    ATUAVAL(1, value, month);
    // Alt+U is switched off while the form is open and its earlier handler is put back at the end.
    const rt::KeyHandler alt_u = rt::SETKEY(rt::key::alt_letter('U'), {});
    // The form is redrawn and read again for as long as READ returns true. The reais field's last
    // value is the result.
    while (true) {
        MTELA1(dialog::kCurrency);
        ATUAVAL(1, amount("QCR1"), static_cast<int>(amount("QME")));
        rt::at_get(kTop + 1, kLeft + 11, "M->QCR1", kAmount)
            .valid([] { return ATUAVAL(1, amount("QCR1"), static_cast<int>(amount("QME"))); });
        rt::at_get(kTop + 2, kLeft + 11, "M->QUS", kAmount)
            .valid(dollars_valid);
        rt::at_get(kTop + 3, kLeft + 11, "M->QME", "@ 99")
            .valid([] { return ATUAVAL(1, amount("QCR1"), static_cast<int>(amount("QME"))); });
        if (!rt::READ()) break;
    }
    set_amount("QCR", amount("QCR1"));
    common::FECHAJAN(mtela1_frame(dialog::kCurrency)->window);
    rt::SETKEY(rt::key::alt_letter('U'), alt_u);
    return amount("QCR");
}

void CALC_UFIR() {
    // Returns at once when a conversion is already open, so a nested Alt+U does nothing.
    if (g_converter_running) return;
    g_converter_running = true;
    call_if_present("ZERADOR", {});
    const std::string field = field_name();
    set_value("QUALHLP", rt::Value(field));
    set_value("EDI_CAMPO", rt::Value(field));
    rt::Get* get = rt::current_get();
    const rt::Value current = get ? get->var_get() : rt::Value();
    // Only numeric fields whose formatted text is at least 10 characters wide are converted. Any
    // other field, or no active field at all, clears the guard and returns.
    const bool wide_number = current.is_number() && get && rt::TRANSFORM(current, get->picture()).size() >= 10;
    if (!get || field == "MGETVAR" || !wide_number) {
        g_converter_running = false;
        return;
    }
    // This field on page 7 only gets a message.
    if (amount("TELA") == 7 && field == "M->I13_31") {
        common::MENS(0, "Tecle antes CTRL ENTER para acionar o conversor mensal do DOLAR        ");
    } else if (field == "M->VAL_ALI" || field == "M->I13_4") {
        const double converted = MUDATEL13(month_of_sale(), current.as_number());
        // Only a positive result is written back into the field, so a zero leaves it as it was.
        if (converted > 0) {
            get->var_put(rt::Value(converted));
            get->update_buffer();
        }
    } else if (const double total = month_breakdown(1); total > 0) {
        // The months' total in reais is what the field was opened for.
        get->var_put(rt::Value(total));
        get->update_buffer();
    }
    g_converter_running = false;
}

// Page 22 is reached through options 5 and 6, or through 30 and 31.
bool MUDATEL12() { return zoom(5, 22, "ZOOM_BEM", "ZOOM_DIV", true); }
// Page 23 is reached only through options 5 and 6.
bool MUDATEL14() { return zoom(5, 23, "ZOOM_BEM2", "ZOOM_DIV2", false); }

// Mode 2 lists codes 98 and 99, and any other mode lists codes below 98. A blank CPF opens the
// pick list. A CPF that is found is stored in M_CPFDEPEN, and one that is not found shows a
// message and then the pick list. The dependant filter is cleared afterwards, while the income
// sources stay selected and filtered to the current I1_1 kind. The function always returns true.
bool VE_RELDEP(std::string_view cpf, std::string_view help, int mode) {
    auto& ws = tables::ws();
    rt::table::Table* people = ws.table(kDependantsArea);
    bool found = false;
    if (people) {
        ws.select(kDependantsArea);
        people->set_filter(
            [people, mode] {
                const double code = field_number(*people, "CODIDEPEN");
                return mode == 2 ? code >= 98 && code <= 99 : code < 98;
            },
            mode == 2 ? "CODIDEPEN>=98" : "CODIDEPEN<98");
        people->go_top();
        set_value("QUALHLP", rt::Value(std::string(help)));
        const std::string wanted = rt::ALLTRIM(std::string(cpf));
        if (wanted.empty()) {
            tables::GERAL2();
        } else {
            for (people->go_top(); !people->eof(); people->skip())
                if (rt::ALLTRIM(people->get("CPFDEPEN").as_string()) == wanted) {
                    found = true;
                    break;
                }
            if (found) {
                set_value("M_CPFDEPEN", rt::Value(std::string(cpf)));
            } else {
                common::MENS(11, "CPF digitado não consta na relação dos "_cp +
                                     (mode == 2 ? "alimentandos" : "dependentes"));
                tables::GERAL2();
            }
        }
        people->clear_filter();
    }
    if (rt::table::Table* sources = ws.table(kIncomeSourcesArea)) {
        ws.select(kIncomeSourcesArea);
        const std::string kind = text("I1_1");
        sources->set_filter([sources, kind] { return rt::ALLTRIM(sources->get("I1_1").as_string()) == kind; },
                            "I1_1==M->I1_1");
    }
    return true;
}

bool VERCPFDEPE(std::string_view cpf) {
    // A CPF with invalid digits is rejected before any lookup. A valid one always passes, whether
    // or not it is found in the list.
    if (!common::VAL_CPF(cpf)) return false;
    VE_RELDEP(cpf, "CPFDEPEN", 1);
    tables::ws().select(kIncomeSourcesArea);
    return true;
}

void register_declaration_helper_routines() {
    static std::once_flag once;
    // Arguments that are missing read as 0, and missing or non-string text arguments read as an
    // empty string.
    std::call_once(once, [] {
        using Args = std::span<const rt::Value>;
        const auto num = [](Args a, std::size_t i) { return i < a.size() ? common::number_of(a[i]) : 0.0; };
        const auto str = [](Args a, std::size_t i) {
            return i < a.size() && a[i].is_string() ? a[i].as_string() : std::string();
        };
        rt::register_function("ATUAVAL", [num](Args a) {
            return rt::Value(ATUAVAL(static_cast<int>(num(a, 0)), num(a, 1), static_cast<int>(num(a, 2))));
        });
        rt::register_function("MUDATEL13", [num](Args a) {
            return rt::Value(MUDATEL13(static_cast<int>(num(a, 0)), num(a, 1)));
        });
        rt::register_function("CALC_UFIR", [](Args) { CALC_UFIR(); return rt::Value(); });
        rt::register_function("MUDATEL12", [](Args) { return rt::Value(MUDATEL12()); });
        rt::register_function("MUDATEL14", [](Args) { return rt::Value(MUDATEL14()); });
        rt::register_function("VE_RELDEP", [num, str](Args a) {
            return rt::Value(VE_RELDEP(str(a, 0), str(a, 1), static_cast<int>(num(a, 2))));
        });
        rt::register_function("VERCPFDEPE", [str](Args a) { return rt::Value(VERCPFDEPE(str(a, 0))); });
    });
}

}  // namespace qv::declaration
