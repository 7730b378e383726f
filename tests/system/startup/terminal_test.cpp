// The terminal number, the program folder and the network test.
#include <gtest/gtest.h>

#include "common/globals.hpp"
#include "common/startup.hpp"
#include "runtime/screen/keys.hpp"
#include "system/startup/startup_fixture.hpp"

namespace qv::common {
namespace {

using StartupTerminal = startup_testing::StartupTest;

// terminal_digits trims surrounding blanks and pads a single digit with a leading zero, so " 3 "
// gives "03". Empty text, letters, a minus sign and a three-digit value all give "00" rather than
// an error.
TEST(StartupTerminalRules, TwoDigitsFromTheArgument) {
    EXPECT_EQ(terminal_digits("7"), "07");
    EXPECT_EQ(terminal_digits("12"), "12");
    EXPECT_EQ(terminal_digits(" 3 "), "03");
    EXPECT_EQ(terminal_digits("07"), "07");
    EXPECT_EQ(terminal_digits(""), "00");
    EXPECT_EQ(terminal_digits("ab"), "00");
    EXPECT_EQ(terminal_digits("150"), "00");
    EXPECT_EQ(terminal_digits("-4"), "00");
}

// terminal_source takes the argument first and the environment value second, and the environment
// value wins when it has any non-blank text. A blank environment value ("  ") falls back to the
// argument. Only when both are absent is the result nullopt.
TEST(StartupTerminalRules, EnvironmentWinsOverTheArgument) {
    EXPECT_EQ(terminal_source("3", "12"), std::optional<std::string>("12"));
    EXPECT_EQ(terminal_source("3", "  "), std::optional<std::string>("3"));
    EXPECT_EQ(terminal_source("3", std::nullopt), std::optional<std::string>("3"));
    EXPECT_EQ(terminal_source(std::nullopt, std::nullopt), std::nullopt);
}

// The CIFS and SMB2 magic numbers are above INT_MAX. The check must therefore match them both as a
// long and when a 32-bit f_type has wrapped them into a negative int.
TEST(StartupTerminalRules, NetworkFileSystemsByType) {
    EXPECT_TRUE(is_network_file_system(0x6969));                           // NFS
    EXPECT_TRUE(is_network_file_system(0x517B));                           // SMB
    EXPECT_TRUE(is_network_file_system(static_cast<long>(0xFF534D42)));    // CIFS
    EXPECT_TRUE(is_network_file_system(static_cast<long>(0xFE534D42)));    // SMB2
    EXPECT_TRUE(is_network_file_system(static_cast<int>(0xFF534D42)));     // as a signed 32-bit f_type
    EXPECT_FALSE(is_network_file_system(0xEF53));                          // ext2/3/4
    EXPECT_FALSE(is_network_file_system(0x01021994));                      // tmpfs
    EXPECT_FALSE(is_network_file_system(0x58465342));                      // XFS
}

// INICIOSIS returns the two-digit terminal number and also stores it in the global NUSU, so later
// code can read it from there.
TEST_F(StartupTerminal, ArgumentSevenGivesTerminal07) {
    EXPECT_EQ(INICIOSIS("7"), "07");
    EXPECT_EQ(Global{"NUSU"}.text(), "07");
}

// Start-up follows the terminal_source rule above: the TERMINAL variable outranks the argument
// "3".
TEST_F(StartupTerminal, EnvironmentTerminalWinsOverArgument) {
    ::setenv("TERMINAL", "12", 1);
    EXPECT_EQ(INICIOSIS("3"), "12");
}

// RecordingBackend keeps a snapshot each time read_key waits with a time limit. An empty list
// therefore proves that start-up never stopped for a key, and QUAL_USUR then agrees with the "00"
// default.
TEST_F(StartupTerminal, LocalDiskWithoutArgumentIs00AndAsksNothing) {
    EXPECT_EQ(INICIOSIS(std::nullopt), "00");
    EXPECT_TRUE(term->snapshots.empty()) << "nothing may wait for a key";
    EXPECT_EQ(QUAL_USUR(), "00");
}

// prog ends in a slash, so `without` is the same folder with its last character cut. DIRDEF and
// ARQDEF keep the slash and ROTADEF does not.
TEST_F(StartupTerminal, ProgramFolderFromDqv2012) {
    INICIOSIS("1");
    const std::string without = prog.substr(0, prog.size() - 1);
    EXPECT_EQ(Global{"DIRDEF"}.text(), prog);
    EXPECT_EQ(Global{"ROTADEF"}.text(), without);
    EXPECT_EQ(Global{"ARQDEF"}.text(), prog);
    EXPECT_TRUE(exists(prog + "CORES.dbf")) << "the terminal's colours live in the program folder";
}

// A program folder named and not there: said, with the folder named, and
// the current folder is used only when the clerk agrees; Enter ends, and
// nothing is made in the current folder.
TEST_F(StartupTerminal, MissingProgramFolderIsNamedAndTheCurrentOneUsedOnlyWhenAgreed) {
    // Enter declines the current folder and 'S' accepts it. Either way ROTADEF becomes home, but
    // CORES.dbf is written there only on acceptance.
    struct Case { int key; bool declined; };
    for (const Case c : {Case{rt::key::ENTER, true}, Case{'S', false}}) {
        SCOPED_TRACE(c.key);
        const std::string nowhere = root + "/nowhere";
        ::setenv("DQV2012", (nowhere + "/").c_str(), 1);
        std::filesystem::current_path(home);
        // showed() scans every snapshot kept, so the first case's screens must be cleared or they
        // would satisfy the second case's checks.
        term->snapshots.clear();
        keys({c.key});
        INICIOSIS("1");
        EXPECT_TRUE(term->showed("A Pasta do programa " + nowhere + "/")) << term->all_snapshots();
        EXPECT_TRUE(term->showed("não foi encontrada!"));
        EXPECT_TRUE(term->showed("Sim - Assume: " + home)) << term->all_snapshots();
        EXPECT_TRUE(term->showed("não encontrado. Assumindo o padrão!")) << term->all_snapshots();
        EXPECT_EQ(program_folder_declined(), c.declined);
        EXPECT_EQ(Global{"ROTADEF"}.text(), home);
        EXPECT_EQ(exists(home + "/CORES.dbf"), !c.declined);
    }
}

// Without DQV2012, DIRDEF stays empty and ARQDEF becomes the working folder plus a trailing slash.
TEST_F(StartupTerminal, NoDqv2012MeansTheCurrentFolder) {
    ::unsetenv("DQV2012");
    std::filesystem::current_path(prog);
    INICIOSIS("1");
    EXPECT_EQ(Global{"DIRDEF"}.text(), "");
    EXPECT_EQ(Global{"ARQDEF"}.text(), std::filesystem::current_path().string() + "/");
}

TEST_F(StartupTerminal, WindowTablesAndWindowsAreReady) {
    INICIOSIS("1");
    for (const char* name : {"ALJ", "ACJ", "ALJA", "ACJA"}) {
        const rt::Value v = Global{name}.value();
        ASSERT_TRUE(v.is_array()) << name;
        EXPECT_EQ(v.len(), 23u) << name;
        // at(23) on a value of length 23 reads its last element, so indexing here starts at 1.
        EXPECT_EQ(v.at(23).as_number(), 0) << name;
    }
    for (int id = 1; id <= 10; ++id) {
        const TextWindow* w = find_window(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(w->bottom, 25);
        EXPECT_EQ(w->right, 80);
    }
}

}  // namespace
}  // namespace qv::common

namespace qv::common {
namespace {

// The probe answers true for every path, so start-up treats the program folder as a network one
// and must ask for the terminal number. USUAR supplies the name that heads the prompt.
class StartupTerminalPrompt : public startup_testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        set_network_probe([](std::string_view) { return true; });
        ::setenv("USUAR", "ANA", 1);
    }
    void TearDown() override {
        // The probe is reset to an empty function, and EQUIP is removed because some tests below
        // set it.
        set_network_probe({});
        ::unsetenv("USUAR");
        ::unsetenv("EQUIP");
        StartupTest::TearDown();
    }
};

TEST_F(StartupTerminalPrompt, NetworkFolderAsksForTheNumber) {
    keys({'1', '2', rt::key::ENTER});
    EXPECT_EQ(INICIOSIS(std::nullopt), "12");
    EXPECT_TRUE(term->showed("ANA Forneça o número do terminal.")) << term->dump();
}

// EQUIP's "5" is offered as the proposal and Enter accepts it, padded to "05". QUAL_USUR answers
// without creating NUSU.
TEST_F(StartupTerminalPrompt, ProposalFromEquipIsConfirmed) {
    ::setenv("EQUIP", "5", 1);
    keys({rt::key::ENTER});
    EXPECT_EQ(QUAL_USUR(), "05");
    EXPECT_TRUE(term->showed("ANA Confirme o número do terminal."));
    EXPECT_EQ(Global{"COR_TEL1"}.number(), 30);
    EXPECT_FALSE(rt::variables().exists("NUSU")) << "the answer lives only in the prompt";
}

// Esc on the proposal abandons it and gives "00", not the "05" offered.
TEST_F(StartupTerminalPrompt, EscGivesTerminal00) {
    ::setenv("EQUIP", "5", 1);
    keys({rt::key::ESC});
    EXPECT_EQ(QUAL_USUR(), "00");
}

// Even with the probe reporting a network folder, an argument settles the number and no prompt
// text is shown.
TEST_F(StartupTerminalPrompt, ArgumentMeansNoQuestion) {
    EXPECT_EQ(INICIOSIS("4"), "04");
    EXPECT_FALSE(term->showed("o número do terminal"));
}

}  // namespace
}  // namespace qv::common
