/*
 * Builds dialogs, keeps a layout cursor on each window, and runs a dialog modally on the text
 * screen. INITDLG and INITDLGXY create an HDialog and make it HCustomWindow::oDefaultParent, so
 * HWGETLAST and the HROW, HROWH and HCOL cursor calls act on it until another dialog is made.
 * Activate saves the screen and cursor, runs bInit and picks the first focus. It then loops: draw,
 * read one key, and offer that key in turn to key_actions, to Esc, to the focused control's key()
 * and last to the dialog's own Tab, arrow, Enter and hot-letter handling, until closing() is true.
 * The focus moves only through the controls' lose_focus and gain_focus, either of which can
 * refuse.
 */
#include "console/dialog.hpp"

#include <algorithm>
#include <cctype>

#include "console/dialog_layout.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"

namespace qv::console {

namespace {

constexpr rt::Attr kFace = 0x70;    // N/W
constexpr rt::Attr kTitle = 0x1F;   // W+/B
// Pixels per text column and per text row when a pixel-sized dialog is turned into cells;
// _FONTRECT uses the same width but a row height of 16.
constexpr int kCellWidth = 7;
constexpr int kCellHeight = 20;

// Division rounding up for positive operands: ceil_div(15, 7) gives 21 / 7 = 3.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

// Every new dialog replaces the default parent, so controls created later without a parent go into
// the latest dialog; the default parent holds a raw pointer to the object that the returned
// unique_ptr owns.
std::unique_ptr<HDialog> new_dialog(int width, int height, const std::string& title, int style, bool pixel) {
    auto d = std::make_unique<HDialog>();
    d->nWidth = width;
    d->nHeight = height;
    d->title = title;
    d->style = style;
    d->lPixel = pixel;
    HCustomWindow::oDefaultParent = d.get();
    return d;
}

}  // namespace

// A style of 0 takes the default sum; the size stays in pixels and lPixel is set, so controls
// placed in this dialog measure in pixels.
std::unique_ptr<HDialog> INITDLG(int width, int height, const std::string& title, int style) {
    if (style == 0) style = 2048 + static_cast<int>(2147483648u - 2147483648u) + 268435456 + 12582912 + 524288;
    return new_dialog(width, height, title, style, true);
}

// Only this form converts the size through HSAYWIDTH and HSAYHEIGHT, and it leaves lPixel false.
std::unique_ptr<HDialog> INITDLGXY(double width, double height, const std::string& title, int style) {
    if (style == 0) style = 2048 + 268435456 + 12582912;
    return new_dialog(HSAYWIDTH(width), HSAYHEIGHT(height), title, style, false);
}

HCustomWindow* HWGETLAST(HCustomWindow* window) { return window ? window : HCustomWindow::oDefaultParent; }

namespace {
// Shared body of HROW, HROWH and HCOL. With no window and no default parent it returns 0 and
// stores nothing; otherwise it stores value in the chosen member when one is given and returns the
// member, so a call without a value only reads it.
int cursor_of(std::optional<int> value, HCustomWindow* window, int MWBasic::*member) {
    HCustomWindow* w = HWGETLAST(window);
    if (!w) return 0;
    if (value) w->*member = *value;
    return w->*member;
}
}  // namespace

int HROW(std::optional<int> value, HCustomWindow* window) { return cursor_of(value, window, &MWBasic::nxTop); }
int HROWH(std::optional<int> value, HCustomWindow* window) { return cursor_of(value, window, &MWBasic::nxBottom); }
int HCOL(std::optional<int> value, HCustomWindow* window) { return cursor_of(value, window, &MWBasic::nxLeft); }

// Counts characters per line, not display width: "ab\ncde" gives widest 3 and 2 lines, so 21 x 32
// pixels. An empty text still counts one line and gives 0 x 16.
PixelSize _FONTRECT(const std::string& text) {
    std::size_t widest = 0, lines = 1, run = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            run = 0;
            continue;
        }
        widest = std::max(widest, ++run);
    }
    return {static_cast<int>(widest) * kCellWidth, static_cast<int>(lines) * 16};
}

// Rows come from the controls' cells, each extended by one cell of margin, and nHeight is used
// only when there are no controls; nWidth sets a minimum column count in both cases. Example:
// nWidth 570 gives ceil(570 / 7) = 82 columns, which is then held between the title length + 2 and
// SCREEN_COLS - 2. The frame adds 2 to each count, and the box is centred by halving what is left
// of the screen.
CellRect HDialog::screen_cells() const {
    int rows = 0, cols = ceil_div(std::max(nWidth, kCellWidth), kCellWidth);
    for (const auto& c : aControls) {
        rows = std::max(rows, c->cell.row + c->cell.height + 1);
        cols = std::max(cols, c->cell.col + c->cell.width + 1);
    }
    if (aControls.empty()) rows = ceil_div(std::max(nHeight, kCellHeight), kCellHeight);
    rows = std::clamp(rows, 1, rt::SCREEN_ROWS - 2);
    cols = std::clamp(cols, static_cast<int>(title.size()) + 2, rt::SCREEN_COLS - 2);
    const int height = rows + 2, width = cols + 2;
    return {(rt::SCREEN_ROWS - height) / 2, (rt::SCREEN_COLS - width) / 2, width, height};
}

// Draws every control except the focused one first and the focused one last, so the focused one
// paints over any overlap. Each control gets the inside corner, one cell in from the frame, as its
// origin.
void HDialog::draw() const {
    const CellRect at = screen_cells();
    rt::DISPBEGIN();
    rt::DISPBOX(at.row, at.col, at.row + at.height - 1, at.col + at.width - 1, std::string(rt::B_DOUBLE) + " ", kFace);
    if (!title.empty()) {
        // The title is cut to width - 4 so that, with its two padding blanks, it stays inside the
        // two corners.
        const std::string caption = " " + rt::LEFT(title, static_cast<std::size_t>(at.width - 4)) + " ";
        rt::at_say(at.row, at.col + (at.width - static_cast<int>(caption.size())) / 2, caption, kTitle);
    }
    for (const auto& c : aControls)
        if (c.get() != focus_) c->draw(at.row + 1, at.col + 1, false);
    if (focus_) focus_->draw(at.row + 1, at.col + 1, true);
    rt::DISPEND();
}

// Searches from the focused control's index, or from 0 when none has the focus, in steps of step
// and wraps with a modulo kept non-negative: with 5 controls, start 0 and step -1, the first index
// tried is ((0 - 1) % 5 + 5) % 5 = 4. Each candidate gets one try. Hidden controls, controls that
// take no focus and controls that refuse gain_focus are passed over.
bool HDialog::move_focus(int step) {
    if (aControls.empty()) return false;
    if (focus_ && !focus_->lose_focus()) return false;
    const int n = static_cast<int>(aControls.size());
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (aControls[static_cast<std::size_t>(i)].get() == focus_) start = i;
    for (int k = 1; k <= n; ++k) {
        HControl* c = aControls[static_cast<std::size_t>(((start + k * step) % n + n) % n)].get();
        if (c->takes_focus() && !c->lHide && c->gain_focus(step > 0)) {
            focus_ = c;
            // nGetSkip records the direction from which the control received the focus.
            c->nGetSkip = step;
            return true;
        }
    }
    return false;
}

// A nonzero nInitFocus is tried first, without the lHide test the loop applies. Otherwise the
// first control in order that takes the focus and accepts gain_focus gets it. If none does, focus_
// stays null.
void HDialog::focus_first() {
    focus_ = nullptr;
    if (nInitFocus != 0)
        if (HControl* c = FindControl(nInitFocus); c && c->takes_focus() && c->gain_focus(true)) {
            focus_ = c;
            return;
        }
    for (auto& c : aControls)
        if (c->takes_focus() && !c->lHide && c->gain_focus(true)) {
            focus_ = c.get();
            return;
        }
}

// Enter where the focus takes none presses the button the dialog opened
// on, as a message box answers Enter.
void HDialog::press_default() {
    // Does nothing unless nInitFocus names a button that takes the focus. The current control must
    // release the focus before the button becomes focus_ and its COMMAND is sent.
    HControl* c = nInitFocus != 0 ? FindControl(nInitFocus) : nullptr;
    if (!c || !dynamic_cast<HButton*>(c) || !c->takes_focus()) return;
    if (focus_ && !focus_->lose_focus()) return;
    focus_ = c;
    onEvent(msg::COMMAND, c->id);
}

// A control answers to Alt plus its letter or to the plain letter in either case, because the
// typed code is upper-cased before the comparison; a plain letter therefore matches only when
// hot_letter returns an upper-case letter. The first match in control order wins, and the old
// focus is not asked to lose_focus.
bool HDialog::press_hot_letter(int code) {
    for (auto& c : aControls) {
        const char letter = c->hot_letter();
        if (!letter || !c->takes_focus()) continue;
        const bool typed = code < 256 && std::toupper(code) == letter;
        if (code == rt::key::alt_letter(letter) || typed) {
            focus_ = c.get();
            onEvent(msg::COMMAND, c->id);
            return true;
        }
    }
    return false;
}

// nBtnOpc is reset to 0 before the run and returned after it, so the result is whatever the
// handlers left in it; Esc ends the run through close(0).
int HDialog::Activate() {
    reopen();
    nBtnOpc = 0;
    lastKeyEsc = false;
    // Screen contents, cursor shape and cursor position are captured before bInit runs and
    // restored after the loop, so nothing the dialog drew remains once it returns.
    const std::string saved = rt::SAVESCREEN();
    const int cursor = rt::SETCURSOR(0);
    const int cursor_row = rt::ROW(), cursor_col = rt::COL();
    if (bInit) bInit(*this);
    focus_first();
    while (!closing()) {
        draw();
        const int code = rt::INKEY(-1);
        // Keys bound in key_actions take precedence over everything else, Esc included.
        if (auto it = key_actions.find(code); it != key_actions.end()) {
            it->second();
            continue;
        }
        if (code == rt::key::ESC) {
            lastKeyEsc = true;
            // The result of lose_focus is ignored on Esc; an HEdit sees LASTKEY as Esc and drops
            // its typed buffer.
            if (focus_) focus_->lose_focus();
            close(0);
            break;
        }
        // Handled and Refused only lead to a redraw, Press sends the focused control's COMMAND,
        // and Unhandled falls through to the dialog's own keys.
        switch (focus_ ? focus_->key(code) : KeyResult::Unhandled) {
            case KeyResult::Handled: continue;
            case KeyResult::Refused: continue;
            case KeyResult::Press: onEvent(msg::COMMAND, focus_->id); continue;
            case KeyResult::Next: move_focus(1); continue;
            case KeyResult::Previous: move_focus(-1); continue;
            case KeyResult::Unhandled: break;
        }
        // Tab, the arrows and Enter arrive here only when the control did not claim them; any
        // other key is tried as a hot letter and is dropped if nothing matches.
        if (code == rt::key::TAB || code == rt::key::DOWN) move_focus(1);
        else if (code == rt::key::SHIFT_TAB || code == rt::key::UP) move_focus(-1);
        else if (code == rt::key::ENTER) press_default();
        else press_hot_letter(code);
    }
    rt::RESTSCREEN(saved);
    rt::SETPOS(cursor_row, cursor_col);
    rt::SETCURSOR(cursor);
    return nBtnOpc;
}

}  // namespace qv::console
