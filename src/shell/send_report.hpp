#pragma once
// The report of a walk that sends a folder's declarations to the tax
// program: what was sent, what was not, and every notice of the walk, as a
// print file in the terminal's work folder.
#include <string>
#include <vector>

namespace qv::shell {

struct SendTally {
    long walked = 0;   // taxpayers the walk took up
    long sent = 0;     // of them, placed in the tax program's folder
};

// The report's lines (CP850): heading, folder, counts, then each notice
// wrapped at 78 columns; `when` is the date and time of the heading.
std::vector<std::string> send_report_lines(const std::vector<std::string>& notices, const SendTally& tally,
                                           const std::string& folder, const std::string& when);

// The report written whole as a print file (CR LF line ends, a form feed
// every 60 lines) to <work folder>Envio<terminal>.TXT; its name, or empty
// when it could not be written.
std::string write_send_report(const std::vector<std::string>& notices, const SendTally& tally);

// The end of the walk on the screen: the notices box after box (Esc ends
// them), then the counts and where the report is; nothing when the walk
// took up nobody.
void show_send_outcome(const std::vector<std::string>& notices, const SendTally& tally);

}  // namespace qv::shell
