// MENS: status-line messages, message windows, letter prompts, progress
// windows and the one-field entry.
#include "common/messages.hpp"

#include "common/globals.hpp"
#include "common/windows.hpp"
#include "common_fixture.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"

namespace qv::common::testing {
namespace {

using CommonMensTest = CommonTest;
using rt::operator""_cp;
using rt::key::ENTER;
using rt::key::ESC;

// This is the attribute expected on the status line's cells; the shadowed window test checks the
// same value for its text.
constexpr rt::Attr kGrBrightOnBlue = 0x1E;

// Type 0 writes the text on row 24 after one blank and pads it to 80 columns (1 + 11 + 68). With
// col "C" the four letters start at (80 - 4) / 2 = 38. MENS with no arguments returns empty text
// and blanks the row. None of these calls waits for a key.
TEST_F(CommonMensTest, StatusLineMessage) {
    MENS(0, "Processando");
    EXPECT_EQ(row(24), " Processando" + std::string(68, ' '));
    EXPECT_EQ(attr(24, 1), kGrBrightOnBlue);
    EXPECT_EQ(attr(24, 79), kGrBrightOnBlue);
    MensArgs centred;
    centred.col = rt::Value("C");
    MENS(0, "abcd", centred);
    EXPECT_EQ(row(24).substr(36, 6), "  abcd");   // column 38
    EXPECT_EQ(MENS().as_string(), "");
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_TRUE(term->snapshots.empty());
}

// Type 11 takes one key, here 'x', and leaves none pending. Afterwards the saved screen is exactly
// as it was.
TEST_F(CommonMensTest, Type11ShowsABoxWaitsAndRestores) {
    const std::string before = rt::SAVESCREEN();
    keys({'x'});
    MensArgs args;
    args.col = rt::Value(10);
    EXPECT_EQ(MENS(11, "Arquivo gravado", args).as_string(), "");
    ASSERT_EQ(term->snapshots.size(), 1u);
    // width 17: box from (19, 9) to (21, 26), text at (20, 10)
    const std::string& shown = term->snapshots[0];
    EXPECT_NE(shown.find("19 |         ┌────────────────┐"), std::string::npos) << shown;
    EXPECT_NE(shown.find("20 |         │Arquivo gravado │"), std::string::npos) << shown;
    EXPECT_NE(shown.find("21 |         └────────────────┘"), std::string::npos) << shown;
    EXPECT_EQ(rt::SAVESCREEN(), before);
    EXPECT_EQ(term->pending(), 0u);
}

TEST_F(CommonMensTest, BoxedMessageCoversWhatIsUnderItsInside) {
    // Rows 18 to 22 are filled with zeros, so any cell inside the box that was left unpainted
    // would show a zero.
    for (int row = 18; row <= 22; ++row) rt::at_say(row, 0, std::string(80, '0'));
    keys({ENTER});
    MensArgs args;
    args.col = rt::Value(10);
    MENS(11, "Nada declarado", args);
    ASSERT_EQ(term->snapshots.size(), 1u);
    EXPECT_NE(term->snapshots[0].find("│Nada declarado │"), std::string::npos) << term->snapshots[0];
}

TEST_F(CommonMensTest, DefaultColumnPutsTheRightEdgeAt75) {
    keys({ENTER});
    MENS(15, "abc");   // width 5: columns 70 .. 75, box from 69
    EXPECT_NE(term->snapshots[0].find("20 |" + std::string(69, ' ') + "│abc │"), std::string::npos)
        << term->snapshots[0];
}

// A one-line message wider than the screen is broken between words onto
// rows of its own, its box inside the screen.
TEST_F(CommonMensTest, AMessageWiderThanTheScreenStandsOnRows) {
    keys({ENTER});
    MENS(1, "Com prejuízo a compensar na Atividade Rural NÃO é vantajoso utilizar o desconto padrão."_cp);
    ASSERT_EQ(term->snapshots.size(), 1u);
    const std::string& shown = term->snapshots[0];
    // The first row is broken before "utilizar" and starts at column 17; the rest goes on the next
    // row.
    EXPECT_NE(shown.find("20 |" + std::string(17, ' ') + "Com prejuízo a compensar na Atividade Rural NÃO é vantajoso"),
              std::string::npos) << shown;
    EXPECT_NE(shown.find("21 |" + std::string(17, ' ') + "utilizar o desconto padrão. "), std::string::npos) << shown;
}

// The name "SN" lists the letters that are accepted. 'x' and Esc are passed over, and the
// lower-case 'n' comes back as "N".
TEST_F(CommonMensTest, Type12WaitsForAValidLetter) {
    keys({'x', ESC, 'n'});
    MensArgs args;
    args.name = "SN";
    EXPECT_EQ(MENS(12, "Confirma?", args).as_string(), "N");
    EXPECT_EQ(term->pending(), 0u);
}

// Type 13 opens window 10 without waiting for a key and records 9, 1 and 1 in TAM_OLD, NL_OLD and
// CONT_OLD. The 9 is the seven letters plus 2. A second message of the same width writes into the
// same window, and FECHAJAN(10) brings the screen back.
TEST_F(CommonMensTest, ProgressWindowStaysOpenAndIsReused) {
    const std::string before = rt::SAVESCREEN();
    MensArgs args;
    args.col = rt::Value(5);
    MENS(13, "Lendo 1", args);
    EXPECT_TRUE(window_saved(10));
    EXPECT_EQ(Global("TAM_OLD").integer(), 9);
    EXPECT_EQ(Global("NL_OLD").integer(), 1);
    EXPECT_EQ(Global("CONT_OLD").integer(), 1);
    EXPECT_EQ(row(20).substr(5, 7), "Lendo 1");
    MENS(13, "Lendo 2", args);
    EXPECT_EQ(row(20).substr(5, 7), "Lendo 2");
    FECHAJAN(10);
    EXPECT_EQ(rt::SAVESCREEN(), before);
    EXPECT_TRUE(term->snapshots.empty());
}

TEST_F(CommonMensTest, ProgressWindowOfAnotherSizeReplacesTheOld) {
    const std::string before = rt::SAVESCREEN();
    MensArgs args;
    args.col = rt::Value(5);
    MENS(13, "curto", args);
    MENS(13, "mensagem mais longa", args);
    // 21 is the nineteen letters plus 2, so the larger window took the place of the first, and one
    // FECHAJAN still restores the screen.
    EXPECT_EQ(Global("TAM_OLD").integer(), 21);
    EXPECT_EQ(row(20).substr(5, 19), "mensagem mais longa");
    FECHAJAN(10);
    EXPECT_EQ(rt::SAVESCREEN(), before);
}

TEST_F(CommonMensTest, ProgressAfterTheCallerClosedTheWindowOpensItAgain) {
    MensArgs args;
    args.col = rt::Value(5);
    MENS(13, "Lendo 1", args);
    FECHAJAN(10);
    const std::string before = rt::SAVESCREEN();
    // Once its window has been closed, the next type 13 call saves the screen again, so the second
    // FECHAJAN restores the state left by the first.
    MENS(13, "Lendo 2", args);
    EXPECT_TRUE(window_saved(10));
    FECHAJAN(10);
    EXPECT_EQ(rt::SAVESCREEN(), before);
}

TEST_F(CommonMensTest, EntryFieldAbandonedLeavesTheVariableEmpty) {
    Global("cVar").set(rt::Value("ABC  "));
    keys({ESC});
    MensArgs args;
    args.row = 20;
    args.col = rt::Value(2);
    args.lines = 1;
    args.name = "cVar";
    // Esc leaves the entry, and both the answer and the variable become empty rather than keeping
    // the old "ABC  ".
    const rt::Value answer = MENS(14, "Nome:", args);
    EXPECT_EQ(answer.as_string(), "");
    EXPECT_EQ(Global("cVar").text(), "");
}

TEST_F(CommonMensTest, EntryFieldSitsBehindTheText) {
    Global("cVar").set(rt::Value("ABC  "));
    keys({'J', 'O', 'S', 'E', ENTER});
    MensArgs args;
    args.col = rt::Value(2);
    args.name = "cVar";
    const rt::Value answer = MENS(14, "Nome:", args);
    // The typed letters replace the old value, and the answer keeps the field's five-character
    // width. Type 14 saves no window 10.
    EXPECT_EQ(answer.as_string(), "JOSE ");
    EXPECT_EQ(Global("cVar").text(), "JOSE ");
    // text at column 2, the field one blank behind it at column 8
    EXPECT_NE(term->snapshots.front().find("20 | │Nome: ABC  │"), std::string::npos) << term->snapshots.front();
    EXPECT_FALSE(window_saved(10));
}

TEST_F(CommonMensTest, NumericEntryWithPicture) {
    Global("nUsu").set(rt::Value(0));
    keys({'0', '7'});   // typing past the end leaves the field
    MensArgs args;
    args.col = rt::Value(2);
    args.name = "nUsu";
    args.width = 2;
    args.picture = "@z 99";
    // With width 2, the second digit fills the field and ends the entry without Enter. On the
    // second entry Esc answers 0, even though the variable held 5.
    EXPECT_EQ(MENS(14, "Terminal:", args).as_number(), 7);
    Global("nUsu").set(rt::Value(5));
    keys({ESC});
    EXPECT_EQ(MENS(14, "Terminal:", args).as_number(), 0);
}

TEST_F(CommonMensTest, EntryValidationMustHold) {
    Global("nVal").set(rt::Value(0));
    // 5 is refused by the validation, 12 is taken
    keys({'5', ENTER, '1', '2', ENTER});
    MensArgs args;
    args.col = rt::Value(2);
    args.name = "nVal";
    args.width = 3;
    args.picture = "999";
    args.valid = "nVal > 10";
    // The entry keeps asking until the expression given in valid holds for the variable.
    EXPECT_EQ(MENS(14, "Valor:", args).as_number(), 12);
}

// Text takes its own length, a number takes 10 unless a width is given, a date takes 8 and a
// logical takes 1.
TEST(CommonEntryWidth, ByType) {
    EXPECT_EQ(entry_width(rt::Value("abcd"), 0), 4);
    EXPECT_EQ(entry_width(rt::Value(12), 0), 10);
    EXPECT_EQ(entry_width(rt::Value(12), 3), 3);
    EXPECT_EQ(entry_width(rt::Value(rt::Date::from_ymd(2012, 1, 1)), 0), 8);
    EXPECT_EQ(entry_width(rt::Value(true), 0), 1);
}

}  // namespace
}  // namespace qv::common::testing

namespace qv::common::testing {
namespace {

TEST_F(CommonMensTest, ShadowedMessageWindow) {
    keys({ENTER});
    MensArgs args;
    args.col = rt::Value(10);
    args.row = 5;
    MENS(75, "Sombra", args);
    // width 6 + 2 + 1 = 9, margin 17: the text in colour 1 with the shadow
    // right behind it, the bottom shadow (margin - left + 2 = 9 cells) one row
    // down from column 11
    const std::string& shown = term->snapshots.at(0);
    EXPECT_NE(shown.find("05 |          Sombra░░"), std::string::npos) << shown;
    EXPECT_NE(shown.find("06 |           ░░░░░░░░░ "), std::string::npos) << shown;
    // The last check reads the snapshot's attribute runs for row 5: one attribute covers the text
    // in columns 10 to 15, another the shadow in 16 and 17.
    EXPECT_NE(shown.find("1E 10-15, 3F 16-17"), std::string::npos) << shown;
}

}  // namespace
}  // namespace qv::common::testing
