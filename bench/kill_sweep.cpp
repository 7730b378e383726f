// The deep version of the kill sweep: the clerk's registration and first
// save killed at every system call in turn, on a folder of more taxpayers.
//
//   kill_sweep [taxpayers] [--writes] [--stride N] [--parts N] [--at N] [--verbose]
//   kill_sweep --check FOLDER
//
// --writes kills only at the calls that change what is on the disk (the
// version the tests run); --parts runs that many parts of the sweep side
// by side (4 unless told); --check reads every order of every table of a
// program folder (its parent holding prog/) against its records, as the
// sweep does after each kill.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kill_sweep.hpp"

int main(int argc, char** argv) {
    namespace sweep = qv::bench::sweep;
    if (argc == 3 && std::string(argv[1]) == "--check") {
        const sweep::Folder folder{argv[2]};
        int faults = 0;
        for (const std::string& f : sweep::in_child([&](std::FILE* out) {
                 sweep::run_program(folder, std::getenv("QV_DATA") ? std::getenv("QV_DATA") : QV_SOURCE_DIR "/data",
                                    sweep::kLeave);
                 std::fprintf(out, "%ld tables checked\n", sweep::check_tables(folder, out));
             })) {
            std::printf("%s\n", f.c_str());
            faults += f.find("tables checked") == std::string::npos;
        }
        return faults == 0 ? 0 : 1;
    }
    sweep::Options o;
    o.every_call = true;
    o.taxpayers = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--writes") o.every_call = false;
        else if (a == "--stride" && i + 1 < argc) o.stride = std::atol(argv[++i]);
        else if (a == "--parts" && i + 1 < argc) o.parts = std::atoi(argv[++i]);
        else if (a == "--at" && i + 1 < argc) o.first = o.last = std::atol(argv[++i]);
        else if (a == "--verbose") o.note = [](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); };
        else o.taxpayers = std::atoi(a.c_str());
    }
    const char* data = std::getenv("QV_DATA");
    o.data = data ? data : QV_SOURCE_DIR "/data";
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvsweep.XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    o.dir = tmpl;
    const sweep::Report r = sweep::run(o);
    for (const std::string& f : r.faults) std::printf("%s\n", f.c_str());
    std::printf("%ld kill points, %ld kills, %ld tables checked, %zu faults\n", r.points, r.kills, r.tables_checked,
                r.faults.size());
    std::error_code ec;
    if (r.faults.empty()) std::filesystem::remove_all(tmpl, ec);
    else std::printf("files kept in %s\n", tmpl.c_str());
    return r.faults.empty() ? 0 : 1;
}
