// Payroll statements posted into the declaration tables.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "converter/payroll_posting.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "converter/table_rows.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "system/converter/converter_fixture.hpp"
#include "system/other_terminal.hpp"
#include "system/taxpayer_holder.hpp"
#include "runtime/table/file_names.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::test_support {
namespace {

using rt::Value;
namespace tb = rt::table;
// The CPF that the helpers write into each statement and read back through rows(…, kCpf). The
// screen shows it with separators as 333.333.333-33.
const std::string kCpf = "33333333333";

using Fields = std::vector<std::pair<const char*, Value>>;

// The tests build statements in the payroll table and rows in numbered declaration tables. They
// run the posting code (GRAVA_VALOR, TRANSFERE, PEGACOM, CONVFOLHA) with queued keys, then read
// the results back by CPF.
class PayrollPosting : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        // Every helper selects or appends to kPayroll, so the fixture stops here if the table
        // cannot be opened.
        ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    }
    // A statement of the CPF in FOLHAPG, current.
    void statement(const Fields& fields) {
        // Each helper that appends a statement selects the payroll area before calling ADD_REC.
        tables::ws().select(converter::kPayroll);
        auto& s = tables::ws().current(converter::kPayroll);
        ASSERT_TRUE(tables::ADD_REC(2));
        s.put("CPF", Value(kCpf));
        for (const auto& [f, v] : fields) s.put(f, v);
        s.commit();
        s.unlock();
    }
    // A row of this year's table for the CPF.
    void row(int code, const Fields& fields) {
        // The lock object is const and lives to the end of the function, so the new row is
        // committed while table `code` is still held.
        const converter::TablesLocked locks({code});
        auto& t = converter::new_row(code, kCpf);
        for (const auto& [f, v] : fields) t.put(f, v);
        t.commit();
    }
    // Kind, CNPJ and income of each of the CPF's income rows, in file order.
    std::vector<std::string> income_rows() {
        std::vector<std::string> out;
        // Each row becomes kind, right-trimmed CNPJ and income; STR(…, 10, 2) pads to ten
        // characters and LTRIM drops the padding. For example 75 gives "J 22.222.222/0001-91
        // 75.00", and a row with no CNPJ gives two spaces, as in "M  1200.00".
        for (const auto r : rows(2, kCpf))
            out.push_back(text(2, r, "I1_1") + " " + rt::RTRIM(text(2, r, "I1_3")) + " " +
                          rt::LTRIM(rt::STR(amount(2, r, "I1_4"), 10, 2)));
        return out;
    }
    // A statement of 75,00 from one payer for each CPF, in FOLHAPG.
    void statements_of(std::initializer_list<const char*> cpfs) {
        // The payroll table is opened again here because callers may have closed every table,
        // through close_all or a folder switch, since SetUp.
        ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
        // The reference is taken once, but the area is selected again before each ADD_REC in the
        // loop.
        auto& s = tables::ws().current(converter::kPayroll);
        for (const char* cpf : cpfs) {
            tables::ws().select(converter::kPayroll);
            ASSERT_TRUE(tables::ADD_REC(2));
            s.put("CPF", Value(cpf));
            // Every statement has the same payer and 75,00, so a posted taxpayer shows a single
            // row "J 22.222.222/0001-91 75.00".
            s.put("CNPJFONTE", Value("22.222.222/0001-91"));
            s.put("RENDIMENT", Value(75.0));
            s.commit();
            s.unlock();
        }
    }
    // One statement of the CPF, posted in `mode`.
    void post(const char* cnpj, double daily, double income, const char* mode) {
        // The statement always carries 50,00 of alimony besides the given daily allowances and
        // income. The tests show the modes: two "A" posts of 100 daily make 200, "S" makes it 100,
        // and "N" leaves 100.
        tables::ws().select(converter::kPayroll);
        auto& s = tables::ws().current(converter::kPayroll);
        ASSERT_TRUE(tables::ADD_REC(2));
        s.put("CPF", Value(kCpf));
        s.put("NOMEFONTE", Value("EMPRESA"));
        s.put("CNPJFONTE", Value(cnpj));
        s.put("RENDIMENT", Value(income));
        s.put("DIARIAS", Value(daily));
        s.put("PENSAOPAG", Value(50.0));
        s.commit();
        // Tables 1, 2 and 6 are the ones the tests read afterwards; they stay locked until post()
        // returns, after GRAVA_VALOR.
        const converter::TablesLocked locks({1, 2, 6});
        converter::GRAVA_VALOR(mode);
    }
};

TEST_F(PayrollPosting, DailyAllowancesAreAddedWithTheirText) {
    post("11.111.111/0001-11", 100, 1000, "A");
    post("11.111.111/0001-11", 100, 1000, "A");
    // The CPF had no row in table 1 before, so the first post created it; at(0) throws if it did
    // not.
    const auto d = rows(1, kCpf).at(0);
    EXPECT_DOUBLE_EQ(amount(1, d, "I3_12"), 200);
    EXPECT_EQ(rt::RTRIM(text(1, d, "I3_12D")), "DIARIAS E AJUDA DE CUSTO/DIARIAS E AJUDA DE CUSTO");
    post("11.111.111/0001-11", 100, 1000, "S");
    EXPECT_DOUBLE_EQ(amount(1, d, "I3_12"), 100);
    post("11.111.111/0001-11", 100, 1000, "N");
    EXPECT_DOUBLE_EQ(amount(1, d, "I3_12"), 100);
    // One payment of code 12, its amount replaced each time.
    const auto p = rows(6, kCpf);
    ASSERT_EQ(p.size(), 1u);
    // The amount is 50 and not 100, even after two "A" posts that summed the daily allowances.
    EXPECT_DOUBLE_EQ(amount(6, p[0], "I6_4"), 50);
}

// Alimony goes under code 30 and private pension under 36; a psychologist
// already paid under 12 keeps his row and amount.
TEST_F(PayrollPosting, AlimonyAndPrivatePensionArePostedUnderTheirCodes) {
    // A payment under code 12 made before the posting, which must keep its description and its
    // 900,00.
    row(6, {{"I6_3", Value(12)}, {"I6_1", Value("PSICOLOGA")}, {"I6_4", Value(900.0)}});
    // A single statement carries both the alimony (1200) and the private pension (3400). The
    // COMPLENTA text becomes the description of both new payments.
    statement({{"CNPJFONTE", Value("11.111.111/0001-11")}, {"PENSAOPAG", Value(1200.0)},
               {"PREVPRIVA", Value(3400.0)}, {"COMPLENTA", Value("PAGOS NA FOLHA")}});
    {
        // The braces end the locks' life before rows() reads table 6.
        const converter::TablesLocked locks({1, 2, 6});
        converter::GRAVA_VALOR("A");
    }
    std::vector<std::string> payments;
    for (const auto r : rows(6, kCpf))
        payments.push_back(rt::LTRIM(rt::STR(amount(6, r, "I6_3"), 2)) + " " + rt::RTRIM(text(6, r, "I6_1")) + " " +
                           rt::LTRIM(rt::STR(amount(6, r, "I6_4"), 10, 2)));
    // Sorting keeps the check independent of the order in which the payments are stored.
    std::sort(payments.begin(), payments.end());
    EXPECT_EQ(payments, (std::vector<std::string>{"12 PSICOLOGA 900.00", "30 PAGOS NA FOLHA 1200.00",
                                                  "36 PAGOS NA FOLHA 3400.00"}));
}

// Two payers give two kind-J rows. The total 3500 is 1000 + 2500, so the second payer's row holds
// its last income rather than 2000 + 2500.
TEST_F(PayrollPosting, EachPayerHasItsIncomeRow) {
    post("11.111.111/0001-11", 0, 1000, "A");
    post("22.222.222/0001-22", 0, 2000, "A");
    post("22.222.222/0001-22", 0, 2500, "A");
    const auto income = rows(2, kCpf);
    ASSERT_EQ(income.size(), 2u);
    double total = 0;
    for (const auto r : income) {
        EXPECT_EQ(text(2, r, "I1_1"), "J");
        total += amount(2, r, "I1_4");
    }
    EXPECT_DOUBLE_EQ(total, 3500);
}

TEST_F(PayrollPosting, PayrollExportIsAppended) {
    // Before the file is written, the import fails and names the missing FOLHA.TXT.
    EXPECT_FALSE(converter::import_payroll_file(source));
    EXPECT_TRUE(term->showed("Arquivo para a importação FOLHA.TXT não localizado!"));
    // The export has two CRLF-ended, comma-separated records with quoted texts. The asserts below
    // tie its values to CNPJFONTE, RENDIMENT, DIARIAS, DECIMO3RO and IMPRE.
    write_file(source + "FOLHA.TXT",
               "\"33333333333\",\"ANA\",\"EMPRESA\",\"11.111.111/0001-91\",1234.56,10,0,0,100.5,0,100,0,0,0,0,"
               "500,\"\",\"\",\"\",0,0,\"\"\r\n"
               "\"44444444444\",\"BIA\",\"OUTRA\",\"22.222.222/0001-91\",10,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\",0,0,\"N\"\r\n");
    ASSERT_TRUE(converter::import_payroll_file(source));
    auto& s = tables::ws().current(converter::kPayroll);
    // Order 1 is set before seek, and seek is then given a CPF.
    s.set_order(1);
    ASSERT_TRUE(s.seek(Value(kCpf)));
    EXPECT_EQ(rt::RTRIM(s.get("CNPJFONTE").as_string()), "11.111.111/0001-91");
    EXPECT_DOUBLE_EQ(s.get("RENDIMENT").as_number(), 1234.56);
    EXPECT_DOUBLE_EQ(s.get("DIARIAS").as_number(), 100);
    EXPECT_DOUBLE_EQ(s.get("DECIMO3RO").as_number(), 500);
    ASSERT_TRUE(s.seek(Value("44444444444")));
    EXPECT_EQ(s.get("IMPRE").as_string(), "N");
}

TEST_F(PayrollPosting, MenuImportsTheExportOfTheFolderAsked) {
    // The export is named in lower case, and the record is still found below after the menu run.
    write_file(source + "folha.txt",
               "\"55555555555\",\"EVA\",\"FIRMA\",\"33333333000191\",99.9,0,0,0,0,0,0,0,0,0,0,0,\"\",\"\",\"\",0,0,\"\"\r\n");
    // ROTADOANO points at the source folder, the folder whose export the test expects to be read.
    common::Global{"ROTADOANO"}.set(Value(source));
    keys({'I', rt::key::ENTER, rt::key::ESC});
    converter::CONVFOLHA();
    EXPECT_TRUE(term->showed("Drive e pasta do Arquivo FOLHA.TXT"));
    // The payroll table is opened again before it is read, after CONVFOLHA has run.
    ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    auto& s = tables::ws().current(converter::kPayroll);
    s.set_order(1);
    ASSERT_TRUE(s.seek(Value("55555555555")));
    EXPECT_DOUBLE_EQ(s.get("RENDIMENT").as_number(), 99.9);
}

TEST_F(PayrollPosting, StatementTypedInTheFormIsStoredAndASecondPayerAdded) {
    // Each character of the text is fed to the terminal as one keystroke.
    auto type = [&](std::string_view text) {
        for (const char c : text) term->feed(c);
    };
    for (int payer = 0; payer < 2; ++payer) {
        type("12345678909");   // the field is full: the form goes on by itself
        if (payer == 1) keys({'S'});   // "Outra fonte de Renda?"
        type(payer == 0 ? "FIRMA" : "OUTRA");
        keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER});   // CNPJ left blank, name
        type("1500");
        keys({rt::key::PGDN, 'S'});
    }
    keys({rt::key::ESC});
    // PEGACOM consumes the keys queued above: two payers for the same CPF, the second one after
    // "S" to the question about another payer.
    converter::PEGACOM();
    auto& s = tables::ws().current(converter::kPayroll);
    std::vector<std::pair<std::string, double>> stored;
    // The whole table is scanned from the top and filtered by CPF, so both of the CPF's statements
    // are seen in file order.
    for (s.go_top(); !s.eof(); s.skip(1))
        if (s.get("CPF").as_string() == "12345678909")
            stored.emplace_back(rt::RTRIM(s.get("NOMEFONTE").as_string()), s.get("RENDIMENT").as_number());
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, double>>{{"FIRMA", 1500}, {"OUTRA", 1500}}));
}

TEST_F(PayrollPosting, PayerNumbersAreCheckedAndKeptWithSeparators) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The three cases: a CNPJ missing its last separator comes back formatted; a CPF already
    // formatted is kept as typed; a blank field passes and stays blank.
    for (const Case& c : {Case{"11.222.333/000181 ", "11.222.333/0001-81"}, Case{"123.456.789-09    ", "123.456.789-09    "},
                          Case{"                  ", "                  "}}) {
        rt::variables().set("CNPJFONTE", Value(c.typed));
        // CPFCNPJ is given the variable's name and edits that variable in place; the typed text
        // labels a failing case.
        EXPECT_TRUE(converter::CPFCNPJ("M->CNPJFONTE")) << c.typed;
        EXPECT_EQ(rt::variables().get("CNPJFONTE").as_string(), c.kept);
    }
}

TEST_F(PayrollPosting, UnregisteredStatementsAreIncludedOrSkipped) {
    auto& s = tables::ws().current(converter::kPayroll);
    // Three statements for CPFs that have no taxpayer row in table 9.
    for (const char* cpf : {"55555555555", "66666666666", "77777777777"}) {
        tables::ws().select(converter::kPayroll);
        ASSERT_TRUE(tables::ADD_REC(2));
        s.put("CPF", Value(cpf));
        s.put("CNPJFONTE", Value("11.111.111/0001-11"));
        s.put("RENDIMENT", Value(10.0));
        s.commit();
    }
    // "Acrescente"; the first CPF skipped ("Salta"), the others all included ("Todos").
    keys({rt::key::ENTER, rt::key::RIGHT, rt::key::ENTER, rt::key::RIGHT, rt::key::RIGHT, rt::key::ENTER});
    converter::TRANSFERE();
    // CRIA_BASE runs before the tables are read back after the transfer.
    ASSERT_TRUE(converter::CRIA_BASE());
    ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    // The skipped CPF was not registered. The second CPF got a row in table 9, and the third got
    // its income row in table 2.
    EXPECT_TRUE(rows(9, "55555555555").empty());
    EXPECT_EQ(rows(9, "66666666666").size(), 1u);
    EXPECT_EQ(rows(2, "77777777777").size(), 1u);
    auto& left = tables::ws().current(converter::kPayroll);
    int statements = 0;
    // Only undeleted statements are counted; after the transfer one of the three is left.
    for (left.go_top(); !left.eof(); left.skip(1)) statements += !left.deleted();
    EXPECT_EQ(statements, 1);
}

// A taxpayer registered in another folder of the list gets the statement
// there, also after statements posted in this folder. While another
// terminal holds that folder's register alone (a reindex, a deletion
// there), nobody can tell where she is: her statement stays, named with the
// reason, and she is not offered to be registered here a second time; it is
// posted there by the next transfer.
TEST_F(PayrollPosting, TaxpayerOfAnotherFolderGetsTheStatementThere) {
    struct Case {
        bool register_held_there;
        std::size_t rows_there;
        const char* said;
    };
    // `other` is a folder where the CPF 44444444444 is registered; `here` is the folder the run
    // must return to.
    const std::string here = tables::client_folder(), other = folder_with("44444444444");
    ASSERT_TRUE(converter::CRIA_BASE());
    // Only kCpf is registered here, so the other statement belongs to the other folder.
    row(9, {{"NOMECONTR", Value("ANA")}});
    // When the register is held, nothing is posted there and the message starts with the formatted
    // CPF. When it is free, one row is posted there and no message is checked.
    for (const Case& c : {Case{true, 0, "444.444.444-44: Arquivo "}, Case{false, 1, ""}}) {
        SCOPED_TRACE(c.register_held_there);
        // The statements include two identical ones for kCpf, and both are expected to leave one
        // row of 75,00, not 150,00.
        statements_of({kCpf.c_str(), kCpf.c_str(), "44444444444"});
        std::optional<OtherTerminal> holder;
        if (c.register_held_there) {
            // Every table of this run is closed before the other terminal opens the register
            // exclusively, and CRIA_BASE then reopens this folder's tables.
            tables::ws().close_all();
            rt::table::OpenOptions alone;
            alone.exclusive = true;
            // The callback opens the other folder's register under its name as found there,
            // exclusively, and does nothing else.
            holder.emplace(other + tb::find_in_folder(other, "IMP0912.DBF"), [](tb::Table&) { return true; }, alone);
            ASSERT_TRUE(converter::CRIA_BASE());
        }
        // Clearing the snapshots limits showed() to the screens of this transfer.
        term->snapshots.clear();
        // "Acrescente"; should the CPF be asked about, "Inclui"; then the report.
        keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER});
        converter::TRANSFERE();
        // The exclusive hold ends before the checks that open the other folder.
        holder.reset();
        EXPECT_FALSE(term->showed("não está cadastrado")) << term->all_snapshots();
        // An empty `said` means no message is checked in that case.
        if (*c.said) {
            EXPECT_TRUE(term->showed(c.said) && term->showed("sendo usado por outro terminal")) << term->all_snapshots();
        }
        // The transfer moves between folders, and it must leave the client folder where it found
        // it.
        EXPECT_EQ(tables::client_folder(), here);
        ASSERT_TRUE(tables::ABERTURA(50));
        auto& after = tables::ws().current(50);   // the list was closed with the run
        for (after.go_top(); !after.eof(); after.skip(1))
            if (rt::RTRIM(after.get("DIRETOR").as_string()) == other) {
                EXPECT_EQ(after.get("SELEC").as_string(), "N");
            }
        ASSERT_TRUE(converter::CRIA_BASE());
        EXPECT_EQ(income_rows(), std::vector<std::string>{"J 22.222.222/0001-91 75.00"});
        EXPECT_TRUE(rows(9, "44444444444").empty());
        tables::ws().close_all();
        // The test switches to the other folder to count the income rows posted there, then comes
        // back and rebuilds so that the next case starts here.
        tables::set_client_folder(other);
        ASSERT_TRUE(converter::CRIA_BASE());
        const auto income = rows(2, "44444444444");
        ASSERT_EQ(income.size(), c.rows_there);
        if (!income.empty()) {
            EXPECT_DOUBLE_EQ(amount(2, income[0], "I1_4"), 75);
        }
        tables::ws().close_all();
        tables::set_client_folder(here);
        ASSERT_TRUE(converter::CRIA_BASE());
    }
}

TEST_F(PayrollPosting, PayersRowIsFoundByKindAndCnpjAmongTheOtherIncome) {
    // The payer's row keeps its CNPJ without separators; a pension and a
    // self-employment income come after it.
    row(2, {{"I1_1", Value("J")}, {"I1_2", Value("FIRMA")}, {"I1_3", Value("11111111000191")}, {"I1_4", Value(500.0)}});
    row(2, {{"I1_1", Value("M")}, {"I1_2", Value("PENSAO")}, {"I1_4", Value(1200.0)}});
    row(2, {{"I1_1", Value("F")}, {"I1_2", Value("CONSULTAS")}, {"I1_4", Value(300.0)}});
    // Each pass adds another 2000 statement. The income stays 2000 after "A", "S" and "A", while
    // the M and F rows keep their values and order.
    for (const char* mode : {"A", "S", "A"}) {
        statement({{"NOMEFONTE", Value("FIRMA")}, {"CNPJFONTE", Value("11.111.111/0001-91")}, {"RENDIMENT", Value(2000.0)}});
        // These locks last to the end of the loop body, including the read in income_rows().
        const converter::TablesLocked locks({1, 2, 6});
        converter::GRAVA_VALOR(mode);
        EXPECT_EQ(income_rows(), (std::vector<std::string>{"J 11.111.111/0001-91 2000.00", "M  1200.00", "F  300.00"}))
            << mode;
    }
}

TEST_F(PayrollPosting, ReplacingTakesEveryPayerOfTheTransfer) {
    row(9, {{"NOMECONTR", Value("ANA")}});
    // The old values 999, 888 and "ANTIGO" are all expected to be replaced, not kept.
    row(1, {{"I3_03", Value(999.0)}, {"I4_05", Value(888.0)}, {"I4_05D", Value("ANTIGO")}});
    // The first payer has 300 of IDENIZA and 50 under the text "PLR"; the second adds 0 and 20
    // with no text.
    statement({{"CNPJFONTE", Value("11.111.111/0001-91")}, {"IDENIZA", Value(300.0)}, {"VALOUTRE", Value(50.0)},
               {"OUTROSEXC", Value("PLR")}});
    statement({{"CNPJFONTE", Value("22.222.222/0001-91")}, {"IDENIZA", Value(0.0)}, {"VALOUTRE", Value(20.0)}});
    // A statement with only a CNPJ still gets its own income row, which makes three.
    statement({{"CNPJFONTE", Value("33.333.333/0001-91")}});
    keys({rt::key::RIGHT, rt::key::ENTER});   // "Substituia"
    converter::TRANSFERE();
    ASSERT_TRUE(converter::CRIA_BASE());
    const auto d = rows(1, kCpf).at(0);
    // 300 + 0 from the two payers. I4_05 below is 50 + 20 = 70, so the replacement sums every
    // payer of the transfer.
    EXPECT_DOUBLE_EQ(amount(1, d, "I3_03"), 300);
    EXPECT_DOUBLE_EQ(amount(1, d, "I4_05"), 70);
    EXPECT_EQ(rt::RTRIM(text(1, d, "I4_05D")), "PLR");
    EXPECT_EQ(rows(2, kCpf).size(), 3u);
}

TEST_F(PayrollPosting, TextsOfTheLinesAreJoinedOnlyWithAWord) {
    struct Case {
        const char* before;
        const char* added;
        const char* after;
    };
    // The cases: an existing text with no word added stays as it was; an empty text takes the word
    // with no leading "/"; two words are joined with "/".
    for (const Case& c : {Case{"EXCLUSIVOS KVB/PLR", "", "EXCLUSIVOS KVB/PLR"}, Case{"", "PLR", "PLR"},
                          Case{"EXCLUSIVOS KVB", "PLR", "EXCLUSIVOS KVB/PLR"}}) {
        {
            const converter::TablesLocked locks({1});
            // The braces end this lock on table 1 before row() takes its own.
            converter::delete_rows(1, kCpf);
        }
        row(1, {{"I4_05D", Value(c.before)}});
        statement({{"OUTROSEXC", Value(c.added)}, {"VALOUTRE", Value(10.0)}});
        // The locks cover GRAVA_VALOR and the read that checks the result.
        const converter::TablesLocked locks({1, 2, 6});
        converter::GRAVA_VALOR("A");
        EXPECT_EQ(rt::RTRIM(text(1, rows(1, kCpf).at(0), "I4_05D")), c.after) << c.before << "+" << c.added;
    }
}

TEST_F(PayrollPosting, StatementWithAWrongCpfIsNeitherRegisteredNorPosted) {
    auto& s = tables::ws().current(converter::kPayroll);
    tables::ws().select(converter::kPayroll);
    ASSERT_TRUE(tables::ADD_REC(2));
    // A CPF that the transfer must reject as incorrect.
    s.put("CPF", Value("12345678900"));
    s.put("NOMECONTR", Value("ERRADO"));
    s.put("RENDIMENT", Value(10.0));
    s.commit();
    s.unlock();
    // "Acrescente"; should the CPF be asked about, "Todos".
    keys({rt::key::ENTER, rt::key::RIGHT, rt::key::RIGHT, rt::key::ENTER, rt::key::ENTER});
    converter::TRANSFERE();
    // The CPF is named as incorrect and is not offered for registration.
    EXPECT_TRUE(term->showed("CPF incorreto"));
    EXPECT_FALSE(term->showed("não está cadastrado"));
    ASSERT_TRUE(converter::CRIA_BASE());
    EXPECT_TRUE(rows(9, "12345678900").empty());
    EXPECT_TRUE(rows(2, "12345678900").empty());
    ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    auto& left = tables::ws().current(converter::kPayroll);
    left.set_order(1);
    // The rejected statement is still in the payroll table after the transfer.
    EXPECT_TRUE(left.seek(Value("12345678900")));
}

// The tables of both folders held by another terminal: the taxpayer here
// and the one of the other folder keep their statements, neither is made
// a taxpayer of this folder, and the clerk is told.
TEST_F(PayrollPosting, StatementsWhoseTablesAreHeldElsewhereStayAndAreSaid) {
    const std::string here = tables::client_folder(), other = folder_with("44444444444");
    ASSERT_TRUE(converter::CRIA_BASE());
    row(9, {{"NOMECONTR", Value("ANA")}});
    statements_of({"33333333333", "44444444444"});
    // Gives the income table (IMP0212.DBF) of a folder under the name found in that folder.
    const auto income = [](const std::string& folder) { return folder + tb::find_in_folder(folder, "IMP0212.DBF"); };
    const auto hold = [](tb::Table& t) { return t.flock(); };
    // The other terminal is a process of its own: it starts with no table
    // of this one open.
    tables::ws().close_all();
    // Each terminal holds a file lock on the income table of one folder for as long as it lives.
    OtherTerminal here_held(income(here), hold), other_held(income(other), hold);
    // The pause between lock attempts is made to do nothing, so the transfer does not wait on the
    // held tables.
    tables::set_lock_pause([] {});
    // "Acrescente"; should a CPF be asked about, "Inclui"; then the report.
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ENTER});
    converter::TRANSFERE();
    EXPECT_TRUE(term->showed("333.333.333-33: tabelas em uso por outro usuário"));
    EXPECT_TRUE(term->showed("444.444.444-44: tabelas em uso por outro usuário"));
    EXPECT_FALSE(term->showed("não está cadastrado"));
    // The locks are released before CRIA_BASE opens the tables again to check them.
    here_held.release();
    other_held.release();
    ASSERT_TRUE(converter::CRIA_BASE());
    EXPECT_TRUE(rows(9, "44444444444").empty());
    EXPECT_TRUE(rows(2, kCpf).empty());
    ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    auto& left = tables::ws().current(converter::kPayroll);
    int statements = 0;
    for (left.go_top(); !left.eof(); left.skip(1)) statements += !left.deleted();
    // Both statements are still undeleted after the transfer.
    EXPECT_EQ(statements, 2);
}

// A taxpayer whose declaration another terminal has open, in this folder
// or in the folder it is registered in, keeps its statement and its rows,
// and the closing report names it with the terminal; a free taxpayer is
// posted as before.
TEST_F(PayrollPosting, TaxpayersOpenOnAnotherTerminalKeepTheirStatementsAndAreNamed) {
    const std::string here = tables::client_folder(), other = folder_with("55555555555");
    ASSERT_TRUE(converter::CRIA_BASE());
    row(9, {{"NOMECONTR", Value("ANA")}});
    // This income row has the same payer as statements_of, so a posting would make it 75,00. It
    // stays at 500,00 because kCpf is held.
    row(2, {{"I1_1", Value("J")}, {"I1_3", Value("22.222.222/0001-91")}, {"I1_4", Value(500.0)}});
    {
        const converter::TablesLocked locks({9});
        // 44444444444 is registered here with an otherwise blank row, and it is the only free
        // taxpayer in this test.
        converter::new_row(9, "44444444444").commit();
    }
    statements_of({"33333333333", "44444444444", "55555555555"});
    // kCpf is held here on terminal "05" and 55555555555 in the other folder on "06"; the messages
    // name these terminals.
    TaxpayerHolder held_here(here, kCpf, "05"), held_there(other, "55555555555", "06");
    // "Acrescente"; should a CPF be asked about, "Inclui"; then the report.
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ENTER});
    converter::TRANSFERE();
    EXPECT_TRUE(term->showed("Contribuinte 333.333.333-33 em uso no terminal 05.")) << term->all_snapshots();
    EXPECT_TRUE(term->showed("Contribuinte 555.555.555-55 em uso no terminal 06."));
    EXPECT_FALSE(term->showed("não está cadastrado"));
    ASSERT_TRUE(converter::CRIA_BASE());
    EXPECT_EQ(income_rows(), std::vector<std::string>{"J 22.222.222/0001-91 500.00"});
    const auto posted = rows(2, "44444444444");
    ASSERT_EQ(posted.size(), 1u);
    // The free taxpayer gets the 75,00 statement.
    EXPECT_DOUBLE_EQ(amount(2, posted[0], "I1_4"), 75);
    EXPECT_TRUE(rows(9, "55555555555").empty());
    ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    auto& left = tables::ws().current(converter::kPayroll);
    std::vector<std::string> kept;
    for (left.go_top(); !left.eof(); left.skip(1))
        if (!left.deleted()) kept.push_back(rt::RTRIM(left.get("CPF").as_string()));
    // The kept statements are those of the two held taxpayers, in file order.
    EXPECT_EQ(kept, (std::vector<std::string>{"33333333333", "55555555555"}));
    tables::ws().close_all();
    tables::set_client_folder(other);
    ASSERT_TRUE(converter::CRIA_BASE());
    // The taxpayer held in the other folder got no rows there either.
    EXPECT_TRUE(rows(2, "55555555555").empty());
    tables::ws().close_all();
    tables::set_client_folder(here);
}

TEST_F(PayrollPosting, ADeclarationProtectedAgainstChangeKeepsItsStatement) {
    // The protection status 9 is set both as STATRAVA and on the taxpayer's ESTATUS, and that
    // combination is what the message is expected for.
    rt::variables().set("STATRAVA", Value(9));
    ASSERT_TRUE(converter::CRIA_BASE());
    row(9, {{"NOMECONTR", Value("ANA")}, {"ESTATUS", Value(9)}});
    statements_of({"33333333333"});
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER});
    converter::TRANSFERE();
    EXPECT_TRUE(term->showed("333.333.333-33: Declaração com Status de proteção")) << term->all_snapshots();
    ASSERT_TRUE(converter::CRIA_BASE());
    // The protected taxpayer's statement adds no income row.
    EXPECT_TRUE(rows(2, kCpf).empty());
}

TEST_F(PayrollPosting, TheEndOfATransferIsSaidUnlessItWasAbandoned) {
    struct Case {
        int answer;   // to the question about the CPF not registered
        bool said;
    };
    // The CPF is not registered, so the second key answers the question about it. ESC is expected
    // to leave no "Dados Transferidos" message and ENTER to show it.
    for (const Case& c : {Case{rt::key::ESC, false}, Case{rt::key::ENTER, true}}) {
        statement({{"CNPJFONTE", Value("22.222.222/0001-91")}, {"RENDIMENT", Value(10.0)}});
        common::MENS();
        // Clearing the snapshots limits the check to this run's screens.
        term->snapshots.clear();
        keys({rt::key::ENTER, c.answer});
        converter::TRANSFERE();
        // Said while the program waits a moment; after "Abandona" not even
        // left on the screen.
        EXPECT_EQ(term->showed("Dados Transferidos"), c.said);
        if (!c.said) {
            // After an abandoned transfer the message must not be on the screen either.
            EXPECT_EQ(term->dump().find("Dados Transferidos"), std::string::npos);
        }
        // The tables are rebuilt and the payroll table reopened, so the next case starts as the
        // first did.
        ASSERT_TRUE(converter::CRIA_BASE());
        ASSERT_TRUE(tables::ABERTURA(converter::kPayroll));
    }
}

}  // namespace
}  // namespace qv::test_support
