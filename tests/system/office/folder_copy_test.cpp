// Copying and moving taxpayers with all their rows between client folders.
#include "office/folder_copy.hpp"
#include "office_fixture.hpp"
#include "system/taxpayer_holder.hpp"

namespace qv::office::testing {
namespace {

// kA and kB are the two eleven-digit CPFs the tests put in the "CPF" column; every count below
// looks them up by those values.
constexpr const char* kA = "11111111111";
constexpr const char* kB = "22222222222";

// The origin folder client holds ANA with one row each in codes 1 and 15 and two in code 4, and
// BRUNO with a code-2 row marked NEW. The destination, other, already holds BRUNO with a code-2
// row marked OLD, so overwriting can be told apart from skipping.
class FolderCopyTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        make_tables(client);
        make_tables(other);
        add_taxpayer(client, kA, "ANA");
        add_taxpayer(client, kB, "BRUNO");
        for (int code : {1, 4, 4, 15}) add_row(client, code, {{"CPF", rt::Value(kA)}});
        add_row(client, 2, {{"CPF", rt::Value(kB)}, {"I1_2", rt::Value("NEW")}});
        add_taxpayer(other, kB, "BRUNO");
        add_row(other, 2, {{"CPF", rt::Value(kB)}, {"I1_2", rt::Value("OLD")}});
        // The destination the copy proposes comes from ROTABACK, so the first ENTER in run_copy
        // accepts other; tests that need another destination set this again before running.
        rt::variables().set("ROTABACK", rt::Value(other));
    }
    // The folder pair as proposed, total, copy or move, everything,
    // overwrite or not, and staying in the current folder (the keys end
    // there: Esc to that last question).
    void run_copy(char copy_or_move, char overwrite) {
        keys({rt::key::ENTER, rt::key::ENTER, 'T', copy_or_move, 'T', overwrite});
        // TRANOME(1) must report success; on failure every screen shown is printed to help find
        // the step that went wrong.
        ASSERT_TRUE(TRANOME(1)) << term->all_snapshots();
    }
};

// left_in_origin is 1 when copying and 0 when moving. Origin counts scale by it, so ANA's two
// code-4 rows give 2 * 1 = 2 after a copy and 2 * 0 = 0 after a move.
struct CopyCase {
    char key;
    long left_in_origin;
};

class CopyOrMove : public FolderCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyOrMove, KeepsEveryRowExactlyOnce) {
    {
        const CopyCase c = GetParam();
        run_copy(c.key, 'S');
        EXPECT_TRUE(screen_showed(c.key == 'C' ? "Pronto. 2 contribuintes copiados." : "Pronto. 2 contribuintes movidos."))
            << term->all_snapshots();
        EXPECT_EQ(count(other, 9, kA), 1);
        EXPECT_EQ(count(other, 9, kB), 1);
        EXPECT_EQ(count(other, 1, kA), 1);
        EXPECT_EQ(count(other, 4, kA), 2);
        EXPECT_EQ(count(other, 15, kA), 1);
        EXPECT_EQ(count(other, 2, kB), 1);
        // With overwrite 'S', BRUNO's NEW row replaces the OLD one already in other, leaving
        // exactly one code-2 row for kB.
        EXPECT_EQ(count(other, 2, "NEW", "I1_2"), 1);
        EXPECT_EQ(count(client, 4, kA), 2 * c.left_in_origin);
        EXPECT_EQ(count(client, 9, kA), c.left_in_origin);
        EXPECT_EQ(count(client, 2, kB), c.left_in_origin);
    }
}

// One instance copies and the other moves; both expect the same destination contents.
INSTANTIATE_TEST_SUITE_P(Office, CopyOrMove, ::testing::Values(CopyCase{'C', 1}, CopyCase{'M', 0}));

TEST_F(FolderCopyTest, ATaxpayerAlreadyThereIsSkippedWhenNotOverwriting) {
    run_copy('C', 'N');
    // Answering 'N' skips BRUNO because he is already in other, so only ANA is counted and the
    // destination keeps its OLD row.
    EXPECT_TRUE(screen_showed("Pronto. 1 contribuinte copiado.")) << "the one skipped is not counted";
    EXPECT_EQ(count(other, 2, "OLD", "I1_2"), 1);
    EXPECT_EQ(count(other, 2, "NEW", "I1_2"), 0);
    EXPECT_EQ(count(other, 4, kA), 2);
    ASSERT_TRUE(open_folder_table(client, 9, 9, false));
    tb::Table& reg = tables::ws().current(9);
    ASSERT_TRUE(reg.seek(rt::Value(kB)));
    // The skipped taxpayer's IMPRE field in the origin still reads "N".
    EXPECT_EQ(reg.get("IMPRE").as_string(), "N");
}

TEST_F(FolderCopyTest, ADeclarationProtectedAgainstChangeIsNotCopiedOver) {
    // With STATRAVA 9, BRUNO's row in other gets ESTATUS 9 under a record lock. The table is then
    // closed so the copy opens it on its own and finds the declaration protected.
    rt::variables().set("STATRAVA", rt::Value(9));
    ASSERT_TRUE(open_folder_table(other, 9, 9, false));
    tables::ws().select(9);
    ASSERT_TRUE(tables::ws().current(9).seek(rt::Value(kB)) && tables::REC_LOCK(1));
    tables::ws().current(9).put("ESTATUS", rt::Value(9));
    tables::ws().current(9).unlock();
    tables::ws().close(9);
    run_copy('C', 'S');
    EXPECT_TRUE(screen_showed("Esse contribuinte não foi transferido.")) << term->all_snapshots();
    EXPECT_EQ(count(other, 2, "OLD", "I1_2"), 1);
    EXPECT_EQ(count(other, 2, "NEW", "I1_2"), 0);
    EXPECT_EQ(count(other, 4, kA), 2) << "the others are copied";
}

// A folder just made (in the folder list, say) holds no table yet: the
// copy makes the ones it needs there.
TEST_F(FolderCopyTest, AFolderWithoutTablesYetReceivesTheCopy) {
    const std::string fresh = root + "/nova/";
    std::filesystem::create_directories(fresh);
    rt::variables().set("ROTABACK", rt::Value(fresh));
    run_copy('C', 'S');
    // Creating the missing tables in the new folder must not be reported as a file in use.
    EXPECT_FALSE(term->showed("sendo usado")) << term->all_snapshots();
    EXPECT_EQ(count(fresh, 9, kA), 1);
    EXPECT_EQ(count(fresh, 4, kA), 2);
    EXPECT_EQ(count(fresh, 2, kB), 1);
}

TEST_F(FolderCopyTest, TheDestinationMayBecomeTheCurrentFolder) {
    // The final 'S' answers the question about staying, so other becomes the current folder and
    // its entry in table 50 is marked SELEC "S".
    keys({rt::key::ENTER, rt::key::ENTER, 'T', 'C', 'T', 'S', 'S'});
    ASSERT_TRUE(TRANOME(1));
    EXPECT_EQ(tables::client_folder(), other);
    ASSERT_TRUE(tables::ABERTURA(50));
    tb::Table& list = tables::ws().current(50);
    ASSERT_TRUE(list.seek(rt::Value(rt::UPPER(tables::without_separator(other)))));
    EXPECT_EQ(list.get("SELEC").as_string(), "S");
}

TEST_F(FolderCopyTest, AMoveStopsBeforeDeletingWhenTheDestinationIsHeld) {
    // Another terminal holds other's code-4 table, and the final 'N' keeps the current folder. The
    // move reports the file as busy and deletes nothing from the origin.
    OtherTerminal holder(path_of(other, 4));
    keys({rt::key::ENTER, rt::key::ENTER, 'T', 'M', 'T', 'S', 'N'});
    ASSERT_TRUE(TRANOME(1));
    EXPECT_TRUE(screen_showed("está sendo usado em algum terminal.")) << term->all_snapshots();
    // Nothing of the taxpayer left the origin.
    EXPECT_EQ(count(client, 4, kA), 2);
    EXPECT_EQ(count(client, 9, kA), 1);
    EXPECT_EQ(count(client, 1, kA), 1);
}

TEST_F(FolderCopyTest, AMoveLeavesATaxpayerOpenOnAnotherTerminalWhereItIs) {
    // ANA is held open on terminal 05, so she stays whole in client and none of her rows reach
    // other, while BRUNO is still moved.
    test_support::TaxpayerHolder holder(client, kA, "05");
    // move everything, overwriting; the keys end there (Esc to the rest)
    keys({rt::key::ENTER, rt::key::ENTER, 'T', 'M', 'T', 'S'});
    ASSERT_TRUE(TRANOME(1));
    EXPECT_TRUE(screen_showed("Contribuinte 111.111.111-11 em uso no terminal 05.")) << term->all_snapshots();
    EXPECT_EQ(count(client, 9, kA), 1);
    EXPECT_EQ(count(client, 4, kA), 2);
    EXPECT_EQ(count(other, 9, kA), 0);
    EXPECT_EQ(count(other, 4, kA), 0);
    EXPECT_EQ(count(client, 9, kB), 0) << "the others are moved";
    EXPECT_EQ(count(other, 2, "NEW", "I1_2"), 1);
}

TEST_F(FolderCopyTest, ANewEmptyDestinationGetsItsTablesAndTheTaxpayers) {
    const std::string fresh = root + "/fresh/";
    std::filesystem::create_directories(fresh);
    rt::variables().set("ROTABACK", rt::Value(fresh));
    run_copy('C', 'S');
    // Unlike the test above, this checks the full busy message and that BRUNO's NEW row arrives.
    EXPECT_FALSE(screen_showed("está sendo usado em algum terminal.")) << term->all_snapshots();
    EXPECT_EQ(count(fresh, 9, kA), 1);
    EXPECT_EQ(count(fresh, 4, kA), 2);
    EXPECT_EQ(count(fresh, 2, "NEW", "I1_2"), 1);
}

}  // namespace
}  // namespace qv::office::testing
