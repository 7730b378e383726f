/*
 * Breaks report entries into width-limited lines and shows them in boxes. wrap_text cuts one entry
 * at blanks; report_boxes joins all entries' lines and slices them into boxes that each start with
 * the title, and every box but the last ends with a continuation line. show_report passes the
 * boxes in order to AVISOSN and stops when Esc closes one.
 */
#include "common/report_box.hpp"

#include "common/avisosn.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"

namespace qv::common {

std::vector<std::string> wrap_text(std::string_view text, std::size_t width, std::string_view indent) {
    std::vector<std::string> lines;
    std::string rest = rt::ALLTRIM(text);
    std::string lead;
    while (!rest.empty()) {
        // The room shrinks by the indent; it is never below 1, so each pass consumes text.
        const std::size_t room = width > lead.size() ? width - lead.size() : 1;
        if (rest.size() <= room) {
            lines.push_back(lead + rest);
            break;
        }
        // The last blank that lets the line fit; a word longer than the
        // line is cut where the line ends.
        std::size_t cut = rest.rfind(' ', room);
        if (cut == std::string::npos || cut == 0) cut = room;
        lines.push_back(lead + rt::RTRIM(rest.substr(0, cut)));
        rest = rt::LTRIM(rest.substr(cut));
        lead = std::string(indent);
    }
    return lines;
}

std::vector<std::vector<std::string>> report_boxes(const std::string& title, const std::vector<std::string>& entries,
                                                   std::size_t width, std::size_t lines_per_box) {
    std::vector<std::string> lines;
    for (const std::string& entry : entries)
        for (std::string& line : wrap_text(entry, width)) lines.push_back(std::move(line));
    std::vector<std::vector<std::string>> boxes;
    if (lines.empty()) return boxes;
    // At least 2 lines per box, so a box followed by another still carries one entry line besides
    // its continuation line.
    const std::size_t per_box = lines_per_box > 1 ? lines_per_box : 2;
    for (std::size_t at = 0; at < lines.size();) {
        std::vector<std::string> box{title};
        const bool last = lines.size() - at <= per_box;
        // Example: 30 lines at 14 per box give 13, 13 and 4 lines, the first two boxes each
        // keeping a row for the continuation line.
        const std::size_t take = last ? lines.size() - at : per_box - 1;
        box.insert(box.end(), lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + take));
        if (!last) box.push_back("(continua; Esc encerra)");
        boxes.push_back(std::move(box));
        at += take;
    }
    return boxes;
}

void show_report(const std::string& title, const std::vector<std::string>& entries) {
    // Laid as text: an entry's continuation reads on under its start.
    for (const auto& box : report_boxes(title, entries)) {
        AVISOSN(box, 0, rt::AlertLines::Left);
        if (rt::LASTKEY() == rt::key::ESC) break;
    }
}

}  // namespace qv::common
