// Start-up on folders that are damaged, oddly named or in use: each fault
// named as it is, nothing changed, and the one-copy-per-terminal mark.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "common/startup.hpp"
#include "converter/converter_program.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/table.hpp"
#include "runtime/table/workspace.hpp"
#include "shell/main_program.hpp"
#include "system/startup/startup_fixture.hpp"
#include "tables/terminal_mark.hpp"

namespace qv::shell {
namespace {

namespace fs = std::filesystem;

// Every test here runs as terminal 01, which is set in SetUp; the in-use message checked in the
// last test names that terminal.
class StartupFaults : public startup_testing::StartupTest {
protected:
    // The base SetUp runs first, then TERMINAL is set, so every MAIN call in a test sees terminal
    // 01 unless a forked child overrides it.
    void SetUp() override {
        StartupTest::SetUp();
        ::setenv("TERMINAL", "01", 1);
    }
    // A whole run to the menu and out through "Sair".
    int run_and_leave() {
        // The keys are queued before MAIN is called, so the run reads them as it goes; 0 back
        // means it reached the menu and left normally.
        keys({rt::key::LEFT, rt::key::ENTER, rt::key::ENTER});
        return MAIN(std::nullopt);
    }
    // Only file names are kept, without their folder, and they are sorted; the tests only ask
    // whether the list is empty. std::filesystem throws if the folder does not exist.
    static std::vector<std::string> files_of(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Another terminal holding a table of the program folder alone for a while,
// as one started at the same moment does while it makes the table or its
// indexes; its hold goes when its process ends.
class HeldAlone {
public:
    // Forks a child that opens the table exclusively in its own workspace, writes one byte once
    // the open has succeeded, and then sleeps. The parent blocks on that byte, so the constructor
    // returns only once the hold is really taken.
    HeldAlone(const std::string& table, int milliseconds) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        // The hold lives only in the child process, so it cannot leak into the parent's workspace
        // or into MAIN.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            try {
                rt::table::Workspace w;
                rt::table::OpenOptions alone;
                alone.exclusive = true;
                w.use_in(1, table, alone);
                // _exit rather than exit keeps the child from running the test process's atexit
                // handlers and flushing its copied stdio buffers; codes 2 and 3 simply mean no
                // hold.
                if (::write(ready[1], "L", 1) != 1) ::_exit(2);
                ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        // If the child dies before writing, read returns 0 at end of file. That works only because
        // the parent closed its own write end first; otherwise this read would block for ever.
        const bool held = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!held) throw std::runtime_error("the other terminal could not hold " + table);
    }
    // Waiting here ties the end of the hold to the object's scope and reaps the child; with a 7000
    // ms hold the destructor blocks until the sleep ends.
    ~HeldAlone() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // A copy would wait on the same pid twice, so copying is deleted.
    HeldAlone(const HeldAlone&) = delete;
    HeldAlone& operator=(const HeldAlone&) = delete;

private:
    pid_t pid_ = -1;
};

// The first run makes the folder's tables. Each table is then held for 400 ms while a new run
// starts, and that run must wait and finish with 0, showing no in-use message.
TEST_F(StartupFaults, TablesHeldAMomentByAnotherTerminalStartingAreWaitedFor) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    // the settings, a table of the opening pass, the agenda
    for (const char* table : {"CONFIG", "CODBENS", "AGENDA"}) {
        SCOPED_TRACE(table);
        // Snapshots are cleared so that showed() only sees the run for this table.
        term->snapshots.clear();
        HeldAlone other(prog + table, 400);
        EXPECT_EQ(run_and_leave(), 0) << term->all_snapshots();
        EXPECT_FALSE(term->showed("sendo usado")) << term->all_snapshots();
        EXPECT_FALSE(term->showed("está em uso")) << term->all_snapshots();
    }
}

// Eight terminals started at the same instant on a new program folder: each
// waits for the tables another is making and reaches the menu with its own
// settings records, and every index file lists every row of its table. Run
// on five new folders: a start in the same instant is not always a race.
TEST_F(StartupFaults, EightTerminalsStartingAtOnceOnANewProgramFolder) {
    // Each round gets a fresh folder, round1/ to round5/, so every round starts from nothing.
    for (int round = 1; round <= 5; ++round) {
        const std::string folder = root + "/round" + std::to_string(round) + "/";
        fs::create_directories(folder);
        ::setenv("DQV2012", folder.c_str(), 1);
        // A start gate: the children block on this pipe until every write end is closed.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> terminals;
        for (int n = 1; n <= 8; ++n) {
            if (const pid_t pid = ::fork(); pid != 0) {
                terminals.push_back(pid);
                continue;
            }
            ::close(go[1]);
            char c = 0;
            // The child closed its own write end above, so EOF comes once the parent closes both
            // ends after all eight forks. Any byte actually read is unexpected and gives exit 9.
            if (::read(go[0], &c, 1) != 0) ::_exit(9);   // all go when the pipe closes
            ::setenv("TERMINAL", ("0" + std::to_string(n)).c_str(), 1);
            ::_exit(run_and_leave());
        }
        ::close(go[0]);
        ::close(go[1]);
        // The pids were pushed in fork order, so i + 1 is the terminal number n that the child
        // used, from 01 to 08.
        for (std::size_t i = 0; i < terminals.size(); ++i) {
            int status = 0;
            ::waitpid(terminals[i], &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", terminal " << i + 1;
        }
        rt::table::Workspace check;
        // Each entry gives a table, the extra index files to attach, and whether it must hold one
        // record per terminal.
        struct Made { const char* table; std::vector<const char*> bags; bool per_terminal; };
        const Made made[] = {{"CONFIG", {}, true},   {"CORES", {}, true},   {"CONFIMP", {}, true},
                             {"OCUPACAO", {"OCUPACAB"}, false}, {"LISERRO", {}, false}, {"CODDIVI", {}, false},
                             {"IMP0912", {"IMP0912B", "IMP0912C"}, false}};
        for (const auto& [table, bags, per_terminal] : made) {
            rt::table::Table& t = check.use_in(1, folder + table);
            // Tables without a per-terminal record are not counted here; their indexes are still
            // checked below.
            EXPECT_TRUE(!per_terminal || t.lastrec() == 8u) << table << ": a record for each terminal";
            for (const char* bag : bags) t.add_bag(folder + bag + ".cdx");
            // Every order, including those from the attached bags, must list exactly lastrec()
            // rows. For CONFIG with 8 records, each order must reach 8 rows from go_top; a missing
            // or doubled index entry breaks the count.
            for (int order = 1; order <= t.order_count(); ++order) {
                t.set_order(order);
                std::size_t listed = 0;
                for (t.go_top(); !t.eof(); t.skip(1)) ++listed;
                EXPECT_EQ(listed, t.lastrec()) << table << " order " << order;
            }
            // Area 1 is closed so the next table can be opened in it.
            check.close(1);
        }
    }
}

TEST_F(StartupFaults, ATableHeldLongByAnotherTerminalIsNamedNotTakenForASecondCopy) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    term->snapshots.clear();
    // The hold lasts longer than start-up is allowed to wait, so MAIN must give up with 1 and name
    // CODBENS.
    HeldAlone other(prog + "CODBENS", 7000);
    keys({rt::key::ENTER});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MAIN(std::nullopt), 1);
    // The bound equals the hold, so a run that waited for the hold to end would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(7)) << "no wait for ever";
    EXPECT_TRUE(term->showed("CODBENS")) << term->all_snapshots();
    EXPECT_FALSE(term->showed("está em uso")) << term->all_snapshots();
}

TEST_F(StartupFaults, DamagedFolderListIsNamedNotTakenForASecondCopy) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    // Truncating and writing 40 filler bytes replaces the whole folder list, so the run must
    // report the file as damaged.
    std::ofstream(prog + "DIRET01.dbf", std::ios::binary | std::ios::trunc) << std::string(40, '\x03');
    term->snapshots.clear();
    EXPECT_EQ(MAIN(std::nullopt), 1);
    EXPECT_TRUE(term->showed("DIRET01.dbf danificado")) << term->all_snapshots();
    EXPECT_FALSE(term->showed("está em uso"));
}

TEST_F(StartupFaults, DamagedRegisterIndexIsRebuiltAndStartUpGoesOn) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    // After 700 filler bytes overwrite the register's index bag, the run must rebuild it. The key
    // check on order 2 shows the bag's tags were remade, not just the file.
    std::ofstream(prog + "IMP0912B.cdx", std::ios::binary | std::ios::trunc) << std::string(700, '\x55');
    EXPECT_EQ(run_and_leave(), 0) << term->dump();
    rt::table::Workspace check;
    rt::table::Table& reg = check.use_in(1, prog + "IMP0912");
    reg.add_bag(prog + "IMP0912B.cdx");
    EXPECT_EQ(reg.order_key(2), "UPPER(NOMECONTR)");
}

TEST_F(StartupFaults, DamagedSettingsIndexIsRebuiltAndTheRecordKept) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    // The only terminal ever run on this folder is 01, so one record is the right count after the
    // index is rebuilt.
    std::ofstream(prog + "CONFIG.cdx", std::ios::binary | std::ios::trunc) << std::string(512, '\x01');
    term->snapshots.clear();
    EXPECT_EQ(run_and_leave(), 0) << term->dump();
    EXPECT_FALSE(term->showed("sendo usado"));
    rt::table::Workspace check;
    rt::table::Table& config = check.use_in(1, prog + "CONFIG");
    EXPECT_EQ(config.lastrec(), 1u) << "the terminal's record was found, not added again";
}

TEST_F(StartupFaults, ProgramFolderLongerThanItsRecordsIsRefused) {
    // Each segment adds 21 characters, appended until the path passes 80. The folder is created,
    // so the refusal comes from the length and not from a missing folder.
    std::string deep = root + "/";
    while (deep.size() <= 80) deep += "pasta-muito-comprida/";
    fs::create_directories(deep);
    ::setenv("DQV2012", deep.c_str(), 1);
    keys({rt::key::ENTER});
    EXPECT_EQ(MAIN(std::nullopt), 1);
    EXPECT_TRUE(term->showed("limite de 80 caracteres")) << term->all_snapshots();
    EXPECT_TRUE(files_of(deep).empty()) << "nothing is written there";
}

TEST_F(StartupFaults, ProgramFolderWithAccentsRunsToTheMenu) {
    // The accents reach the program as UTF-8 through DQV2012.
    const std::string folder = root + "/declarações/";
    fs::create_directories(folder);
    ::setenv("DQV2012", folder.c_str(), 1);
    EXPECT_EQ(run_and_leave(), 0) << term->dump();
    for (const char* file : {"CONFIG.dbf", "DIRET01.dbf", "IMP0912.dbf", "CORES.dbf"})
        EXPECT_TRUE(exists(folder + file)) << file;
    rt::table::Workspace check;
    rt::table::Table& list = check.use_in(1, folder + "DIRET01");
    list.go_top();
    ASSERT_FALSE(list.eof());
    // DIRETOR is stored in CP850 and padded, so it is trimmed and converted before the compare;
    // substr drops the trailing slash.
    EXPECT_EQ(rt::cp850_to_utf8(rt::TRIM(list.get("DIRETOR").as_string())), folder.substr(0, folder.size() - 1));
    list.skip(1);
    EXPECT_TRUE(list.eof()) << "one folder, listed once";
}

// Both programs: a program folder named and not there, and the clerk ends
// (Enter): not one table is made in the current folder. The converter, whose
// routines replace some of the main program's, runs in a process of its own.
TEST_F(StartupFaults, ProgramFolderNotFoundEndsBeforeAnyTableIsMade) {
    ::setenv("DQV2012", (root + "/escritorio/qv2012/").c_str(), 1);
    // With home as the current folder, any table made there would show up in files_of(home).
    fs::current_path(home);
    const auto asked = [this] {
        return term->showed("A Pasta do programa " + root + "/escritorio/qv2012/") && term->showed("não foi encontrada!");
    };
    keys({rt::key::ENTER});
    // MAIN's result is not checked; only the message and the empty folder are.
    MAIN(std::nullopt);
    EXPECT_TRUE(asked()) << term->all_snapshots();
    EXPECT_TRUE(files_of(home).empty()) << "nothing is made in the current folder";
    // The child's verdict comes back only through its exit status, since an EXPECT inside a forked
    // child would not reach the parent's results.
    const pid_t converter = ::fork();
    if (converter == 0) {
        term->snapshots.clear();
        keys({rt::key::ENTER});
        converter::MAIN(std::nullopt);
        ::_exit(asked() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(converter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the converter asks too";
    EXPECT_TRUE(files_of(home).empty()) << "nothing is made in the current folder";
}

TEST_F(StartupFaults, FolderNameOutsideTheProgramsCharactersIsRefused) {
    // The name is refused without falling back to the default folder, and nothing is written into
    // it.
    const std::string folder = root + "/\xE6\x97\xA5\xE6\x9C\xAC";   // two CJK characters
    fs::create_directories(folder);
    ::setenv("DQV2012", folder.c_str(), 1);
    keys({rt::key::ENTER});
    EXPECT_EQ(MAIN(std::nullopt), 1) << "not traded for the current folder";
    EXPECT_FALSE(term->showed("Assumindo o padrão"));
    EXPECT_TRUE(term->showed("tem caracteres") && term->showed("que o programa não aceita")) << term->all_snapshots();
    EXPECT_TRUE(files_of(folder).empty());
}

TEST_F(StartupFaults, SecondCopyIsRefusedWhileTheTerminalIsMarked) {
    ASSERT_EQ(run_and_leave(), 0) << term->dump();
    // Taking the mark for "01" in prog makes the next MAIN see a running copy on terminal 01.
    // After release(), a full run succeeds again, showing the mark alone caused the refusal.
    tables::TerminalMark first;   // a copy running, its folder list handed over
    ASSERT_TRUE(first.take(prog, "01"));
    term->snapshots.clear();
    keys({rt::key::ENTER});
    EXPECT_EQ(MAIN(std::nullopt), 1);
    EXPECT_TRUE(term->showed("O programa QV2012 no terminal 01 está em uso")) << term->all_snapshots();
    first.release();
    EXPECT_EQ(run_and_leave(), 0) << term->dump();
}

}  // namespace
}  // namespace qv::shell
