// The delivered code tables: installed from the shipped lists, readable by
// code, and a missing one behaving as an empty table.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/table.hpp"
#include "common/help.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/reference_tables.hpp"
#include "tables_fixture.hpp"

namespace qv::tables::testing {
namespace {

namespace fs = std::filesystem;
namespace tb = rt::table;
using namespace rt::literals;

// open() records a failed ABERTURA as a test failure, then throws if the area is still empty, so
// the test stops instead of dereferencing a null table.
class ReferenceTest : public TablesTest {
protected:

    tb::Table& open(int code) {
        EXPECT_TRUE(ABERTURA(code)) << code;
        tb::Table* t = ws().table(code);
        if (!t) throw std::runtime_error("area " + std::to_string(code) + " closed");
        return *t;
    }
    std::string text(tb::Table& t, const char* field) { return rt::TRIM(t.get(field).as_string()); }
};

// install_reference_tables returns how many tables it created: 18 into an empty program folder,
// then 0 once each file exists. No snapshot means no alert waited for a key while the tables were
// opened.
TEST_F(ReferenceTest, FreshInstallationOpensEveryReferenceTableSilently) {
    EXPECT_EQ(install_reference_tables(prog), 18);
    for (int code : {41, 45, 46, 47, 48, 49, 51, 55, 58, 59, 60, 61, 62, 64, 65, 66, 69}) {
        EXPECT_TRUE(ABERTURA(code)) << code;
        EXPECT_NE(ws().table(code), nullptr) << code;
    }
    EXPECT_TRUE(term->snapshots.empty()) << "an alert was shown";
    EXPECT_EQ(install_reference_tables(prog), 0);   // nothing missing any more
}

// The help texts shipped: every topic the help menu reaches (the general
// help, the functions and each screen of the declaration) has its text,
// and a topic without one says so.
TEST_F(ReferenceTest, ShippedHelpCoversEveryScreenAndSaysWhenATopicHasNone) {
    // The help table carries a memo file (.dbt) beside its .dbf. The topics are GERAL, FUNCOES,
    // CPF, TELA22, TELA23 and TELA01 to TELA17, the last padded to two digits by STRZERO.
    ASSERT_TRUE(build_reference_table(45, prog + "HELPTXT.dbf", reference_data_folder()));
    EXPECT_TRUE(exists(prog + "HELPTXT.dbt"));
    rt::variables().set("LTOHELP", rt::Value(false));
    std::vector<std::string> topics{"GERAL", "FUNCOES", "CPF", "TELA22", "TELA23"};
    for (int screen = 1; screen <= 17; ++screen) topics.push_back("TELA" + rt::STRZERO(screen, 2));
    for (const std::string& topic : topics) {
        SCOPED_TRACE(topic);
        // Each TXT_HELP call is fed one Esc and must wait exactly once, so each topic yields a
        // single snapshot to inspect.
        term->snapshots.clear();
        keys({rt::key::ESC});
        common::TXT_HELP(topic);
        ASSERT_EQ(term->snapshots.size(), 1u);
        EXPECT_NE(term->snapshots[0].find("A J U D A"), std::string::npos) << term->snapshots[0];
        EXPECT_EQ(term->snapshots[0].find("Sem ajuda"), std::string::npos);
    }
    term->snapshots.clear();
    // NOMEAG has no text, so the notice is shown instead, and the queued Enter dismisses it.
    keys({rt::key::ENTER});
    common::TXT_HELP("NOMEAG");
    EXPECT_TRUE(term->showed("Sem ajuda para este tópico")) << term->all_snapshots();
    // The functions' help names the keys as the pages take them: Alt+S
    // opens the calculator and Alt+F2 the field's help.
    term->snapshots.clear();
    keys({rt::key::ESC});
    common::TXT_HELP("FUNCOES");
    EXPECT_TRUE(term->showed("Alt+S        calculadora")) << term->all_snapshots();
    EXPECT_TRUE(term->showed("Alt+F2 a ajuda do campo")) << term->all_snapshots();
    // F2 and F3 choose their pages from the lists and the menu only.
    EXPECT_TRUE(term->showed("F1, F4..F10  vão às telas 1 e 4 a 10; F2 e F3 às")) << term->all_snapshots();
    // The screen of the assets says what the screen is.
    term->snapshots.clear();
    keys({rt::key::ESC});
    common::TXT_HELP("TELA05");
    EXPECT_TRUE(term->showed("Declaração de bens e direitos")) << term->all_snapshots();
}

// The first opening of area 46 builds both CODBENS.dbf and its .cdx index from the shipped list.
// Keys are numeric, and text is stored in CP850, which is why the expected description passes
// through the _cp literal.
TEST_F(ReferenceTest, TablesAreBuiltOnFirstOpeningWhenMissing) {
    tb::Table& assets = open(46);
    EXPECT_TRUE(exists(prog + "CODBENS.dbf"));
    EXPECT_TRUE(exists(prog + "CODBENS.cdx"));
    ASSERT_TRUE(assets.seek(rt::Value(11)));
    EXPECT_EQ(text(assets, "DESCBENS"), "Apartamento");
    ASSERT_TRUE(assets.seek(rt::Value(1)));
    EXPECT_EQ(text(assets, "DESCBENS"), "Prédio residencial"_cp);   // CP850 inside
    EXPECT_EQ(assets.lastrec(), 50u);
}

// Each list is sought with a key of its own type: numbers for areas 49, 48 and 47, and the text
// "105" for the countries.
TEST_F(ReferenceTest, CodeListsReadByTheirKeys) {
    tb::Table& payments = open(49);
    ASSERT_TRUE(payments.seek(rt::Value(50)));
    EXPECT_NE(text(payments, "DESCDOA").find("Previdência"_cp), std::string::npos);
    tb::Table& debts = open(48);
    EXPECT_EQ(debts.lastrec(), 6u);
    ASSERT_TRUE(debts.seek(rt::Value(11)));
    EXPECT_EQ(text(debts, "DESCDIV"), "Estabelecimento bancário comercial"_cp);
    tb::Table& dependants = open(47);
    EXPECT_TRUE(dependants.seek(rt::Value(21)));
    tb::Table& countries = open(60);
    ASSERT_TRUE(countries.seek(rt::Value("105")));
    EXPECT_EQ(text(countries, "NOMPAIS"), "Brasil");
}

// Every payment code that the declaration's totals, check and file name is
// in the shipped list, so that keyed in the payments grid it is found.
TEST_F(ReferenceTest, PaymentCodesHoldEveryCodeTheDeclarationUses) {
    tb::Table& payments = open(49);
    // The list holds 20 single codes plus the ranges 9..22 (14), 40..44 (5) and 90..99 (10), 49 in
    // all. lastrec equal to that count proves the shipped list holds these codes and no others.
    std::vector<int> codes{1, 2, 26, 30, 31, 33, 34, 36, 38, 39, 50, 60, 61, 62, 66, 70, 71, 76, 80, 81};
    for (const auto& [from, to] : {std::pair{9, 22}, {40, 44}, {90, 99}})
        for (int code = from; code <= to; ++code) codes.push_back(code);
    for (int code : codes) {
        ASSERT_TRUE(payments.seek(rt::Value(code))) << code;
        EXPECT_FALSE(text(payments, "DESCDOA").empty()) << code;
    }
    EXPECT_EQ(payments.lastrec(), codes.size());
    ASSERT_TRUE(payments.seek(rt::Value(12)));
    EXPECT_EQ(text(payments, "DESCDOA"), "Psicólogos no Brasil"_cp);
    // The longest description is cut to the field's 80 characters.
    ASSERT_TRUE(payments.seek(rt::Value(34)));
    EXPECT_EQ(text(payments, "DESCDOA"),
              "Pensão alimentícia - separação/divórcio por escritura pública paga a não residen"_cp);
}

// A program folder made by an earlier version, whose payment codes and
// help texts an office changed, gets at the next start the codes and
// topics shipped now, and keeps every row it had.
TEST_F(ReferenceTest, OldFolderGetsTheShippedCodesAndKeepsTheOfficesOwn) {
    // The old folder starts with only codes 10 and 30 and the topic TELA01. The office then edits
    // code 30 and topic TELA01 and adds code 89, each write locked with REC_LOCK or ADD_REC and
    // released with unlock.
    const std::string old = root + "/oldlists/";
    fs::create_directories(old);
    fs::copy_file(reference_data_folder() + "bens.csv", old + "bens.csv");
    std::ofstream(old + "pagamentos.csv") << "codigo,descricao\n10,Médicos\n30,Pensão alimentícia judicial\n";
    std::ofstream(old + "ajuda.csv") << "topico,texto\nTELA01,Rendimentos\n";
    ASSERT_TRUE(build_reference_table(49, prog + "DESPESA.dbf", old));
    ASSERT_TRUE(build_reference_table(45, prog + "HELPTXT.dbf", old));
    tb::Table& payments = open(49);
    ASSERT_TRUE(payments.seek(rt::Value(30)));
    ASSERT_TRUE(REC_LOCK(1));
    payments.put("DESCDOA", rt::Value("PENSAO DO ESCRITORIO"));
    payments.unlock();
    ASSERT_TRUE(ADD_REC(1));
    payments.put("CODDES", rt::Value(89));
    payments.put("DESCDOA", rt::Value("CODIGO DO ESCRITORIO"));
    payments.unlock();
    tb::Table& help = open(45);
    ASSERT_TRUE(help.seek(rt::Value("TELA01")));
    ASSERT_TRUE(REC_LOCK(1));
    help.put("TEXTO", rt::Value("Texto do escritorio"));
    help.unlock();
    // Every area is closed before completion, so complete_reference_table works from the files as
    // saved.
    ws().close_all();

    // Completing adds only codes the table lacks: the 49 shipped minus 10 and 30 gives 47. A
    // second call finds nothing missing. The table ends with 50 rows: the 2 old ones, the office's
    // 89 and the 47 added.
    EXPECT_EQ(complete_reference_table(49), 47);   // the 49 shipped but 10 and 30
    EXPECT_GT(complete_reference_table(45), 300);
    EXPECT_EQ(complete_reference_table(49), 0);
    tb::Table& now = open(49);
    EXPECT_EQ(now.lastrec(), 50u);
    // Code 10 keeps the old list's text and code 30 keeps the office's, while 31 and 98 carry the
    // shipped text. The CSV was written in UTF-8, so each expectation is converted to CP850 for
    // the comparison.
    for (const auto& [code, description] : {std::pair{10, "Médicos"}, {30, "PENSAO DO ESCRITORIO"},
                                            {31, "Pensão alimentícia judicial paga a não residente no Brasil"},
                                            {89, "CODIGO DO ESCRITORIO"}, {98, "Doações a partidos políticos, comitês financeiros e candidatos"}}) {
        ASSERT_TRUE(now.seek(rt::Value(code))) << code;
        EXPECT_EQ(text(now, "DESCDOA"), rt::utf8_to_cp850(description)) << code;
    }
    tb::Table& topics = open(45);
    ASSERT_TRUE(topics.seek(rt::Value("TELA01")));
    // The office's help text for TELA01 survives completion, while a topic absent before (I6_3)
    // arrives with the shipped text.
    EXPECT_EQ(topics.get("TEXTO").as_string(), "Texto do escritorio");
    ASSERT_TRUE(topics.seek(rt::Value("I6_3")));
    EXPECT_NE(topics.get("TEXTO").as_string().find("Código do pagamento"_cp), std::string::npos);
}

// Occupation descriptions fill their 69-character field with padding. Order 2 exists and holds
// rows, and the nature descriptions are 58 characters wide.
TEST_F(ReferenceTest, OccupationsFitTheRegisterAndSeekByText) {
    tb::Table& occupations = open(58);
    EXPECT_TRUE(exists(prog + "OCUPACAB.cdx"));
    ASSERT_TRUE(occupations.seek(rt::Value("101")));
    EXPECT_EQ(occupations.get("OCUPACAO").as_string().size(), 69u);
    occupations.set_order(2);
    occupations.go_top();
    EXPECT_FALSE(occupations.eof());
    tb::Table& natures = open(59);
    EXPECT_TRUE(exists(prog + "CODNATB.cdx"));
    ASSERT_TRUE(natures.seek(rt::Value("01")));
    EXPECT_EQ(natures.get("DESCRAT").as_string().size(), 58u);
}

TEST_F(ReferenceTest, MunicipalitiesCarryTaxCodesAndTheStateRows) {
    tb::Table& munis = open(64);
    // The table holds 5565 municipalities plus 28 extra rows. Each extra row has a blank UNIFED
    // and a name with a dash at its fourth character, and the loop counts them.
    EXPECT_EQ(munis.lastrec(), 5565u + 28u);
    bool brasilia = false;
    int states = 0;
    for (munis.go_top(); !munis.eof(); munis.skip(1)) {
        const std::string uf = munis.get("UNIFED").as_string();
        const std::string name = text(munis, "NOMEMUNI");
        if (rt::TRIM(uf).empty()) {
            ++states;
            EXPECT_EQ(name.substr(3, 1), "-") << name;   // "SP - São Paulo"
        }
        if (munis.get("NROMUNI").as_string() == "9701") {
            brasilia = true;
            EXPECT_EQ(name, "Brasília"_cp);
            EXPECT_EQ(uf, "DF");
        }
    }
    EXPECT_TRUE(brasilia);
    EXPECT_EQ(states, 28);
}

// Rates are keyed by year and month as six-digit text. TJM is the month's rate and SIMB_MOED is
// padded to four characters.
TEST_F(ReferenceTest, SelicRatesByYearAndMonth) {
    tb::Table& selic = open(51);
    ASSERT_TRUE(selic.seek(rt::Value("201102")));
    EXPECT_DOUBLE_EQ(selic.get("TJM").as_number(), 0.84);
    EXPECT_EQ(selic.get("SIMB_MOED").as_string(), "R$  ");
    ASSERT_TRUE(selic.seek(rt::Value("201103")));
    EXPECT_DOUBLE_EQ(selic.get("TJM").as_number(), 0.92);
}

// Banks are keyed by the three-digit text code and carry an OK field, street types are keyed by
// their abbreviation, and statuses by number.
TEST_F(ReferenceTest, BanksStreetTypesAndStatuses) {
    tb::Table& banks = open(55);
    EXPECT_TRUE(exists(prog + "BANCOSB.cdx"));
    ASSERT_TRUE(banks.seek(rt::Value("001")));
    EXPECT_EQ(text(banks, "NOMEBAN"), "Banco do Brasil S.A.");
    EXPECT_GE(banks.field_index("OK"), 0);
    tb::Table& streets = open(65);
    ASSERT_TRUE(streets.seek(rt::Value("RUA")));
    EXPECT_EQ(text(streets, "NOMELOGRA"), "Rua");
    tb::Table& status = open(66);
    for (int code : {2, 7, 9}) EXPECT_TRUE(status.seek(rt::Value(code))) << code;
}

// An installed table is never rebuilt, so the edit made through area 66 survives a second
// install_reference_tables.
TEST_F(ReferenceTest, InstalledTablesAreNotOverwritten) {
    tb::Table& status = open(66);
    ASSERT_TRUE(status.seek(rt::Value(2)));
    ASSERT_TRUE(REC_LOCK(1));
    status.put("DESCRICAO", rt::Value("Digitando"));
    status.unlock();
    ws().close_all();
    install_reference_tables(prog);
    tb::Table& again = open(66);
    ASSERT_TRUE(again.seek(rt::Value(2)));
    EXPECT_EQ(text(again, "DESCRICAO"), "Digitando");
}

// With QV_DATA naming an empty folder, reference_data_folder returns "". ABERTURA still succeeds
// after its alert, leaving an empty table that keeps its fields, and no file is written in the
// program folder.
TEST_F(ReferenceTest, MissingListLeavesAnEmptyTableAfterTheAlert) {
    const std::string empty = root + "/nolists";
    fs::create_directories(empty);
    ::setenv("QV_DATA", empty.c_str(), 1);
    EXPECT_EQ(reference_data_folder(), "");
    EXPECT_TRUE(ABERTURA(46));
    EXPECT_TRUE(term->showed("Arquivo CODBENS.dbf não localizado!"));
    tb::Table* assets = ws().table(46);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->lastrec(), 0u);
    EXPECT_FALSE(assets->seek(rt::Value(11)));
    EXPECT_TRUE(assets->eof());
    EXPECT_GE(assets->field_index("DESCBENS"), 0);
    EXPECT_FALSE(exists(prog + "CODBENS.dbf"));
    // A list with a second order behaves the same.
    EXPECT_TRUE(ABERTURA(55));
    ASSERT_NE(ws().table(55), nullptr);
    ws().table(55)->set_order(2);
    ws().table(55)->go_top();
    EXPECT_TRUE(ws().table(55)->eof());
    // The statuses need no list.
    EXPECT_TRUE(ABERTURA(66));
    EXPECT_TRUE(ws().table(66)->seek(rt::Value(9)));
}

}  // namespace
}  // namespace qv::tables::testing
