/*
 * Draws the slip form, shows the slip's globals in it, and blanks them between slips. It also
 * offers a menu picker built from a dialog frame's labels. show_form reads the DF_ globals, the
 * person data and the charges, and writes them at the header's row and column constants.
 * blank_values clears those same places with spaces of the same widths. open_form saves the screen
 * and draws the frame before anything is shown, and close_form restores the screen.
 */
#include "darf/darf_form.hpp"

#include <algorithm>

#include "common/globals.hpp"
#include "darf/darf_state.hpp"
#include "declaration/entry/dialog_frames.hpp"
#include "declaration/entry/dialog_painters.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/achoice.hpp"

namespace qv::darf {

using rt::operator""_cp;

namespace {

// The form's frame; its labels end before the values' columns.
constexpr int kFormFrame = 1;
// Column offset, past kChargesCol, at which the code and the payment date values start.
constexpr int kDateLabelWidth = 21;
// Offsets from kChargesCol of the rate column and of the amount column.
constexpr int kRateOffset = 6, kAmountOffset = 18;

std::string picture(std::string_view name, std::string_view pic) {
    return rt::TRANSFORM(common::Global{name}.value(), pic);
}

// A zero rate shows as six blanks. Any other rate is formatted with @EZ 99.99 and followed by a
// percent sign.
std::string rate_text(double rate) {
    return rate == 0.0 ? std::string(6, ' ') : rt::TRANSFORM(rt::Value(rate), "@EZ 99.99") + "%";
}

void show_person() {
    // QUECON 1 shows one person: the dependant when DARFTD is "N", otherwise the titular. QUECON
    // 2, and every other value, shows a fixed text instead.
    const int quecon = integer("QUECON", 1);
    std::string who;
    if (quecon == 1) {
        const bool dependant = rt::TRIM(text("DARFTD")) == "N";
        const std::string cpf = dependant ? text("CPFDEPEN") : text("CPF");
        const std::string name = dependant ? text("NOMEDEPEN") : text("NOMECONTR");
        const std::string phone = rt::ALLTRIM(text("TELEFO"));
        // The CPF is padded to eleven characters before the mask so a short value keeps the
        // layout; the phone part appears only when it is not blank.
        who = rt::TRANSFORM(rt::Value(rt::PADR(cpf, 11)), "@R 999.999.999-99") + " " + rt::PADR(name, 35) + " " +
              (phone.empty() ? std::string() : rt::TRANSFORM(rt::Value(rt::PADR(phone, 8)), "@R 9999-9999"));
    } else if (quecon == 2) {
        who = "  Todos Marcados   Nomes marcados com S conforme lista";
    } else {
        who = "Todos nomes Cadastrados ";
    }
    // Padded to the frame's inner width so a shorter line overwrites a longer earlier one.
    rt::at_say(kFormTop + 2, kFormLeft + 2, rt::PADR(who, kFormRight - kFormLeft - 3));
}

}  // namespace

void open_form() { declaration::MTELA21(kFormFrame); }

void close_form() { declaration::close_dialog("MTELA21", kFormFrame); }

void show_form() {
    show_person();
    rt::at_say(kPeriodRow, kValueCol, picture("DF_PERIODO", "@D"));
    rt::at_say(kPeriodRow, kChargesCol + kDateLabelWidth, text("DF_CODIG"));
    rt::at_say(kDueRow, kValueCol, picture("DF_VCTO", "@D"));
    rt::at_say(kDueRow, kChargesCol + kDateLabelWidth, picture("DF_PGTO", "@D"));
    rt::at_say(kWorkdayRow, kValueCol, picture("DDATAUTIL", "@D"));
    show_lines();
    show_charges();
}

void show_lines() {
    for (int i = 1; i <= kSlipTextLines; ++i)
        rt::at_say(kLinesRow + i - 1, 3, rt::PADR(text("DF_OUTR" + std::to_string(i)), kSlipTextWidth));
}

void show_charges() {
    const int rate = kChargesCol + kRateOffset, amount = kChargesCol + kAmountOffset;
    rt::at_say(kLinesRow, amount, amount_text(number("IMPO_REAL")));
    // Each rate is padded up to the amount column, so a blank rate wipes out the one shown before.
    rt::at_say(kLinesRow + 1, rate, rt::PADR(rate_text(number("DF_MULTA")), amount - rate));
    rt::at_say(kLinesRow + 1, amount, amount_text(number("VAL_MULTA")));
    rt::at_say(kLinesRow + 2, rate, rt::PADR(rate_text(number("DF_JURO")), amount - rate));
    rt::at_say(kLinesRow + 2, amount, amount_text(number("VAL_JURO")));
    rt::at_say(kLinesRow + 3, amount, amount_text(number("VAL_TOTAL")));
}

void blank_values() {
    // Ten blanks cover a date shown with @D, and four cover the code.
    const std::string date(10, ' ');
    rt::at_say(kPeriodRow, kValueCol, date);
    rt::at_say(kPeriodRow, kChargesCol + kDateLabelWidth, std::string(4, ' '));
    rt::at_say(kDueRow, kValueCol, date);
    rt::at_say(kWorkdayRow, kValueCol, date);
    for (int i = 0; i < kSlipTextLines; ++i) rt::at_say(kLinesRow + i, 3, std::string(kSlipTextWidth, ' '));
    const int rate = kChargesCol + kRateOffset, amount = kChargesCol + kAmountOffset;
    // Sized from amount_text(0), so it covers an amount of the width amount_text gives.
    const std::string blank_amount(amount_text(0).size(), ' ');
    // Rows 0 to 3 hold the principal, fine, interest and total; only rows 1 and 2 have a rate.
    for (int i = 0; i < 4; ++i) {
        if (i == 1 || i == 2) rt::at_say(kLinesRow + i, rate, std::string(amount - rate, ' '));
        rt::at_say(kLinesRow + i, amount, blank_amount);
    }
}

// The items are the labels on rows strictly inside the frame (row 1 up to the height minus 1),
// converted from UTF-8 to CP850. A frame that is not found returns 0, as Esc does. initial is the
// item highlighted first.
int pick(std::string_view painter, int number, int initial) {
    const declaration::DialogFrame* dialog = declaration::dialog_frame(painter, number);
    if (dialog == nullptr) return 0;
    const declaration::FrameText& f = dialog->frame;
    std::vector<std::string> items;
    for (const declaration::FrameLabel& label : f.labels)
        if (label.row >= 1 && label.row < f.bottom - f.top) items.push_back(rt::utf8_to_cp850(label.text));
    declaration::paint_dialog(painter, number);
    const int chosen = rt::ACHOICE(f.top + 1, f.left + 2, f.bottom - 1, f.right - 2, items, {}, {}, initial);
    declaration::close_dialog(painter, number);
    return chosen;
}

}  // namespace qv::darf
