// Sending every declaration of a client folder to the tax program's folder
// through the menu's own walk, "Todos os CPFs da pasta atual" (menu 65): for
// each taxpayer of the register the walk's screen, the declaration loaded
// into the work copies, computed again whole, its XML file generated,
// copied into its CPF folder and entered into the program's declaration
// index. The screen is the headless one, so what the terminal itself costs
// (drawing through a terminal emulator) is not in these figures.
//
// The taxpayers: 5 income rows, 2 dependants, 20 assets held since last
// year, 10 payments, one real-estate gain and a rural activity in Brazil
// each, in a settled folder (every table indexed, nothing written in the
// last hour).
//
// Measured on the development machine (a virtual machine of 8 cores shared
// with other builds), the whole walk, wall time and the process's processor
// time, the bench and the menu run one after the other:
//
//                        load   bench (headless)              the menu in a terminal (tmux)
//   1,000 declarations   3-6    5.4 to 6.7 s (5.3 to 5.7 s)    5.8 to 6.0 s (5.3 to 5.5 s)
//                        11-19  9.3 to 11.5 s (6.4 to 7.3 s)   8.1 to 13.0 s (6.3 to 7.6 s)
//   2,000 declarations   3      10.8 s (10.4 s)                10.4 s (9.8 s)
//                        6-19   16.5 to 27.0 s (12.2 to 17.2 s) 17.5 to 24.1 s (13.2 to 14.0 s)
//
// 10,000 declarations, three runs each taken in turn with the code before
// the index was written in batches (load 2 to 8; medians):
//
//                        before                           now
//   wall (processor)     79.5 s, 7.9 ms each (64.2 s)     44.6 s, 4.5 ms each (42.2 s)
//   every run            75.7 to 86.9 s (60.9 to 68.0 s)  44.3 to 59.6 s (42.1 to 50.5 s)
//
// The folder is made by a child process, so that the walk runs in memory
// as fresh as the program's at the menu. Made in the walk's own process,
// the folder had left the allocator holding big blocks, and the bench did
// not show what the menu then paid: for each declaration, new pages for
// the index read and rewritten and for the declaration's copy (the menu
// took 10.2 s for 1,000 and 23.5 s for 2,000 at a load of 3 to 4). These
// buffers are now kept from one declaration to the next.
//
// Each declaration is computed again whole before its file is written (the
// summary, the statements, each gain, both rural activities): about a
// tenth of the time. The menu draws each taxpayer's screen once; drawing
// every step through the terminal had cost it twice the rest.
//
// Loading: the walk keeps the work copies open and refills each one in
// place for the next taxpayer (its records replaced, its index rebuilt in
// the same file) instead of removing, creating and indexing 19 files per
// declaration; a table opened for a few records is read without mapping it
// (unmapping cost more than the reads); an index unchanged since this
// process last found it in step with its table is not counted again. What
// remains is opening each of the 19 client tables exclusively per
// declaration, which keeps a load from reading another terminal's save half
// done.
//
// The transfer: the declaration's copy and the index are written aside and
// renamed without being forced to disk; the walk writes the index items a
// hundred at a time (reading and writing an index of thousands of items for
// each declaration had made the walk grow with the square of the folder, and
// every rewrite left a file for the file system to free), the index is
// rewritten in one pass, reference lists and the saved rural tables are kept in
// memory while their files are unchanged, and figures are formatted once.
//
//   bench_transfer [folder [taxpayers]]   (default: a new temporary folder,
//   removed after, and 1,000 taxpayers)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench_folder.hpp"
#include "runtime/core/varstore.hpp"
#include "runtime/screen/backend.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/table/table.hpp"
#include "shell/main_menu.hpp"
#include "shell/routine_registry.hpp"
#include "shell/startup_steps.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace fs = std::filesystem;
namespace tb = qv::rt::table;
using qv::rt::Value;

using qv::bench::cpf_of;
using qv::bench::replicate;

namespace {

// Processor time of this process so far (user and system), in seconds: on
// a machine shared with other work the wall time alone says little.
double processor_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void write_template(const std::string& cpf) {
    auto add = [&](int table, int count, auto fill) { qv::bench::add_rows(cpf, table, count, fill); };
    add(9, 1, [](tb::Table& t, int) {
        t.put("NOMECONTR", Value("Contribuinte de teste"));
        t.put("TEMRURAL", Value("S"));
        t.put("ATV_BRASIL", Value("S"));   // the activity the declaration stands on
        t.put("UF", Value("SP"));
    });
    add(1, 1, [](tb::Table& t, int) { t.put("I3_01", Value(45000.0)); });
    add(2, 5, [](tb::Table& t, int i) {
        t.put("I1_1", Value("J"));
        t.put("I1_2", Value("Fonte pagadora " + std::to_string(i)));
        t.put("I1_3", Value("1122233300018" + std::to_string(i)));
        t.put("I1_4", Value(1000.0 * i));
    });
    add(3, 2, [](tb::Table& t, int i) { t.put("NOMEDEPEN", Value("Dependente " + std::to_string(i))); });
    add(4, 20, [](tb::Table& t, int i) {
        t.put("I7_0", Value(i * 10));
        t.put("I7_2", Value("Bem numero " + std::to_string(i) + " descrito por extenso"));
        t.put("I7_3", Value(5000.0 * i));
        t.put("I7_4", Value(5000.0 * i));
    });
    add(6, 10, [](tb::Table& t, int i) {
        t.put("I6_1", Value("Pagamento " + std::to_string(i)));
        t.put("I6_3", Value(10));
        t.put("I6_4", Value(150.0 * i));
    });
    add(7, 1, [](tb::Table& t, int) {
        t.put("BEM_NRO", Value(1));
        t.put("TIPO_BEM", Value(1));
        t.put("ESPC_BEM", Value("Apartamento"));
        t.put("VAL_ALI", Value(300000.0));
        t.put("CUS_ATUAL", Value(200000.0));
        t.put("VEN_PRAZO", Value("N"));
        t.put("VENDAANT", Value("N"));
    });
    add(15, 1, [](tb::Table& t, int) {
        t.put("ATV_BRASIL", Value("S"));
        t.put("I4R_01", Value(12000.0));
    });
    add(16, 1, [](tb::Table& t, int) {
        t.put("ATV_BRASIL", Value("S"));
        t.put("I2R_01", Value("Sitio Boa Vista"));
        t.put("I2R_02", Value(12.5));
    });
}

// The client folder of `taxpayers` copies of the template, indexed and
// settled.
void make_folder(const std::string& root, int taxpayers) {
    qv::bench::set_up_variables(root, 65);
    write_template(cpf_of(0));
    qv::tables::ws().close_all();
    for (int table = 1; table <= 20; ++table) replicate(root + "/client/", table, taxpayers);
    for (const auto& e : fs::directory_iterator(root + "/client"))
        if (e.path().extension() == ".cdx") fs::remove(e.path());
    qv::bench::settle_client_folder(root + "/client/");
    qv::tables::ws().close_all();
}

// Runs `make` in a child process. The walk is then measured in a process
// that, like the program started at the menu, has never held the large
// buffers of making the folder: once such buffers have been given back,
// the allocator keeps far bigger blocks to itself, and a walk after them
// no longer shows what fresh memory costs the program.
template <class Make>
bool made_in_a_child(Make make) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        make();
        std::_Exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    qv::rt::use_headless();
    qv::rt::set_backend(std::make_unique<qv::rt::HeadlessBackend>());
    qv::shell::register_system_routines();
    const bool own_dir = argc < 2;
    std::string base;
    if (own_dir) {
        std::string tmpl = (fs::temp_directory_path() / "bench_transfer.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return 1;
        base = tmpl;
    } else {
        base = argv[1];
    }
    const int taxpayers = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string root = base + "/f" + std::to_string(taxpayers);
    fs::remove_all(root);
    for (const char* sub : {"/prog", "/client", "/work", "/irpf"}) fs::create_directories(root + sub);
    if (!made_in_a_child([&] { make_folder(root, taxpayers); })) return 1;

    // The program's variables as its start-up leaves them, this terminal's
    // folders, and the register open as the main menu keeps it.
    qv::shell::startup::create_program_variables();
    qv::bench::set_up_variables(root, 65, true);
    qv::tables::ABERTURA(9);
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = processor_seconds();
    qv::shell::MENUSELECT(65);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = processor_seconds() - cpu0;
    std::ifstream index(root + "/irpf/iddeclaracoes.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(index)), {});
    int sent = 0;
    for (std::size_t at = 0; (at = text.find("<item ", at)) != std::string::npos; ++at) ++sent;
    std::printf("%d of %d declarations transferred by the menu's walk in %.2f s (%.1f ms each), %.2f s of processor\n",
                sent, taxpayers, seconds, seconds * 1000 / taxpayers, cpu);
    qv::tables::ws().close_all();
    if (own_dir) fs::remove_all(base);
    return sent == taxpayers ? 0 : 1;
}
