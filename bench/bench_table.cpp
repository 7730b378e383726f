// Speed of the table engine on a shared table of 100,000 records with two
// index tags: appends with index upkeep, random seeks, a full reindex, a
// filtered scan through the expression evaluator and a plain scan. The
// indexes are built and rebuilt with the table in exclusive use, the rest
// runs shared. Also shown: the index pages left by the appends, the peak
// resident memory and the peak memory the process allocated for itself
// (resident pages not backed by a file, sampled while it runs, less what
// the bench's own data took before the table was opened).
//
// Measured on the development machine (a virtual machine of 8 cores shared
// with other work, whose speed swings by half from one minute to the next),
// medians of 12 runs alternating four builds of this bench, in ms: this
// code; the code before seeks and reads were trimmed; before decoded index
// pages had memory of their own; before appends were reworked:
//
//                      now   (untrimmed)  (heap pages)  (before the appends)
//   append + indexes    591      595          611             1,826
//   random seeks       61.2     79.0         70.6              74.4
//   reindex            35.6     29.8         34.3              39.2
//   filtered scan       8.6     10.2          8.9              15.3
//   plain scan          1.8      2.5          2.2               2.3
//   allocated, MB      20.7     20.7         18.5              19.1
//
// Another set, twenty minutes later and slower throughout, kept the order:
// append 611 / 666 / 658 / 2,125, seeks 78 / 80 / 84 / 84. In a quiet hour
// this code gave append 475-509, seeks 54-57, reindex 21-31 (of which 12-14
// processor time of this thread: the rest waits for the threads building
// the keys), filtered scan 8.6-9.1, plain scan 2.3. The filtered scan is the
// first pass of a table just opened again: its mapping, kept from the seeks
// of the earlier opening, has every page touched already; a new mapping
// paid a fault, and on this machine an exit to the host, for each of its
// 2,250 pages (about 8 ms). Allocated memory grew by 2 MB when index pages
// moved to chunks of their own (2 MiB each, backed by large pages).
//
// Instructions (callgrind): 1,960 per seek, from 2,490 before the trimming;
// 13,500 per append with its fields, from 27,300 before the appends were
// reworked. Each append makes two system calls (the previous record's
// release and the write that makes the file longer); the new record's lock
// is taken with those after it, 64 at a time: 111,000 lock calls for the
// 100,000 appends instead of 210,000.
//
//   bench_table [folder]     (default: a new temporary folder, removed after)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/expr.hpp"
#include "runtime/table/workspace.hpp"

using namespace qv::rt;
using namespace qv::rt::table;

namespace {

constexpr int kRecords = 100000;

// Wall and processor time of one step of this thread (the sampler's own
// time is left out of the second).
double thread_cpu_seconds() {
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Step {
    std::chrono::steady_clock::time_point wall0 = std::chrono::steady_clock::now();
    double cpu0 = thread_cpu_seconds();
    double wall_ms = 0, cpu_ms = 0;
    void stop() {
        wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        cpu_ms = (thread_cpu_seconds() - cpu0) * 1000;
    }
};

std::string random_cpf(std::mt19937& rng) {
    std::string s(11, '0');
    for (char& c : s) c = static_cast<char>('0' + rng() % 10);
    return s;
}

std::string random_name(std::mt19937& rng) {
    static const char* first[] = {"Maria", "José", "Ana", "João", "Antônio", "Francisca", "Carlos", "Paulo",
                                  "Lúcia", "Pedro"};
    static const char* last[] = {"Silva", "Santos", "Oliveira", "Souza", "Lima", "Pereira", "Ferreira",
                                 "Costa", "Rodrigues", "Almeida"};
    return std::string(first[rng() % 10]) + " " + last[rng() % 10] + " " + last[rng() % 10] + " " +
           std::to_string(rng() % 100000);
}

// Resident pages not backed by a file, in KiB.
long anonymous_kib() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0, shared = 0;
    const int got = std::fscanf(f, "%ld %ld %ld", &size, &resident, &shared);
    std::fclose(f);
    if (got != 3) return 0;
    return (resident - shared) * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Samples anonymous_kib() every millisecond and keeps the highest.
class PeakSampler {
public:
    PeakSampler() : thread_([this] {
        while (!stop_) {
            const long now = anonymous_kib();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~PeakSampler() { stop(); }
    long stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    std::thread thread_;
};

long index_pages(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<long>(size / 512);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const bool own_dir = argc < 2;
    std::string folder;
    if (own_dir) {
        std::string tmpl = (fs::temp_directory_path() / "bench_table.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return 1;
        folder = tmpl;
    } else {
        folder = argv[1];
        fs::create_directories(folder);
    }
    const std::string path = folder + "/BENCH.DBF";
    fs::remove(path);
    fs::remove(folder + "/BENCH.cdx");

    Workspace& ws = workspace();
    create_table(path, {{"CPF", 'C', 11, 0}, {"NOME", 'C', 60, 0}, {"VAL", 'N', 12, 2}, {"DT", 'D', 8, 0}});
    OpenOptions exclusive;
    exclusive.exclusive = true;

    std::mt19937 rng(2012);
    std::vector<std::string> cpfs;
    cpfs.reserve(kRecords);
    std::vector<std::string> names;
    names.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        cpfs.push_back(random_cpf(rng));
        names.push_back(random_name(rng));
    }
    const long base_kib = anonymous_kib();
    PeakSampler sampler;
    {
        Table& x = ws.use(path, exclusive);
        x.index_on("CPF", "CPF");
        x.index_on("UPPER(NOME)", "NOME");
        ws.close();
    }
    Table* shared = &ws.use(path, {});
    Table& t = *shared;

    Step append;
    for (int i = 0; i < kRecords; ++i) {
        if (!t.append_blank()) { std::fprintf(stderr, "append failed\n"); return 1; }
        t.put(0, Value(cpfs[static_cast<std::size_t>(i)]));
        t.put(1, Value(names[static_cast<std::size_t>(i)]));
        t.put(2, Value(static_cast<double>(rng() % 10000000) / 100.0));
        t.put(3, Value(Date::from_ymd(1950 + static_cast<int>(rng() % 60), 1 + static_cast<int>(rng() % 12),
                                      1 + static_cast<int>(rng() % 28))));
    }
    t.unlock();
    append.stop();
    const long pages_after_append = index_pages(folder + "/BENCH.cdx");

    t.set_order("CPF");
    std::uniform_int_distribution<int> pick(0, kRecords - 1);
    int found = 0;
    Step seeks;
    for (int i = 0; i < kRecords; ++i)
        if (t.seek(Value(cpfs[static_cast<std::size_t>(pick(rng))]))) ++found;
    seeks.stop();

    ws.close();
    Table& x = ws.use(path, exclusive);
    Step reindex;
    x.reindex();
    reindex.stop();
    ws.close();

    Table& u = ws.use(path, {});   // natural order
    u.set_filter(Expr::compile("VAL > 50000 .AND. \"3\" $ CPF"));
    int matched = 0;
    Step filtered;
    for (u.go_top(); !u.eof(); u.skip()) ++matched;
    filtered.stop();
    u.clear_filter();

    int seen = 0;
    Step scan;
    for (u.go_top(); !u.eof(); u.skip()) ++seen;
    scan.stop();
    ws.close_all();
    const long peak_kib = sampler.stop();
    rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);

    std::printf("records           %d (shared; tags CPF and UPPER(NOME) built exclusive)\n", kRecords);
    auto line = [](const char* what, const Step& s, const char* aim, const std::string& more = {}) {
        std::printf("%-17s %8.1f ms  (processor %8.1f ms; aim < %s ms%s)\n", what, s.wall_ms, s.cpu_ms, aim,
                    more.c_str());
    };
    line("append + indexes", append, "800");
    line("random seeks", seeks, "65", ", " + std::to_string(found) + " found");
    line("reindex", reindex, "37");
    line("filtered scan", filtered, "10", ", " + std::to_string(matched) + " match");
    line("plain scan", scan, "2.7", ", " + std::to_string(seen) + " records");
    std::printf("index pages       %8ld     after the appends\n", pages_after_append);
    std::printf("peak resident     %8.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024);
    std::printf("allocated         %8.1f MB  (peak, less the bench's own data; at most 23 MB)\n",
                static_cast<double>(peak_kib - base_kib) / 1024);

    if (own_dir) fs::remove_all(folder);
    return found == kRecords && seen == kRecords ? 0 : 1;
}
