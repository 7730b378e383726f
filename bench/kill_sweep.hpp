#pragma once
// A clerk registers a taxpayer, types the name on the identification page,
// leaves the page and saves; the program is killed at one system call of
// that run after another, each time on a copy of the same folder. After
// each kill the program is started again as the clerk would start it, every
// order of every table is read against the records, the taxpayer's data is
// looked at (never a blank row, never a blank name once typed) and F4 must
// bring back the name typed whenever the page had been left and the save
// had not ended.
//
// The run is the real program (MAIN) on the headless screen with the
// clerk's keys, traced with ptrace: a key handed to the program is a write
// of one byte to a descriptor of its own, which the tracer takes as a mark
// of how far the run had come, not as a kill point.
#include <fcntl.h>
#include <signal.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "declaration/loop/declara_variables.hpp"
#include "declaration/loop/declaration_load.hpp"
#include "declaration/loop/declaration_save.hpp"
#include "declaration/loop/tax_constants.hpp"
#include "runtime/core/expr.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "runtime/screen/backend.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/table.hpp"
#include "runtime/table/workspace.hpp"
#include "shell/main_program.hpp"
#include "tables/catalogue.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::bench::sweep {

namespace fs = std::filesystem;
namespace tb = rt::table;

struct Options {
    std::string dir;             // an empty folder of its own
    std::string data;            // the shipped reference lists
    bool every_call = false;     // every system call; else those that change what is on the disk
    int taxpayers = 2;           // already in the folder
    long stride = 1;             // every n-th kill point
    long first = 1, last = 0;    // the kill points swept (last 0: to the end)
    int parts = 4;               // parts of the sweep run side by side
    std::function<void(const std::string&)> note;   // a line per round, when wanted
};

struct Report {
    bool traced = true;          // false: this system lets no process trace another
    long points = 0;             // kill points of one whole run
    long kills = 0;
    long tables_checked = 0;     // tables whose orders were read, over all rounds
    std::vector<std::string> faults;
};

inline const std::string kNewCpf = "11144477735";
inline const std::string kName = "MARIA DA SILVA";

// ---------------------------------------------------------------- tracing

inline constexpr int kMarkFd = 213;   // a key handed to the program

// The calls that change what is on the disk: writes, renames, links,
// removals, truncations and files created (the locks and syncs change
// nothing a kill could leave otherwise).
inline const std::vector<long>& changing_calls() {
    static const std::vector<long> calls{
        SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2, SYS_renameat, SYS_renameat2,
        SYS_linkat, SYS_unlinkat, SYS_ftruncate, SYS_truncate, SYS_mkdirat,
#ifdef SYS_rename
        SYS_rename, SYS_link, SYS_unlink, SYS_mkdir, SYS_creat,
#endif
    };
    return calls;
}

// In the child: from here on every call of the list, and every opening
// that creates or empties a file (or every call), stops for the tracer,
// which must be attached already.
inline bool stop_for_tracer(bool every_call) {
    std::vector<sock_filter> f{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    if (every_call) {
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    } else {
        for (const long nr : changing_calls()) {
            f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
            f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
        }
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3));
        f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t)));
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT | O_TRUNC, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

struct Traced {
    bool attached = false;
    bool killed = false;
    long counted = 0;            // kill points passed since the first key
    std::vector<long> marks;     // kill points passed when each key was handed out
};

// Traces the child `pid` (every thread), lets it go by writing to `go`, and
// kills it at its `kill_at`-th kill point after the first key (0: never),
// unless the key `last_mark` was handed out before.
inline Traced trace(pid_t pid, int go, long kill_at, std::size_t last_mark) {
    Traced t;
    int st = 0;
    if (::ptrace(PTRACE_SEIZE, pid, 0, PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL) != 0) {
        ::kill(pid, SIGKILL);
        return t;
    }
    t.attached = true;
    if (::write(go, "g", 1) != 1) ::kill(pid, SIGKILL);
    for (;;) {
        const pid_t tid = ::waitpid(-1, &st, __WALL);
        if (tid < 0) break;
        if (!WIFSTOPPED(st)) {
            if (tid == pid) break;
            continue;
        }
        int signal = 0;
        if ((st >> 8) == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            __ptrace_syscall_info info{};
            ::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info);
            const auto nr = static_cast<long>(info.seccomp.nr);
            if (nr == SYS_write && info.seccomp.args[0] == kMarkFd) {
                t.marks.push_back(t.counted);
                if (t.marks.size() > last_mark) kill_at = 0;   // past the window
            } else if (!t.marks.empty() && ++t.counted == kill_at) {
                ::kill(pid, SIGKILL);
                t.killed = true;
            }
        } else if ((st >> 16) == 0 && WSTOPSIG(st) != SIGSTOP) {
            signal = WSTOPSIG(st);   // a signal for the program; event stops are let go
        }
        ::ptrace(PTRACE_CONT, tid, 0, signal);
    }
    return t;
}

// ------------------------------------------------------------ the program

// The headless screen with the clerk's keys; each key handed out is marked.
class ClerkKeys : public rt::HeadlessBackend {
public:
    explicit ClerkKeys(bool marked) : marked_(marked) {}
    int read_key(int timeout_ms) override {
        const std::size_t before = pending();
        const int k = HeadlessBackend::read_key(timeout_ms);
        if (marked_ && pending() < before && ::write(kMarkFd, "k", 1) != 1) ::_exit(9);
        return k;
    }

private:
    bool marked_;
};

struct Folder {
    std::string root;            // holds prog/ and home/
    std::string prog() const { return root + "/prog/"; }
};

// The program run in this process, on `folder`, with `keys`; its exit code.
inline int run_program(const Folder& folder, const std::string& data, const std::vector<int>& keys,
                       bool marked = false) {
    ::setenv("DQV2012", folder.prog().c_str(), 1);
    ::setenv("TERMINAL", "01", 1);
    ::setenv("QV_DATA", data.c_str(), 1);
    ::setenv("HOME", (folder.root + "/home").c_str(), 1);
    rt::variables().clear();
    tables::ws().close_all();
    auto b = std::make_unique<ClerkKeys>(marked);
    for (const int k : keys) b->feed(k);
    rt::set_backend(std::move(b));
    return shell::MAIN(std::nullopt);
}

inline const std::vector<int> kLeave{rt::key::LEFT, rt::key::ENTER, rt::key::ENTER};

// The clerk's keys: the declaration, the new CPF registered, the name typed
// on the identification page, the page left, "Sai" (which saves), the
// prompt left and the program left. `page_left` and `saved` are the keys
// handed out once the page was left and once the save had ended.
struct Script {
    std::vector<int> keys;
    std::size_t page_left = 0, saved = 0;
};

inline Script registration() {
    Script s;
    auto& k = s.keys;
    k.push_back(rt::key::ENTER);
    for (const char c : kNewCpf) k.push_back(c);
    k.push_back(rt::key::ENTER);   // Inclui? Sim
    k.push_back(rt::key::ENTER);   // Identificação
    k.push_back('N');              // no rural activity
    for (const char c : kName) k.push_back(c);
    k.push_back(rt::key::ENTER);
    k.push_back(rt::key::ESC);
    s.page_left = k.size();
    k.push_back(rt::key::alt_letter('t'));
    s.saved = k.size();
    k.push_back(rt::key::ESC);
    k.insert(k.end(), kLeave.begin(), kLeave.end());
    return s;
}

// A child process at work and the descriptor it writes its lines to.
struct Child {
    pid_t pid = -1;
    int fd = -1;
};

// Starts `work` in a child process.
inline Child start_child(const std::function<void(std::FILE*)>& work) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::FILE* f = ::fdopen(out[1], "w");
        try {
            work(f);
        } catch (const std::exception& e) {
            std::fprintf(f, "%s\n", e.what());
        }
        std::fflush(f);
        ::_exit(0);
    }
    ::close(out[1]);
    return {pid, out[0]};
}

// What the child wrote, as lines, once it ended.
inline std::vector<std::string> lines_of(const Child& child) {
    if (child.pid < 0) return {"no child process"};
    std::vector<std::string> lines;
    std::string line;
    char buf[4096];
    for (ssize_t n; (n = ::read(child.fd, buf, sizeof buf)) > 0;)
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') line += buf[i];
            else lines.push_back(std::exchange(line, {}));
        }
    ::close(child.fd);
    int st = 0;
    ::waitpid(child.pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) lines.push_back("the checking process died");
    return lines;
}

// Runs `work` in a child process; what it writes to its descriptor comes
// back as lines.
inline std::vector<std::string> in_child(const std::function<void(std::FILE*)>& work) {
    return lines_of(start_child(work));
}

// ------------------------------------------------------------ the checks

// The rows of the screen that hold something, for a fault's report.
inline std::string screen_text() {
    std::string s;
    if (auto* h = dynamic_cast<rt::HeadlessBackend*>(&rt::backend()))
        for (int r = 0; r < 25; ++r)
            if (const std::string row = rt::TRIM(h->text(r)); !row.empty()) s += " / " + row;
    return s;
}

// Every visible record once in each order, and its key found by a seek.
inline void check_orders(tb::Table& t, const std::string& name, std::FILE* out) {
    std::vector<std::uint32_t> scan;
    t.set_order(0);
    for (t.go_top(); !t.eof(); t.skip(1)) scan.push_back(t.recno());
    for (int o = 1; o <= t.order_count(); ++o) {
        const tb::TagInfo* info = t.order_info(o);
        if (!info || !info->for_expr.empty() || info->unique) continue;
        t.set_order(o);
        std::vector<std::uint32_t> walked;
        for (t.go_top(); !t.eof() && walked.size() <= scan.size(); t.skip(1)) walked.push_back(t.recno());
        std::sort(walked.begin(), walked.end());
        if (walked != scan)
            std::fprintf(out, "%s order %s lists %zu of %zu records\n", name.c_str(), info->name.c_str(),
                         walked.size(), scan.size());
        const rt::Expr key = rt::Expr::compile(t.order_key(o));
        for (const std::uint32_t r : scan) {
            t.go_to(r);
            if (!t.seek(key.eval()))
                std::fprintf(out, "%s order %s does not find record %u\n", name.c_str(), info->name.c_str(), r);
        }
    }
}

// Opens every catalogued table there is as the program opens it and reads
// its orders; blank rows of the declaration tables are faults. Returns the
// number of tables read.
inline long check_tables(const Folder& f, std::FILE* out) {
    long checked = 0;
    for (int code = 1; code <= 73; ++code) {
        const auto entry = tables::catalogue_entry(code, "01");
        if (!entry || entry->key1.empty() || !tb::file_exists(f.prog() + entry->file + ".dbf")) continue;
        if (!tables::ABERTURA(code)) {
            std::fprintf(out, "%s does not open\n", entry->file.c_str());
            continue;
        }
        tb::Table& t = tables::ws().current(code);
        if (code <= 20) {
            t.set_order(0);
            for (t.go_top(); !t.eof(); t.skip(1))
                if (rt::ALLTRIM(t.get("CPF").as_string()).empty())
                    std::fprintf(out, "%s record %u is blank\n", entry->file.c_str(), t.recno());
        }
        check_orders(t, entry->file, out);
        tables::ws().close(code);
        ++checked;
    }
    return checked;
}

// What a writer left beside a table, not yet removed.
inline void check_scratch(const Folder& f, std::FILE* out) {
    for (const auto& e : fs::directory_iterator(f.prog())) {
        const std::string n = e.path().filename().string();
        const bool aside = n.ends_with("~") || (n.find('_') != std::string::npos && n.ends_with(".cdx") &&
                                                !fs::exists(f.prog() + n.substr(0, n.size() - 4) + ".dbf"));
        if (aside) std::fprintf(out, "%s left beside the tables\n", n.c_str());
    }
}

// The new taxpayer's rows: at most one register and one declaration row,
// and a register row carries the name typed.
inline void check_taxpayer(std::FILE* out, const std::string& when) {
    for (const int code : {9, 1}) {
        if (!tables::ABERTURA(code)) continue;
        tb::Table& t = tables::ws().current(code);
        int rows = 0;
        for (t.seek(rt::Value(kNewCpf)); !t.eof() && t.get("CPF").as_string() == kNewCpf; t.skip(1)) {
            ++rows;
            if (code == 9 && rt::TRIM(t.get("NOMECONTR").as_string()) != kName)
                std::fprintf(out, "%s: the register holds the taxpayer named '%s'\n", when.c_str(),
                             rt::TRIM(t.get("NOMECONTR").as_string()).c_str());
        }
        if (rows > 1) std::fprintf(out, "%s: %d rows of the taxpayer in table %d\n", when.c_str(), rows, code);
        tables::ws().close(code);
    }
}

inline bool registered() {
    if (!tables::ABERTURA(9)) return false;
    const bool found = tables::ws().current(9).seek(rt::Value(kNewCpf));
    tables::ws().close(9);
    return found;
}

// F4 at the CPF prompt, as the declaration menu runs it, and the save of
// what it brought back. Once the page was left the name typed is saved or
// recoverable.
inline void check_recovery(std::FILE* out, bool page_left, bool saved) {
    rt::variables().set("OPCAO_1", rt::Value(11));
    rt::variables().set("LRECUPERA", rt::Value(false));
    const bool was_saved = registered();
    bool recovered = false;
    {
        rt::DeclarationScope scope;
        declaration::create_declaration_variables();
        declaration::set_tax_constants();
        tables::ABERTURA(9);
        if (declaration::DIRETO()) {
            if (!declaration::INIC_VAR(1, 1)) {
                std::fprintf(out, "F4 found the copies and could not load them:%s\n", screen_text().c_str());
            } else {
                recovered = true;
                const std::string name = rt::TRIM(rt::variables().get("NOMECONTR").as_string());
                if (page_left && name != kName) std::fprintf(out, "F4 brought back the name '%s'\n", name.c_str());
                if (page_left && !declaration::SALVATUDO(1)) std::fprintf(out, "the recovered declaration was not saved\n");
            }
        }
        tables::FECHA_PROV();
        tables::ws().close_all();
    }
    if (saved && !was_saved) std::fprintf(out, "the save had ended and the register lacks the taxpayer\n");
    if (page_left && !was_saved && !recovered) std::fprintf(out, "the name typed is neither saved nor recoverable\n");
    check_taxpayer(out, "after F4");
}

// ------------------------------------------------------------ the sweep

class Sweep {
public:
    explicit Sweep(Options o) : opt_(std::move(o)) {}

    Report run() {
        Report rep;
        for (const std::string& f : prepare()) rep.faults.push_back("seed: " + f);
        if (!rep.faults.empty()) return rep;
        const Script script = registration();
        const Traced whole = round(script, 0);
        rep.traced = whole.attached;
        rep.points = whole.counted;
        if (!rep.traced) return rep;
        if (whole.marks.size() != script.keys.size()) {
            rep.faults.push_back("the clerk's run took " + std::to_string(whole.marks.size()) + " of " +
                                 std::to_string(script.keys.size()) + " keys");
            return rep;
        }
        // The kill points are dealt out among parts that run side by side,
        // each on a folder of its own.
        const int parts = std::max(1, opt_.parts);
        std::vector<Child> running;
        for (int p = 0; p < parts; ++p)
            running.push_back(start_child([&](std::FILE* out) { sweep_part(script, p, parts, out); }));
        for (const Child& c : running)
            for (const std::string& l : lines_of(c)) {
                if (l == "kill") ++rep.kills;
                else if (l.rfind("tables ", 0) == 0) rep.tables_checked += std::atol(l.c_str() + 7);
                else rep.faults.push_back(l);
            }
        return rep;
    }

private:
    static constexpr int kRunsPastTheEnd = 5;

    // The program folder seeded where the rounds run, since the settings
    // name it, and kept aside to be copied back before each round.
    std::vector<std::string> prepare() {
        fs::create_directories(work_.prog());
        fs::create_directories(work_.root + "/home");
        std::vector<std::string> faults = in_child([&](std::FILE* out) { seed(work_, out); });
        if (faults.empty()) fs::rename(work_.root, pristine_);
        return faults;
    }

    // The part's share of the kill points: a line "kill" and "tables N" for
    // each kill, and a line for each fault found.
    void sweep_part(const Script& script, int part, int parts, std::FILE* out) {
        const long step = std::max(1L, opt_.stride);
        if (opt_.last != 0 && opt_.first + part * step > opt_.last) return;
        if (part > 0) {
            const std::string own = opt_.dir + "/part" + std::to_string(part);
            work_ = Folder{own + "/round"};
            pristine_ = own + "/pristine";
            for (const std::string& f : prepare()) std::fprintf(out, "seed: %s\n", f.c_str());
        }
        // A run makes a few calls more or fewer than another (locks kept a
        // moment longer, files looked at again): the part ends once runs
        // keep ending before their kill point.
        int ended = 0;
        for (long n = opt_.first + part * step; (opt_.last == 0 || n <= opt_.last) && ended < kRunsPastTheEnd;
             n += parts * step) {
            const Traced t = round(script, n);
            ended = t.killed ? 0 : ended + 1;
            if (!t.killed) continue;
            std::fprintf(out, "kill\n");
            const bool page_left = t.marks.size() > script.page_left;
            const bool saved = t.marks.size() > script.saved;
            for (const std::string& l : in_child([&](std::FILE* o) {
                     std::fprintf(o, "tables %ld\n", check(o, page_left, saved));
                 })) {
                if (l.rfind("tables ", 0) == 0) std::fprintf(out, "%s\n", l.c_str());
                else std::fprintf(out, "kill at %ld: %s\n", n, l.c_str());
            }
            std::fflush(out);
            if (opt_.note) opt_.note("kill at " + std::to_string(n));
        }
    }


    // The program folder made by a first start, with taxpayers of its own.
    void seed(const Folder& f, std::FILE* out) {
        if (run_program(f, opt_.data, kLeave) != 0) std::fprintf(out, "the first start failed\n");
        for (int i = 1; i <= opt_.taxpayers; ++i) {
            char cpf[12];
            std::snprintf(cpf, sizeof cpf, "%011d", 20000000 + i);
            for (int code = 1; code <= 20; ++code) {
                if (code == 13) continue;
                tables::ABERTURA(code);
                tb::Table& t = tables::ws().current(code);
                t.append_blank();
                t.put("CPF", rt::Value(std::string(cpf)));
                if (code == 9) t.put("NOMECONTR", rt::Value("CONTRIBUINTE " + std::to_string(i)));
                t.unlock();
                tables::ws().close(code);
            }
        }
    }

    // The clerk's run on a copy of the pristine folder, killed at `kill_at`.
    Traced round(const Script& script, long kill_at) {
        std::error_code ec;
        fs::remove_all(work_.root, ec);
        fs::copy(pristine_, work_.root, fs::copy_options::recursive, ec);
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int mark = ::open("/dev/null", O_WRONLY);
            ::dup2(mark, kMarkFd);
            char c;
            if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1 || !stop_for_tracer(opt_.every_call))
                ::_exit(8);
            ::_exit(run_program(work_, opt_.data, script.keys, true));
        }
        char c;
        Traced t;
        if (::read(ready[0], &c, 1) == 1) t = trace(pid, go[1], kill_at, script.saved);
        int st = 0;
        ::waitpid(pid, &st, 0);
        for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
        return t;
    }

    // The program started again after a kill, then what it left.
    long check(std::FILE* out, bool page_left, bool saved) {
        if (run_program(work_, opt_.data, kLeave) != 0) std::fprintf(out, "the program did not start again\n");
        check_scratch(work_, out);
        const long checked = check_tables(work_, out);
        check_taxpayer(out, "after the kill");
        check_recovery(out, page_left, saved);
        check_tables(work_, out);
        return checked;
    }

    Options opt_;
    Folder work_{opt_.dir + "/round"};
    std::string pristine_ = opt_.dir + "/pristine";
};

inline Report run(const Options& o) { return Sweep(o).run(); }

}  // namespace qv::bench::sweep
