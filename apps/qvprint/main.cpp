// qvprint: prints a text file of the system on a printer of this computer,
// the default one or the one named with -d; with "pre" the text is shown to
// be read first, with "sel" the printer is chosen among the spooler's.
// main() only reads the command line and tells what went wrong; the text is
// prepared by the runtime.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/os/print_device.hpp"
#include "runtime/os/process.hpp"
#include "runtime/os/text_print.hpp"

namespace {

namespace os = qv::rt::os;

int fail(int code, const std::string& text) {
    std::fprintf(stderr, "qvprint: %s\n", text.c_str());
    return code;
}

// The prepared text in a file of its own, removed when the job is handed over.
class TextFile {
public:
    explicit TextFile(const std::string& text) {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "qvprint-XXXXXX.txt").string();
        const int fd = ::mkstemps(tmpl.data(), 4);
        if (fd < 0) return;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (written) path_ = tmpl;
        else std::filesystem::remove(tmpl, ec);
    }
    ~TextFile() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The rows of the terminal the text is shown on.
int terminal_rows() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 2) return size.ws_row;
    return 24;
}

// What went wrong is read before the terminal goes back to the program
// that started this one.
int fail_seen(int code, const std::string& text, bool asked) {
    fail(code, text);
    if (asked) {
        std::cout << "Tecle Enter para voltar. " << std::flush;
        std::string line;
        std::getline(std::cin, line);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto job = os::parse_text_job(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!job) return fail(2, error + "\nuso: qvprint ARQUIVO [80|132] [pre|sel|pre/sel] [-d IMPRESSORA]");
    std::ifstream in(job->file, std::ios::binary);
    if (!in) return fail(2, "arquivo " + job->file + " não encontrado");
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string text = os::printable_text(bytes);
    if (text.find_first_not_of(" \n\f\t") == std::string::npos) return fail(2, "nada para imprimir em " + job->file);
    const bool asked = job->preview || job->choose;
    if (job->preview && !os::preview_text(text, terminal_rows(), std::cin, std::cout)) return 0;
    if (job->choose) {
        const std::string suggested = job->queue.empty() ? os::default_printer() : job->queue;
        const std::vector<std::string> queues = os::spooler_queues();
        if (queues.empty()) return fail_seen(1, "nenhuma impressora instalada no sistema de impressão", true);
        const auto queue = os::choose_queue(queues, suggested, std::cin, std::cout);
        if (!queue) return 0;
        job->queue = *queue;
    }
    const TextFile prepared(text);
    if (prepared.path().empty()) return fail_seen(1, "não foi possível preparar o texto para a impressão", asked);
    const int columns = std::max(job->columns, os::widest_line(text));
    const std::string title = std::filesystem::path(job->file).filename().string();
    const auto sent = os::run_capture(os::lp_command(*job, prepared.path(), columns, title), true);
    const std::string printer = job->queue.empty() ? std::string("padrão") : job->queue;
    if (!sent) return fail_seen(1, "o comando lp não foi encontrado: instale o sistema de impressão", asked);
    if (sent->status != 0) {
        std::string why = sent->output;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return fail_seen(1, "a impressora " + printer + " não aceitou a impressão" + (why.empty() ? "" : ":\n" + why),
                         asked);
    }
    return 0;
}
