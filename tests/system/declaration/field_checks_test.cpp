// The checks of the identification page: yes/no marks, receipt check
// digits, automatic debit dates, departure dates, and the look-ups that
// open the pick list instead of refusing.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "../system_fixture.hpp"
#include "../taxpayer_holder.hpp"
#include "declaration/entry/dependant_count.hpp"
#include "declaration/entry/field_checks.hpp"
#include "runtime/core/clock.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/ui/read.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::declaration {
namespace {

using rt::Value;

class FieldChecks : public test_support::FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        // Registers the routines under the names the tests call (VENROREC, VE_LETRSN, VESIGLA,
        // ANO_CERTO, VEESTADO, VERPROF, INFO_CONJU), so check() can reach them by name through
        // rt::call_function.
        register_field_check_routines();
    }
    // Calls a registered routine by name with the given arguments and reads its result as a
    // yes/no. The arguments are copied into a vector first, because the span passed on needs
    // storage that stays alive for the whole call.
    bool check(const char* name, std::initializer_list<Value> args) {
        const std::vector<Value> a(args);
        return rt::call_function(name, std::span<const Value>(a)).as_bool();
    }
    // Reads a work variable as text. A field check writes its result back into variables such as
    // NRORECIBO or MUNICIPIO, and the tests read it through here.
    std::string var(const char* name) { return rt::variables().get(name).as_string(); }
};

TEST_F(FieldChecks, ReceiptGetsItsDigitsOnlyWhenTheNumberIsComplete) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* kept;
    };
    // Each row gives the text typed, whether it is accepted, and the text kept. Ten digits
    // followed by blanks get their two check digits, so "1234567890" becomes "123456789091". A
    // full number with the right digits stays as typed. Wrong digits or a partial number are
    // refused but left unchanged. An all-blank field is accepted as it is.
    const Case cases[] = {{"1234567890  ", true, "123456789091"},
                          {"123456789091", true, "123456789091"},
                          {"123456789092", false, "123456789092"},
                          {"12345       ", false, "12345       "},
                          {"            ", true, "            "}};
    for (const Case& c : cases) {
        bool accepted = false;
        EXPECT_EQ(checked_receipt(c.typed, accepted), c.kept) << c.typed;
        EXPECT_EQ(accepted, c.accepted) << c.typed;
    }
    rt::variables().set("NRORECIBO", Value("1234567890  "));
    // Given a variable name with "M->", the routine writes the completed number back into that
    // variable.
    EXPECT_TRUE(check("VENROREC", {Value("M->NRORECIBO"), Value(1)}));
    EXPECT_EQ(var("NRORECIBO"), "123456789091");
    // The Enter is queued before the refused call, so the wait that follows its message is
    // answered and the test does not hang.
    keys({rt::key::ENTER});
    EXPECT_FALSE(check("VENROREC", {Value("123456789000"), Value(1)}));
    EXPECT_TRUE(term->showed("Número do recibo inválido"));
}

TEST_F(FieldChecks, YesNoMarksAndStates) {
    // A blank counts as an answer, so an untouched field passes.
    for (const char* ok : {"S", "N", " "}) EXPECT_TRUE(check("VE_LETRSN", {Value(ok)})) << ok;
    keys({rt::key::ENTER});
    EXPECT_FALSE(check("VE_LETRSN", {Value("X")}));
    EXPECT_TRUE(term->showed("Digite S de sim ou N de nao"));
    EXPECT_TRUE(check("VESIGLA", {Value("SP")}));
    // "EX" is taken as a state mark, the one the abroad case below uses; "XX" is refused.
    EXPECT_TRUE(check("VESIGLA", {Value("EX")}));
    EXPECT_FALSE(check("VESIGLA", {Value("XX")}));
}

TEST_F(FieldChecks, AutomaticDebitOpenUntilTheQuotaDates) {
    const auto day = [](int m, int d) { return rt::Date::from_ymd(2012, m, d); };
    // The first argument is the number of quotas and the second the date. With zero quotas the
    // debit is never open. With one quota it is open through March 31 and shut on April 1. With
    // three quotas it runs through April 30.
    EXPECT_FALSE(debit_open(0, day(3, 1)));
    EXPECT_TRUE(debit_open(1, day(3, 31)));
    EXPECT_FALSE(debit_open(1, day(4, 1)));
    EXPECT_TRUE(debit_open(3, day(4, 30)));
    EXPECT_FALSE(debit_open(3, day(5, 1)));
}

TEST_F(FieldChecks, ResidenceDateMayEqualTheDeparture) {
    rt::variables().set("DATASAIDA", Value(rt::Date::from_ymd(2011, 6, 10)));
    // Mode 2 compares the date with DATASAIDA: the same day passes, and the day after is refused
    // with the message checked below.
    EXPECT_TRUE(check("ANO_CERTO", {Value(rt::Date::from_ymd(2011, 6, 10)), Value(2)}));
    keys({rt::key::ENTER, rt::key::ENTER});
    EXPECT_FALSE(check("ANO_CERTO", {Value(rt::Date::from_ymd(2011, 6, 11)), Value(2)}));
    EXPECT_TRUE(term->showed("A data de residente deve ser anterior a de saída"));
    // In mode 1, a date in 2012 is refused.
    EXPECT_FALSE(check("ANO_CERTO", {Value(rt::Date::from_ymd(2012, 1, 2)), Value(1)}));
}

TEST_F(FieldChecks, AbroadSetsBrasilia) {
    rt::variables().set("MUNICIPIO", Value(rt::SPACE(30)));
    rt::variables().set("CODPAIS", Value("999"));
    rt::variables().set("CODEMB", Value(rt::SPACE(3)));
    // Entering "EX" opens the country list and then the embassy list; both are left with Esc.
    // CODPAIS keeps its 999 and the town is set to Brasilia with code 9701.
    keys({rt::key::ESC, rt::key::ESC});   // the country and embassy lists
    EXPECT_TRUE(check("VEESTADO", {Value("EX"), Value("M->MUNICIPIO"), Value(1)}));
    EXPECT_TRUE(term->showed("Nome do País"));
    EXPECT_EQ(var("CODPAIS"), "999");
    EXPECT_EQ(var("MUNICIPIO"), rt::PADR("Brasilia", 29));
    EXPECT_EQ(var("CODMUNI"), "9701");
}

// A municipality not of the state opens the state's list where the name
// typed would stand among its towns; a typed letter jumps to the first name
// with it and Enter fills the field.
TEST_F(FieldChecks, WrongMunicipalityOpensTheListInsteadOfRefusing) {
    // typed is keyed into the field. in_list holds the keys pressed once the state's list has
    // opened. town and code are what the field and CODMUNI must hold afterwards.
    struct Case {
        const char* typed;
        std::vector<int> in_list;
        const char* town;
        const char* code;
    } cases[] = {
        {"Xyzzy", {'c', rt::key::ENTER}, "Cabreúva", "6269"},
        // No town of SP is spelled so: the list opens on the first after it.
        {"SAO PAULO", {rt::key::ENTER}, "Sarapuí", "7123"},
    };
    for (const Case& c : cases) {
        rt::variables().set("UF", Value("SP"));
        rt::variables().set("MUNICIPIO", Value(rt::SPACE(30)));
        rt::variables().set("CODMUNI", Value(rt::SPACE(4)));
        // Binding VEESTADO as the field's valid clause makes READ run it when the field is left,
        // as the entry page does.
        rt::at_get(5, 10, "M->MUNICIPIO").valid("VEESTADO(UF, \"M->MUNICIPIO\", 1)");
        for (char ch : std::string(c.typed)) term->feed(ch);
        // Enter leaves the field and starts the check. The list keys queued after it are read by
        // the list the check opens.
        keys({rt::key::ENTER});
        for (const int k : c.in_list) term->feed(k);
        EXPECT_TRUE(rt::READ());
        EXPECT_TRUE(term->showed("Nome dos municípios"));
        // Towns are stored in CP850, so the expected UTF-8 name is converted before the
        // comparison.
        EXPECT_EQ(rt::TRIM(var("MUNICIPIO")), rt::utf8_to_cp850(c.town)) << c.typed;
        EXPECT_EQ(var("CODMUNI"), c.code) << c.typed;
    }
}

// A company's city (mode 4) or a property's town (mode 3) is read on its own
// form: the identification page's town, code, country and embassy are not
// written over that form's lines.
TEST_F(FieldChecks, ATownOnAnotherFormLeavesThatFormsLinesAlone) {
    for (const int mode : {3, 4}) {
        // The whole screen is filled with 'x', so any text the check paints outside its list would
        // show up in the row comparison below.
        for (int r = 0; r < 25; ++r) rt::at_say(r, 0, std::string(80, 'x'));
        const char* var = mode == 4 ? "CID_SOCIE" : "MUNICIMO";
        rt::variables().set(var, Value(rt::PADR("Xyzzy", 30)));
        const std::pair<const char*, int> page_vars[] = {{"UF", 2}, {"MUNICIPIO", 30}, {"CODMUNI", 4}, {"CODPAIS", 3}, {"CODEMB", 3}};
        // The identification page's variables are blanked. The town is then looked up for mode 3
        // or 4 only, writing into the variable named by the second argument.
        for (const auto& [v, width] : page_vars) rt::variables().set(v, Value(rt::SPACE(width)));
        keys({'c', rt::key::ENTER});   // the state's list: the first town with "c"
        EXPECT_TRUE(check("VEESTADO", {Value("SP"), Value(std::string("M->") + var), Value(mode)}));
        EXPECT_EQ(rt::TRIM(this->var(var)), rt::utf8_to_cp850("Cabreúva")) << mode;
        for (int r = 0; r < 24; ++r) EXPECT_EQ(term->text(r), std::string(80, 'x')) << mode << " " << r;
    }
}

TEST_F(FieldChecks, UnknownOccupationOpensTheListAndTypingJumps) {
    // With CODAT 11, the code 999 is not on the occupation list. The check therefore opens the
    // list, where '2' jumps to the first entry it matches and Enter takes code 211 with its name.
    rt::variables().set("CODAT", Value("11"));
    rt::variables().set("CDPRO", Value("999"));
    rt::variables().set("OCUPACAO", Value(rt::SPACE(69)));
    rt::at_get(5, 10, "M->CDPRO").valid("VERPROF()");
    keys({rt::key::ENTER, '2', rt::key::ENTER});
    EXPECT_TRUE(rt::READ());
    EXPECT_EQ(var("CDPRO"), "211");
    EXPECT_EQ(rt::TRIM(var("OCUPACAO")), rt::utf8_to_cp850("Matemático, estatístico, atuário e afins"));
}

}  // namespace
}  // namespace qv::declaration

namespace qv::declaration {
namespace {

// Runs the spouse look-up against register table 9. SetUp stores this taxpayer's own row and sets
// the spouse's CPF with the mark I9_4 "S". Each test adds the spouse's row before calling
// INFO_CONJU in mode 2.
class SpouseFetch : public FieldChecks {
protected:
    void SetUp() override {
        FieldChecks::SetUp();
        ASSERT_TRUE(tables::ABERTURA(9));
        add("11111111111", "N", 0, "N");
        rt::variables().set("CPFCONJU", Value("22222222222"));
        rt::variables().set("I9_4", Value("S"));
        rt::variables().set("I9_5", Value("N"));
        rt::variables().set("CONJUNTA", Value("N"));
        rt::variables().set("DIRCONJU", Value(rt::SPACE(80)));
    }
    // Every row carries the same fixed amounts, apart from the model, the taxable income and the
    // mark. The tests below can therefore trace each copied result back to a single field.
    void add(const char* cpf, const char* model, double taxable, const char* mark) {
        rt::table::Table& t = *tables::ws().table(9);
        tables::ws().select(9);
        ASSERT_TRUE(tables::ADD_REC(1));
        t.put("CPF", Value(cpf));
        t.put("USAPADRAO", Value(model));
        t.put("I9_4", Value(mark));
        t.put("SALDO", Value(100.0));
        const std::pair<const char*, double> amounts[] = {{"I13_20", taxable}, {"I13_35", 300.0}, {"I13_24", 100.0},
                                                          {"I13_27", 40.0},    {"I13_28", 2.0},   {"I13_44", 50.0},
                                                          {"I13_45", 20.0},    {"EXGSUSP", 5.0}};
        for (const auto& [f, v] : amounts) t.put(f, Value(v));
        t.commit();
        t.unlock();
    }
    double n(const char* name) { return rt::variables().get(name).as_number(); }
};

TEST_F(SpouseFetch, CompleteModelCopiesTheSpouseResults) {
    add("22222222222", "N", 1000.0, "N");
    EXPECT_TRUE(check("INFO_CONJU", {Value(2)}));
    EXPECT_EQ(n("I13_1C"), 1000.0);
    // I13_2C, I13_3C and I13_5C below take I13_44 (50), I13_45 (20) and EXGSUSP (5) as stored.
    EXPECT_EQ(n("I13_4C"), 200.0);   // tax 300 less 100 withheld
    EXPECT_EQ(n("I13_2C"), 50.0);
    EXPECT_EQ(n("I13_3C"), 20.0);
    EXPECT_EQ(n("I13_5C"), 5.0);
    EXPECT_EQ(n("I9_2"), 875.0);
    EXPECT_EQ(n("I9_3"), 100.0);
    EXPECT_EQ(var("CONJPAD"), "N");
    EXPECT_EQ(var("I9_4"), "S");
}

TEST_F(SpouseFetch, SimplifiedModelTakesBothTaxLines) {
    add("22222222222", "S", 1000.0, "N");
    EXPECT_TRUE(check("INFO_CONJU", {Value(2)}));
    // In the simplified model the tax is I13_27 (40) plus I13_28 (2), giving 42.
    EXPECT_EQ(n("I13_4C"), 42.0);
    EXPECT_EQ(n("I9_2"), 1033.0);
}

TEST_F(SpouseFetch, MarkOnBothSpousesIsTakenOffTheOther) {
    add("22222222222", "N", 1000.0, "S");
    // The Enter answers the question raised because both declarations carry the mark. The spouse's
    // row loses its mark, and the fetch still fills I13_1C.
    keys({rt::key::ENTER});   // "Sim"
    EXPECT_TRUE(check("INFO_CONJU", {Value(2)}));
    rt::table::Table& reg = *tables::ws().table(9);
    reg.set_order(1);
    ASSERT_TRUE(reg.seek(Value("22222222222")));
    EXPECT_EQ(reg.get("I9_4").as_string(), "N");
    EXPECT_EQ(n("I13_1C"), 1000.0);
}

// The spouse's declaration open on another terminal: its mark is not
// taken off (that terminal's save would put it back), it is said, and
// nothing is fetched.
TEST_F(SpouseFetch, TheMarkOfASpouseOpenOnAnotherTerminalStaysAndItIsSaid) {
    add("22222222222", "N", 1000.0, "S");
    // Holds the spouse's declaration as terminal "05" for the rest of the test. The check's result
    // is not asserted; only the notice, the untouched mark and the empty I13_1C are.
    test_support::TaxpayerHolder holder(client, "22222222222", "05");
    keys({rt::key::ENTER, rt::key::ENTER});   // "Sim"; the notice
    check("INFO_CONJU", {Value(2)});
    EXPECT_TRUE(term->showed("Contribuinte 222.222.222-22 em uso no terminal 05.")) << term->all_snapshots();
    rt::table::Table& reg = *tables::ws().table(9);
    reg.set_order(1);
    ASSERT_TRUE(reg.seek(Value("22222222222")));
    EXPECT_EQ(reg.get("I9_4").as_string(), "S");
    EXPECT_EQ(n("I13_1C"), 0.0);
}

// A spouse in no folder of the list: the clerk names another folder, where
// the search runs again; a folder that does not exist is said and asked
// again; Esc gives up and keeps nothing.
TEST_F(SpouseFetch, SpouseInNoListedFolderIsSoughtInTheFolderNamedOrGivenUp) {
    const std::string elsewhere = root + "/longe/";
    std::filesystem::create_directories(elsewhere);
    // The spouse's row is written only under the other folder. The client folder is then set back,
    // so the first search cannot find it.
    tables::set_client_folder(elsewhere);
    ASSERT_TRUE(tables::ABERTURA(9));
    add("22222222222", "N", 1000.0, "N");
    tables::ws().close(9);
    tables::set_client_folder(client);
    ASSERT_TRUE(tables::ABERTURA(9));
    struct Case { std::string typed, said; const char* mark; double base; std::string folder; };
    // Esc at the folder prompt gives up. A folder that does not exist is reported, the prompt asks
    // again, and Esc then gives up. The folder holding the row is searched: the mark stays "S",
    // 1000 is fetched and DIRCONJU keeps the folder.
    const Case cases[] = {
        {"\x1b", "Informe uma nova pasta para a busca ou Tecle ESC para", "N", 0, ""},
        {root + "/nada\r\r\x1b", "Drive e/ou Diretório " + root + "/nada inexistente !!", "N", 0, ""},
        {elsewhere + "\r", "Use F1 p/ ver os nomes nessa pasta ou F2 para", "S", 1000, elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The mark, the folder and the fetched income are reset for each case, so one case's
        // result cannot satisfy the next.
        rt::variables().set("I9_4", Value("S"));
        rt::variables().set("DIRCONJU", Value(rt::SPACE(80)));
        rt::variables().set("I13_1C", Value(0.0));
        term->snapshots.clear();
        for (const char k : c.typed) term->feed(static_cast<unsigned char>(k));
        EXPECT_TRUE(check("INFO_CONJU", {Value(2)}));
        EXPECT_TRUE(term->showed(c.said)) << term->all_snapshots();
        EXPECT_EQ(var("I9_4"), c.mark);
        EXPECT_EQ(n("I13_1C"), c.base);
        EXPECT_EQ(rt::TRIM(var("DIRCONJU")), c.folder);
        // The search changes folders, and the client folder must be the same again after every
        // case.
        EXPECT_EQ(tables::client_folder(), client);
    }
    // The spouse's declaration is told where this one lies.
    tables::set_client_folder(elsewhere);
    tables::ws().close(9);
    ASSERT_TRUE(tables::ABERTURA(9));
    rt::table::Table& reg = *tables::ws().table(9);
    reg.set_order(1);
    ASSERT_TRUE(reg.seek(Value("22222222222")));
    EXPECT_EQ(rt::TRIM(reg.get("DIRCONJU").as_string()), client);
}

}  // namespace
}  // namespace qv::declaration

namespace qv::declaration {
namespace {

// The whole list is counted even under the view the payee check of an
// alimony payment leaves on it; an heir (100) is neither counted nor numbered.
TEST_F(FieldChecks, DependantsAndAlimonyCountedAndNumbered) {
    ASSERT_TRUE(tables::ABERTURA(3));
    rt::table::Table& t = *tables::ws().table(3);
    // Each pair is a dependant code and the number expected in NRODEPEN. Codes 11, 21 and 31 count
    // as dependants, and 98 and 99 as alimony. All five are numbered 1 to 5 in the order they were
    // added, while the heir, 100, gets 0.
    const std::pair<int, int> rows[] = {{11, 1}, {98, 2}, {100, 0}, {21, 3}, {99, 4}, {31, 5}};
    for (const auto& [code, number] : rows) {
        ASSERT_TRUE(tables::ADD_REC(1));
        t.put("CODIDEPEN", Value(code));
        t.commit();
        t.unlock();
    }
    // The view set here shows only the code-99 row. Counting three dependants and two alimony
    // payments anyway shows that the count reads the whole table.
    t.set_filter([&t] { return t.get("CODIDEPEN").as_number() == 99; }, "codidepen==99");
    const DependantCount count = count_dependants(t);
    EXPECT_EQ(count.dependants, 3);
    EXPECT_EQ(count.alimony, 2);
    t.go_top();
    // Walks the rows in the order they were added; each carries the number count_dependants wrote.
    for (const auto& [code, number] : rows) {
        EXPECT_EQ(t.get("NRODEPEN").as_number(), number) << "code " << code;
        t.skip();
    }
}

}  // namespace
}  // namespace qv::declaration
