/*
 * Builds, writes and shows the outcome of a walk that sends declarations. `send_report_lines`
 * assembles the heading, folder, counts and wrapped notices. `write_send_report` joins those lines
 * into a print file in the work folder and returns its name, or empty on failure.
 * `show_send_outcome` writes that file first, then shows the notices, then a box with the counts
 * and either the file's name or a line saying it could not be written.
 */
#include "shell/send_report.hpp"

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/paths.hpp"
#include "common/report_box.hpp"
#include "runtime/core/clock.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/date.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "tables/state.hpp"
#include "transfer/shared_file.hpp"

namespace qv::shell {

using rt::operator""_cp;

namespace {

constexpr std::size_t kWidth = 78;
constexpr std::size_t kPageLines = 60;

// Formats the count through the picture and trims the padding the picture leaves around it.
std::string count(long n) { return rt::ALLTRIM(rt::TRANSFORM(rt::Value(static_cast<double>(n)), "@E 9,999,999")); }

std::string report_name() {
    const common::Global work("LOCTRAB");
    // The name is the trimmed work folder, then "Envio", the trimmed NUSU value and ".TXT".
    return tables::in_folder(rt::ALLTRIM(work.text()), "Envio" + rt::ALLTRIM(common::Global("NUSU").text()) + ".TXT");
}

std::string counts_line(const SendTally& t) {
    // Not sent is derived, not counted: walked 10 and sent 7 gives "não enviadas: 3".
    return "Declarações enviadas: "_cp + count(t.sent) + "   não enviadas: "_cp + count(t.walked - t.sent);
}

}  // namespace

std::vector<std::string> send_report_lines(const std::vector<std::string>& notices, const SendTally& tally,
                                           const std::string& folder, const std::string& when) {
    std::vector<std::string> lines{"Avisos do envio das declarações - "_cp + when, "Pasta: " + folder,
                                   counts_line(tally), ""};
    // After the blank separator line, an empty notice list still gets one line, so the report
    // never ends at the counts.
    if (notices.empty()) lines.push_back("Nenhum aviso.");
    for (const std::string& notice : notices)
        for (std::string& line : common::wrap_text(notice, kWidth)) lines.push_back(std::move(line));
    return lines;
}

std::string write_send_report(const std::vector<std::string>& notices, const SendTally& tally) {
    const std::string when = rt::DTOC(rt::DATE()) + " " + rt::TIME().substr(0, 5);
    const auto lines = send_report_lines(notices, tally, tables::client_folder(), when);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % kPageLines == 0) text += '\f';
        text += lines[i] + "\r\n";
    }
    const std::string name = report_name();
    // replace_file returning anything but 0 gives an empty name, which show_send_outcome reads as
    // a failed write.
    return transfer::replace_file(common::fs_path(name).string(), text, transfer::Sync::Cached) == 0 ? name : std::string();
}

void show_send_outcome(const std::vector<std::string>& notices, const SendTally& tally) {
    // A walk that took up nobody (nothing marked) has nothing to say.
    if (tally.walked == 0 && notices.empty()) return;
    // The file is written before the notices are shown, so its name is known for the closing box.
    const std::string report = write_send_report(notices, tally);
    common::show_report("Avisos do envio das declarações:"_cp, notices);
    std::vector<std::string> box{counts_line(tally)};
    if (report.empty()) {
        box.push_back("O relatório dos avisos não pôde ser gravado."_cp);
    } else {
        box.push_back("Relatório para imprimir, com todos os avisos:"_cp);
        box.push_back(report);
    }
    common::AVISOSN(box, 0);
}

}  // namespace qv::shell
