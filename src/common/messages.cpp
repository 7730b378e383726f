/*
 * Turns a message type and text into either a status-line note or a framed text window, and then
 * waits, reads or leaves the window open depending on the type. MENS splits the type into a frame
 * digit and a behaviour digit. It may rewrap an over-wide text into rows and pads the body so the
 * box's inside is fully written. It then builds a MessageBox, and define_and_open turns that into
 * window geometry before ESCRJAN writes the body. Progress boxes share state across calls through
 * the globals TAM_OLD, NL_OLD and CONT_OLD. lines_text and choose_from_lines prepare multi-row
 * text for a type-12 box.
 */
#include "common/messages.hpp"

#include <algorithm>

#include "common/colours.hpp"
#include "common/common_functions.hpp"
#include "common/globals.hpp"
#include "common/text_helpers.hpp"
#include "common/windows.hpp"
#include "runtime/core/clock.hpp"
#include "runtime/core/expr.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "runtime/screen/backend.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/read.hpp"

namespace qv::common {

namespace {

const Global kCorTel1{"COR_TEL1"};
const Global kCorTel2{"COR_TEL2"};
const Global kCorTel3{"COR_TEL3"};
const Global kCorCliHe{"COR_CLI_HE"};
// TAM_OLD, NL_OLD and CONT_OLD hold the width, line count and frame of the last progress box, so
// that show_progress can tell whether its window still fits.
const Global kTamOld{"TAM_OLD"};
const Global kNlOld{"NL_OLD"};
const Global kContOld{"CONT_OLD"};

// Colours of a new terminal, used until the terminal's own are loaded.
constexpr int kDefaultTel1 = 30, kDefaultTel2 = 31, kDefaultTel3 = 63;

// Only a string column yields a code; a number or nil gives "", so window_start falls to its
// numeric or right-edge case.
std::string column_code(const rt::Value& col) {
    return col.is_string() ? rt::UPPER(rt::ALLTRIM(col.as_string())) : std::string();
}

// Example: width 20 with "C" starts at (80-20)/2 = 30; with nil it starts at 75-20 = 55, so the
// right edge (start+width) lands on column 75.
int window_start(const rt::Value& col, int width) {
    if (col.is_number()) return static_cast<int>(col.as_number());
    const std::string code = column_code(col);
    if (code == "E") return 2;
    if (code == "C") return (80 - width) / 2;
    return 75 - width;
}

// The whole 80-column row 0 is blanked first so that a shorter message leaves nothing of the
// previous one.
rt::Value status_message(std::string_view text, const rt::Value& col) {
    ESCRJAN(0, rt::SPACE(80));
    const int at = column_code(col) == "C" ? CENTER(text) : 1;
    ESCRLCOL(0, 0, at, text);
    rt::SETCURSOR(1);
    return rt::Value(std::string());
}

// The widest one-line message a box holds inside the screen, and the rows
// a wider one is broken into.
constexpr std::size_t kWidestLine = 74, kWrappedLine = 60;

// Characters a line of the window holds (the writer's right margin).
int line_capacity(int frame, int width) { return frame != 0 ? width - 1 : width + 1; }

// window is the text window id, row the top row and start the left column; the frame occupies rows
// row to row+lines+1 and columns start to start+width.
struct MessageBox {
    int window, frame, row, start, width, lines;
};

void define_and_open(const MessageBox& box) {
    const int tel1 = kCorTel1.integer(kDefaultTel1), tel2 = kCorTel2.integer(kDefaultTel2);
    // Only frame 7 takes its own third colour from COR_TEL3; the other frames reuse the second
    // colour.
    const int tel3 = box.frame == 7 ? kCorTel3.integer(kDefaultTel3) : tel2;
    REDEFJAN(box.window, tel1, tel2, tel3, box.row, box.start, box.row + box.lines + 1, box.start + box.width,
             box.frame);
    ABREJAN(box.window);
}

// A progress message reuses its open window while the size stays the same.
void show_progress(const MessageBox& box, std::string_view text) {
    // The box is redefined and cleared only when the size or frame changed or the window is no
    // longer saved; otherwise the new text is simply written over the old in the open window.
    const bool same = kTamOld.integer() == box.width && kNlOld.integer() == box.lines &&
                      kContOld.integer() == box.frame && window_saved(box.window);
    if (!same) {
        define_and_open(box);
        ESCRJAN(box.window, rt::SPACE(static_cast<long>(box.lines) * line_capacity(box.frame, box.width)));
        kTamOld.set(rt::Value(box.width));
        kNlOld.set(rt::Value(box.lines));
        kContOld.set(rt::Value(box.frame));
    }
    ESCRJAN(box.window, text);
}

// A variable that does not exist yet is created empty, so the GET below has something to bind and
// the read after it cannot fail.
rt::Value read_variable(const std::string& name) {
    auto& store = rt::variables();
    try {
        return store.read(name);
    } catch (const rt::UndefinedName&) {
        store.assign_variable(name, rt::Value(std::string()));
        return rt::Value(std::string());
    }
}

rt::Value entry_field(const MessageBox& box, std::size_t text_len, const MensArgs& args) {
    // On one line the field follows the text; on several lines it follows the text's remainder on
    // the last row. Example: width 30, text_len 45 gives 30-15-1 = 14, so the field starts at
    // start+15.
    const int end = box.lines == 1 ? static_cast<int>(text_len)
                                   : box.width - static_cast<int>(text_len % static_cast<std::size_t>(box.width)) - 1;
    // One blank between the text and the field, on the last line.
    const int row = box.row + box.lines - 1;
    const int col = box.start + end + 1;
    // The value before the read decides which empty value an abandoned READ leaves (0, false, ""
    // or a date).
    const rt::Value before = read_variable(args.name);
    rt::GetList gets;
    gets.emplace_back(row, col, args.name, args.picture);
    try {
        gets.back().valid(rt::condition_from_text(args.valid));
    } catch (const rt::ExprError&) {
        // A validation that does not compile cannot refuse anything.
    }
    // Keys typed before the box appeared are dropped so that they do not fill the field.
    rt::CLEAR_TYPEAHEAD();
    if (!rt::READ(gets)) rt::variables().assign(args.name, empty_like(before));
    FECHAJAN(box.window);
    return read_variable(args.name);
}

std::string wait_for_letter(std::string_view letters) {
    const std::string valid = rt::UPPER(letters);
    for (;;) {
        const int k = rt::INKEY(-1);
        // Zero, negative codes (function keys) and codes above 255 are ignored; letters compare in
        // upper case and the upper-case letter is returned.
        if (k <= 0 || k > 255) continue;
        const char c = rt::upper_char(static_cast<char>(k));
        if (valid.find(c) != std::string::npos) return std::string(1, c);
    }
}

}  // namespace

// A date takes 8 columns and a logical 1; a number takes the given width, else the length of its
// STR text; any other type gets no field blanks.
int entry_width(const rt::Value& v, int numeric_width) {
    switch (v.type()) {
    case rt::Type::Character: return static_cast<int>(v.as_string().size());
    case rt::Type::Number:
        return numeric_width > 0 ? numeric_width : static_cast<int>(rt::STR(v.as_number()).size());
    case rt::Type::Date: return 8;
    case rt::Type::Logical: return 1;
    default: return 0;
    }
}

rt::Value empty_like(const rt::Value& v) {
    switch (v.type()) {
    case rt::Type::Number: return rt::Value(0);
    case rt::Type::Date: return rt::Value(rt::DATE());
    case rt::Type::Logical: return rt::Value(false);
    default: return rt::Value(std::string());
    }
}

rt::Value MENS() { return status_message({}, {}); }

rt::Value MENS(int type, std::string_view text, const MensArgs& args) {
    ensure_common_functions();
    // Example: type 12 gives frame 1 with behaviour 2 (wait for a letter); type 3 gives a plain
    // progress box.
    const int frame = type / 10, units = type % 10;
    if (units == 0) return status_message(text, args.col);

    std::string body(text);
    int lines = std::max(args.lines, 1);
    int width = 0;
    // A one-line message wider than the screen would run over the page's
    // frame and off its edge: it stands on as many rows as it needs, the
    // box as wide as its longest row.
    if (lines == 1 && units != 4 && body.size() > kWidestLine) {
        const std::vector<std::string> rows = wrapped(body, kWrappedLine);
        std::size_t longest = 0;
        for (const std::string& r : rows) longest = std::max(longest, r.size());
        body.clear();
        for (const std::string& r : rows) body += rt::PADR(r, static_cast<long>(longest));
        lines = static_cast<int>(rows.size());
        const int capacity = static_cast<int>(longest);
        width = frame == 0 ? capacity - 1 : frame == 7 ? capacity : capacity + 1;
    }
    // The text length is taken before the entry blanks are appended, so entry_field places the
    // field just after the text.
    const std::size_t text_len = body.size();
    if (units == 4) body += rt::SPACE(entry_width(read_variable(args.name), args.width));
    if (width == 0) {
        // Example: a 40-character body on 2 lines gives width 42/2+1 = 22 and pad 44-40 = 4; for
        // frames other than 7, 4 > 2 reduces it to 1 blank.
        width = static_cast<int>(body.size()) + 2;
        if (lines > 1) {
            width = width / lines + 1;
            int pad = lines * width - static_cast<int>(body.size());
            if (frame != 7 && pad > lines) pad -= lines + 1;
            if (pad > 0) body += rt::SPACE(pad);
        }
    }
    if (frame == 7) ++width;
    // The box's inside is written whole, so that nothing of the screen
    // under it shows beside the text.
    const auto inside = static_cast<std::size_t>(lines * line_capacity(frame, width));
    // Only frames 1 and 2 outside entry get the blanks; the other cases write just the body.
    if ((frame == 1 || frame == 2) && units != 4 && body.size() < inside) body += rt::SPACE(static_cast<long>(inside - body.size()));
    const MessageBox box{args.window, frame, args.row, window_start(args.col, width), width, lines};

    // The window is left open for the next progress call and nothing is answered.
    if (units == 3) {
        show_progress(box, body);
        return rt::Value(std::string());
    }
    define_and_open(box);
    ESCRJAN(box.window, body);
    if (units == 4) return entry_field(box, text_len, args);

    rt::CLEAR_TYPEAHEAD();
    std::string answer;
    if (units == 2) {
        answer = wait_for_letter(args.name);
    } else {
        // Behaviour 1 beeps; every other behaviour digit that reaches here waits for any key in
        // silence.
        if (units == 1) BEEP_ERRO(1);
        rt::INKEY(-1);
    }
    FECHAJAN(box.window);
    // The answer is the chosen letter for behaviour 2, and "" otherwise.
    return rt::Value(answer);
}

// Example: "ab" and "abc" give width 3, raised to 4 because the last line is that wide; the text
// becomes "ab  abc " and then "ab  abc" (7 characters). MENS type 12 then gives width 7+2 = 9,
// 9/2+1 = 5 and capacity 4, so the rows read "ab  " and "abc".
std::string lines_text(const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    // Every line as wide as the longest and the last one a character
    // shorter: the box's width then splits the text exactly at the lines.
    std::size_t width = 0;
    for (const std::string& line : lines) width = std::max(width, line.size());
    if (lines.back().size() == width) ++width;
    std::string body;
    for (const std::string& line : lines) body += rt::PADR(line, static_cast<long>(width));
    body.pop_back();
    return body;
}

std::string choose_from_lines(const std::vector<std::string>& lines, std::string_view keys, int row, const rt::Value& col) {
    // At least one line, so an empty list still opens a one-row box; type 12 is frame 1 with
    // behaviour 2.
    const int count = std::max(static_cast<int>(lines.size()), 1);
    return MENS(12, lines_text(lines), MensArgs{row, col, count, std::string(keys)}).as_string();
}

void AVISO(std::string_view text, int row, int col) {
    // COR_CLI_HE falls back to "N/W" through text().
    rt::at_say(row, col, text, rt::parse_colour(kCorCliHe.text("N/W")));
}

// Frequency and duration are ignored; each call is one beep from the backend.
void TONE(double /*frequency*/, double /*ticks*/) { rt::backend().beep(); }

// Each round plays two pairs of tones, so n rounds give 4n beeps.
void BEEP_ERRO(int n) {
    for (int round = 0; round < n; ++round)
        for (int pair = 0; pair < 2; ++pair) {
            TONE(300, 1);
            TONE(499, 1);
        }
}

// NDA() is the default validation text of MensArgs, so an entry field accepts any value unless
// another validation is given.
bool NDA() { return true; }

}  // namespace qv::common
