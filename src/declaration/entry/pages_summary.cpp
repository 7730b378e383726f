// Pages 6 (identification), 7 (tax summary), 10 (balance), 11 (status and
// notes) and the rural pages 12-17.
#include <string>
#include <vector>

#include "common/colours.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/times.hpp"
#include "declaration/entry/footers.hpp"
#include "declaration/entry/form_runner.hpp"
#include "declaration/entry/frame_painter.hpp"
#include "declaration/entry/page_support.hpp"
#include "declaration/loop/page_globals.hpp"
#include "declaration/loop/usage.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "tables/state.hpp"

namespace qv::declaration {

using rt::operator""_cp;
namespace key = rt::key;

namespace {

// Character code 19 is what Ctrl+S produces; page_tax binds it to MUDA on each pass and unbinds it
// on leaving.
constexpr int kCtrlS = 19;
// The birthday notice's line, blanked in the fill colour when the identification page is left.
constexpr int kNoticeRow = 1, kNoticeCol = 54, kNoticeWidth = 22;
constexpr int kRuralActivityArea = 36;

// Model switch: "S" or a blank read through text("S") runs the simplified form 70, and "N" runs
// the complete form 71.
const common::Global kUsaPadrao{"USAPADRAO"};

double number(const char* name) { return common::Global{name}.number(); }
void set_value(const char* name, rt::Value v) { common::Global{name}.set(std::move(v)); }

// Binds a key to a routine by name while a page runs.
void bind(int code, const char* routine) {
    rt::SETKEY(code, [routine] { call(routine); });
}

void show_at(int page, int row, int col, const std::string& text) {
    rt::at_say(page_row(page) + row, page_col(page) + col, text);
}

// Shows the simplified model with form 70, after the rural warning and the recalculations it
// shows.
void simplified_model() {
    set_value("NUSACOMP", rt::Value("N"));
    // A rural loss still to compensate, either a positive I4R_04 or a negative I4R_07, only brings
    // up the notices: the simplified form opens all the same.
    if (number("I4R_04") > 0 || number("I4R_07") < 0) {
        common::MENS(1, "Com prejuízo a compensar na Atividade Rural NÃO é vantajoso utilizar o desconto padrão."_cp);
        common::AVISO("ATENÇÃO! É mais vantajoso usar o formulário completo"_cp, 24, 28);
    }
    call("FI13_08");
    // The advice on the model and on the cash balance stand as the page
    // opens, also before the complete page was ever seen: the complete
    // model's own deductions are worked out first, the cash balance with
    // the page's lines.
    for (const char* line : {"FI13_11", "FI13_12", "FI13_13"}) call(line);
    call("CALC", {rt::Value(7), rt::Value(1)});
    call("CSIMPLES", {rt::Value(1), rt::Value(1)});
    call("MOSTRA_SIMPLES");
    run_form(7, page_form(70));
}

// Recalculates and runs the complete model's form 71.
void complete_model() {
    call("CALC", {rt::Value(7), rt::Value(1)});
    run_form(7, page_form(71));
}

// Shows the time, the data size and the fee of the declaration.
void show_usage() {
    // Both counters are read with argument 0 and then priced on page 10's row 19.
    const long seconds = VETEMPO(0);
    const long size = VETAMHO(0);
    set_value("TAM_USO", rt::Value(size));
    // Fee = kilobytes × VAL_BYTE + minutes × VAL_SEG, raised to VAL_MIN. For example, 25000 bytes
    // and 300 s at 0.5 and 2 give 12.5 + 10 = 22.5, which shows as 30 when VAL_MIN is 30.
    double fee = static_cast<double>(size) / 1000.0 * number("VAL_BYTE") +
                 static_cast<double>(seconds) / 60.0 * number("VAL_SEG");
    if (fee < number("VAL_MIN")) fee = number("VAL_MIN");
    show_at(10, 19, 13, common::SEG_HOR_2(seconds));
    show_at(10, 19, 29, rt::TRANSFORM(rt::Value(size), "@Ez 999,999"));
    show_at(10, 19, 61, rt::TRANSFORM(rt::Value(fee), "@Ez 99,999,999.99"));
}

// Binds or clears the balance page's keys; the call with false clears the same ten codes that the
// call with true set, so the two must be paired.
void balance_keys(bool on) {
    if (on) {
        bind(key::CTRL_ENTER, "POEDESP");
        static const char* details[] = {"B_DETAL_1", "B_DETAL_2", "B_DETAL_3", "B_DETAL_4", "B_DETAL_5",
                                        "B_DETAL_6", "B_DETAL_7", "B_DETAL_8", "B_DETAL_9"};
        // ALT_F1 goes to B_DETAL_1, ALT_F1 - 1 to B_DETAL_2, and so on down to ALT_F1 - 8 for
        // B_DETAL_9.
        for (int i = 0; i < 9; ++i) bind(key::ALT_F1 - i, details[i]);
        return;
    }
    rt::SETKEY(key::CTRL_ENTER, {});
    for (int i = 0; i < 9; ++i) rt::SETKEY(key::ALT_F1 - i, {});
}

}  // namespace

void page_identification() {
    MRODAPE(11);
    show_fields(6, page_display(6));
    call("DIZANOS", {common::Global{"NASCIMENTO"}.value()});
    // ATV_ANTES keeps ATV_BRASIL as it stood before form 6 can change it.
    set_value("ATV_ANTES", vars::ATV_BRASIL.value());
    run_form(6, page_form(6));
    record_last_key();
    // The birthday notice stands above the page's frame: it goes with it.
    rt::at_say(kNoticeRow, kNoticeCol, rt::SPACE(kNoticeWidth),
               rt::parse_colour(common::ACHACOR(common::Global{"COR_ENCHE"}.integer(31))));
}

// The outer loop repaints and resets the page's flags; the inner loop reruns the chosen model's
// form until TROCOU turns true, the page changes, or Esc comes without LINVER set.
void page_tax() {
    bool first = true;
    for (;;) {
        // A final estate or a departure is a complete declaration: a page
        // painted for the simplified model is painted again.
        const bool forced = (vars::yes(vars::DECFINAL) || vars::yes(vars::DECSAIDA)) && kUsaPadrao.text() != "N";
        if (forced) kUsaPadrao.set(rt::Value("N"));
        // The first pass uses the frame already painted unless the model was just forced; each
        // later pass repaints it.
        if (!first || forced) MTELA(7);
        first = false;
        bind(kCtrlS, "MUDA");
        // These flags are reset on every pass, so each model switch starts with CCALCINV "S", the
        // NS counters at 0 and TROCOU and LINVER false.
        set_value("CCALCINV", rt::Value("S"));
        for (const char* name : {"NSRECEITA", "NSDEDUCAO", "NSIMPOSTO"}) set_value(name, rt::Value(0));
        set_value("TROCOU", rt::Value(false));
        set_value("LINVER", rt::Value(false));
        while (!common::Global{"TROCOU"}.value().as_bool()) {
            if (kUsaPadrao.text("S") == "S") simplified_model();
            else complete_model();
            if (page_changed()) break;
            // An Esc with LINVER set is taken once: LINVER is cleared and the form runs again, so
            // a second Esc leaves.
            if (last_key() == key::ESC) {
                if (!common::Global{"LINVER"}.value().as_bool()) break;
                set_value("LINVER", rt::Value(false));
            }
        }
        if (page_changed() || last_key() == key::ESC) break;
    }
    rt::SETKEY(key::CTRL_ENTER, {});
    rt::SETKEY(kCtrlS, {});
    record_last_key();
}

// Recalculates and paints the balance, binds its keys, then runs its form until Esc, Tab,
// Shift+Tab or a page change; each of these ends with the keys cleared.
void page_balance() {
    call("FI10_1");
    vars::JA_CALC.set(rt::Value(false));
    for (const char* name : {"NADVOGADO", "NALUGUEL", "NOUTROS", "NAJUSTE", "NTOTEMPREG", "NDOABENS", "NPARTIDO"})
        set_value(name, rt::Value(0));
    call("FDE_TUDO");
    balance_keys(true);
    call("MOS_BALAN");
    if (common::Global{"CCONFERE"}.text() == "A") call("CONFERE", {rt::Value(3)});
    show_usage();
    for (;;) {
        // Whether the balance counts only the standard discount is a
        // question of the simplified model alone.
        std::vector<PageField> fields;
        // Form 100's fields go first, so under the simplified model they are edited before form
        // 10's.
        if (kUsaPadrao.text("S") == "S") fields.assign(page_form(100).begin(), page_form(100).end());
        fields.insert(fields.end(), page_form(10).begin(), page_form(10).end());
        run_form(10, fields);
        const int k = last_key();
        if (k == key::ESC) {
            vars::ULTTECLA.set(rt::Value(27));
            break;
        }
        // Tab and Shift+Tab store the page they leave in TELANT and the key in ULTTECLA here,
        // instead of through record_last_key.
        if (k == key::TAB || k == key::SHIFT_TAB) {
            vars::TELANT.set(vars::TELA.value());
            vars::ULTTECLA.set(rt::Value(k));
            break;
        }
        if (page_changed()) break;
    }
    balance_keys(false);
}

void page_notes() {
    MRODAPE(20);
    // SO_MOS is 0 only for the first pass over grid 11, before the status is shown.
    vars::SO_MOS.set(rt::Value(0));
    edit_grid(11);
    vars::SO_MOS.set(rt::Value(1));
    call("VE_STAT", {vars::ESTATUS.value(), rt::Value(2)});
    for (;;) {
        run_form(11, page_form(11));
        const int k = last_key();
        // Enter or Tab moves from the form into grid 11 with footer 18; this way out returns
        // without record_last_key, keeping only an Enter in ULTTECLA.
        if (k == key::ENTER || k == key::TAB) {
            vars::TECLAMUDA.set(rt::Value(false));
            MRODAPE(18);
            vars::SO_MOS.set(rt::Value(1));
            if (k == key::ENTER) vars::ULTTECLA.set(rt::Value(k));
            edit_grid(11);
            return;
        }
        if (page_changed() || k == key::ESC) break;
    }
    record_last_key();
}

void page_rural(int page) {
    switch (page) {
        case 12:
            call("CALCRUR", {rt::Value(12), rt::Value(0)});
            call("MRODAPER", {rt::Value(1)});
            // Area 36 is selected before grid 34 is edited.
            tables::ws().select(kRuralActivityArea);
            edit_grid(34);
            while (last_key() == key::SHIFT_TAB && !page_changed()) edit_grid(34);
            break;
        case 13:
            vars::TECLAMUDA.set(rt::Value(false));
            call("CALCRUR", {rt::Value(13), rt::Value(0)});
            edit_grid(37);
            // The order matters, because I4R_05 uses the I4R_03 just set. For example, 50000 −
            // 30000 gives 20000, and 20000 − 5000 gives I4R_05 = 15000.
            set_value("I4R_03", rt::Value(number("I4R_01") - number("I4R_02")));
            set_value("I4R_05", rt::Value(number("I4R_03") - number("I4R_04")));
            call("FI4R_06", {rt::Value(0)});
            call("FI4R_07");
            // The loss to carry forward and the exempt part follow the new
            // result at once (FI6_10 ends with CALC_PREJU), not only when
            // the result page is shown.
            call("FI5_08");
            call("FI6_10", {rt::Value(3)});
            break;
        case 14:
            call("CALCRUR", {rt::Value(14), rt::Value(0)});
            call("FI4R_04", {rt::Value(0)});
            call("FI4R_06", {rt::Value(0)});
            call("MRODAPER", {rt::Value(3)});
            vars::TECLAMUDA.set(rt::Value(false));
            do {
                // The mode-1 call comes before every pass over form 14, so the form always starts
                // from current values.
                call("FI4R_06", {rt::Value(1)});
                run_form(14, page_form(14));
            } while (last_key() != key::ESC && !page_changed());
            record_last_key();
            break;
        case 15:
            call("CALCRUR", {rt::Value(15), rt::Value(0)});
            call("MRODAPER", {rt::Value(4)});
            run_form(15, page_form(15));
            record_last_key();
            break;
        case 16:
            call("MRODAPER", {rt::Value(5)});
            edit_grid(35);
            break;
        // Page 17 and any number not listed above run SOMA_DIV, then grid 36.
        default:
            call("SOMA_DIV", {rt::Value(1)});
            call("MRODAPER", {rt::Value(6)});
            edit_grid(36);
            break;
    }
}

}  // namespace qv::declaration
