// The balance page and the composition of its lines.
#include "declaration/calc/balance_page.hpp"
#include "declaration/calc/declaration_helpers.hpp"
#include "declaration/calc/detail_lists.hpp"

#include "common/globals.hpp"
#include "declaration/calc/declaration_values.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/date.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/table/table.hpp"
#include "system/system_fixture.hpp"
#include "shell/routine_registry.hpp"
#include "tables/schemas.hpp"
#include "tables/state.hpp"

namespace qv::declaration {
namespace {

namespace tb = rt::table;

// Fixture for the balance page. Each test gets its own declaration scope with four yes/no answers
// preset to "N", and tests switch on only the ones they need. TearDown closes every work area
// before it drops the scope and the base folders.
class BalancePage : public test_support::FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        scope_ = std::make_unique<rt::DeclarationScope>();
        // With these preset, a test that sets no answer sees the complete model and no deferred
        // gain, and no labels change between cases.
        for (const char* n : {"USAPADRAO", "SOMAG", "RETIFICA", "ATV_BRASIL"}) set_value(n, rt::Value("N"));
    }
    void TearDown() override {
        // Tables opened by a test, such as the detail list in area 68, are closed here, before the
        // scope they were filled from is released.
        tables::ws().close_all();
        scope_.reset();
        FoldersTest::TearDown();
    }
    using Rows = std::vector<std::pair<std::string, double>>;
    // The detail list as the last Alt+F key left it: text and amount.
    static Rows detail_rows() {
        // B_DETAL writes its list into work area 68. The dereference assumes that area is open, so
        // this is only called after a B_DETAL that returned true.
        tb::Table& d = *tables::ws().table(68);
        Rows rows;
        for (d.go_top(); !d.eof(); d.skip())
            rows.emplace_back(rt::cp850_to_utf8(rt::TRIM(d.get("DESCRICAO").as_string())), d.get("VALORDOC").as_number());
        return rows;
    }
    std::unique_ptr<rt::DeclarationScope> scope_;
};

// INDGAS is the balance's share of the income. 4,000.00 less 1,000.00 leaves 3,000.00, which is 75
// % of 4,000.00. A zero or negative balance gives 0, and the case with no income still yields 0.
TEST_F(BalancePage, BalanceAndItsShareOfTheResources) {
    struct Case {
        double income, spent;
        const char* shown;
        double indgas;
    } cases[] = {{4000.0, 1000.0, "Saldo de", 75.0}, {1000.0, 1000.0, "ficit de", 0.0}, {0.0, 500.0, "ficit de", 0.0}};
    for (const auto& c : cases) {
        // Cleared so showed() only searches the screens painted for this case.
        term->snapshots.clear();
        set_amount("OUTREC", c.income);
        set_amount("OUTRDES", c.spent);
        MOS_BALAN();
        keys({rt::key::ESC});
        rt::INKEY(-1);   // a look at the screen
        EXPECT_DOUBLE_EQ(amount("RECEITA"), c.income);
        EXPECT_DOUBLE_EQ(amount("SALDO"), c.income - c.spent);
        EXPECT_DOUBLE_EQ(amount("INDGAS"), c.indgas) << c.income;
        // The label is matched on a fragment common to its wording, so the deficit cases need not
        // match the accented part.
        EXPECT_TRUE(term->showed(c.shown)) << c.income;
    }
}

TEST_F(BalancePage, ExemptAndExclusiveRowsFollowTheGainsRuralAndVariableIncome) {
    // The capital-gains totals, the rural exempt part and the variable
    // income left new values while page 3 was not shown.
    set_amount("I3_04GCPVC", 1000.00);
    set_amount("I3_01", 250.00);
    set_amount("I4_02", 300.00);
    set_amount("I4_03", 40.00);
    set_amount("I13_46", 60.00);
    MOS_BALAN();
    keys({rt::key::ESC});
    rt::INKEY(-1);
    EXPECT_DOUBLE_EQ(amount("I3_04"), 1000.00);
    // 1,250.00 is the 1,000.00 of capital gains, copied into I3_04, plus I3_01's 250.00.
    EXPECT_DOUBLE_EQ(amount("I13_44"), 1250.00);
    // 340.00 is I4_02's 300.00 plus I4_03's 40.00.
    EXPECT_DOUBLE_EQ(amount("I13_45"), 340.00);
    // "Rendimentos isentos (2)" and "Rend.tributado fonte (3)": 340 + 60 - 40.
    EXPECT_NE(rt::row_text(2).find("1.250,00"), std::string::npos) << rt::row_text(2);
    EXPECT_NE(rt::row_text(3).find("360,00"), std::string::npos) << rt::row_text(3);
}

// The income changed since the tax page was shown (the rural result turned
// into a loss of 30,000.00, or into a gain of 20,000.00): the simplified
// discount and the balance follow it.
TEST_F(BalancePage, SimplifiedDiscountFollowsTheIncomeTheBalanceShows) {
    set_value("USAPADRAO", rt::Value("S"));
    set_value("SO_SIMPLES", rt::Value("S"));
    set_value("ATV_BRASIL", rt::Value("S"));
    // The discount's ceiling, far above the 4,000.00 here, so only the 20 % rate decides the
    // discount.
    set_amount("NDESCPRAD", 13916.36);
    struct Case {
        double rural, stale_discount, discount, balance;
        const char* expenses;
    } cases[] = {{-30000.00, 4000.00, 0.00, -30000.00, "Despesas declaradas S(9)                "},
                 {20000.00, 0.00, 4000.00, 16000.00, "Despesas declaradas S(9)      4.000,00  "}};
    for (const auto& c : cases) {
        // I13_07 carries 20,000.00 only in the loss case. The stale 4,000.00 discount must drop to
        // 0.00 and leave the balance at the rural loss alone.
        set_amount("I13_07", c.rural > 0 ? 0.00 : 20000.00);
        set_amount("I4R_07", c.rural);
        set_amount("DESPADRAO", c.stale_discount);
        MOS_BALAN();
        // In the gain case, 20 % of 20,000.00 is 4,000.00, and the balance is 20,000.00 less
        // 4,000.00, giving 16,000.00.
        EXPECT_DOUBLE_EQ(amount("DESPADRAO"), c.discount) << c.rural;
        EXPECT_DOUBLE_EQ(amount("SALDO"), c.balance) << c.rural;
        // The right half of row 3 holds the expenses label, with the model's answer and the
        // discount. The amount columns stay blank when the discount is 0.00.
        EXPECT_EQ(rt::row_text(3).substr(40, 40), c.expenses) << rt::row_text(3);
    }
}

// The page's two answers stand inside its labels: painting the page again
// (after each field) leaves them in sight.
TEST_F(BalancePage, TheAnswersInsideTheLabelsStayInSight) {
    set_value("USAPADRAO", rt::Value("S"));
    set_value("SO_SIMPLES", rt::Value("S"));
    set_value("SOMAG", rt::Value("N"));
    MOS_BALAN();
    // The "S" between the label and "(9)" is USAPADRAO's answer, and row 14 shows SOMAG's "N"
    // after its label.
    EXPECT_EQ(rt::row_text(3).substr(40, 25), "Despesas declaradas S(9) ") << rt::row_text(3);
    EXPECT_EQ(rt::row_text(14).substr(1, 24), "Ganho Cap. Diferido  N  ") << rt::row_text(14);
    // The complete model has no such answer: the label stands alone.
    set_value("USAPADRAO", rt::Value("N"));
    MOS_BALAN();
    EXPECT_EQ(rt::row_text(3).substr(40, 25), "Despesas declaradas  (9) ") << rt::row_text(3);
}

TEST_F(BalancePage, ListTotalsKeepLastYearsDeclaredValue) {
    const std::string path = root + "/bens.dbf";
    tb::create_table(path, *tables::schema_of(4), tb::MemoKind::None);
    tb::OpenOptions own;
    own.exclusive = true;
    tb::Table& t = tables::ws().use_in(24, path, own);
    // Two assets: the first grows from 100.00 to 150.00, and the second ends at 0.00. Last year's
    // declared values are 90.00 and 50.00.
    for (const auto& [start, end, declared] : {std::tuple{100.0, 150.0, 90.0}, {50.0, 0.0, 50.0}}) {
        ASSERT_TRUE(t.append_blank());
        t.put("I7_3", rt::Value(start));
        t.put("I7_4", rt::Value(end));
        t.put("I7_9", rt::Value(declared));
        t.commit();
    }
    FI7_T(0);
    // I13_39 sums the starting values, 100.00 + 50.00, and I13_40 sums the ending values, 150.00 +
    // 0.00. Both come to 150.00.
    EXPECT_DOUBLE_EQ(amount("I13_39"), 150.0);
    EXPECT_DOUBLE_EQ(amount("I13_40"), 150.0);
    // 90.00 + 50.00, the declared values carried from last year rather than the starting ones.
    EXPECT_DOUBLE_EQ(amount("NTOTBANT1"), 140.0);
}

TEST_F(BalancePage, DetailListRowsCarryTheirShareOrSayNothingWasDeclared) {
    // This Enter answers the notice that nothing was declared, shown by the first B_DETAL, which
    // then returns false.
    keys({rt::key::ENTER});
    EXPECT_FALSE(B_DETAL(8));
    EXPECT_TRUE(term->showed("Nada declarado"));
    set_amount("RECEITA", 4000.0);
    set_amount("DESPESA", 2000.0);
    set_amount("I13_27", 1000.0);
    set_amount("I13_46", 500.0);
    EXPECT_TRUE(B_DETAL(8));
    tb::Table& d = *tables::ws().table(68);
    // Three rows: the withheld tax, I13_46's 500.00 and a closing total.
    ASSERT_EQ(d.lastrec(), 3u);
    d.go_top();
    EXPECT_EQ(rt::TRIM(d.get("DESCRICAO").as_string()), "Imposto retido do Titular");
    // 1,000.00 withheld is 25 % of the 4,000.00 income and 50 % of the 2,000.00 spent.
    EXPECT_DOUBLE_EQ(d.get("PERCRECE").as_number(), 25.0);
    EXPECT_DOUBLE_EQ(d.get("PERCDESP").as_number(), 50.0);
    d.go_bottom();
    // The last row totals the amounts: 1,000.00 + 500.00.
    EXPECT_DOUBLE_EQ(d.get("VALORDOC").as_number(), 1500.0);
}

TEST_F(BalancePage, DetailListStandsInsideItsBox) {
    shell::register_system_routines();
    set_amount("RECEITA", 4000.0);
    set_amount("DESPESA", 2000.0);
    set_amount("I13_27", 1000.0);
    // The screen is filled with '#' first, so any cell the box leaves untouched still shows '#' in
    // the snapshot.
    for (int row = 0; row < 24; ++row) rt::at_say(row, 0, std::string(80, '#'));
    EXPECT_TRUE(B_DETAL(8));   // left with the Esc the screen gets when the keys run out
    ASSERT_FALSE(term->snapshots.empty());
    const std::string& shown = term->snapshots.front();
    // The box from (3, 3) to (22, 76); the list fills its inside.
    EXPECT_NE(shown.find("03 |###┌"), std::string::npos) << shown;
    EXPECT_NE(shown.find("22 |###└"), std::string::npos) << shown;
    EXPECT_NE(shown.find("04 |###│Discrimina"), std::string::npos) << shown;
    // The right border falls at column 76, which leaves three '#' up to column 79 before the
    // snapshot's frame.
    EXPECT_NE(shown.find("% REC.   │###|"), std::string::npos) << shown;
}

TEST_F(BalancePage, CapitalGainsListNamesEachCostParcel) {
    tb::OpenOptions o;
    o.exclusive = true;
    tb::create_table(client + "GAN.DBF", *tables::schema_of(7));
    tb::create_table(client + "PARC.DBF", *tables::schema_of(28));
    tb::Table& gains = tables::ws().use_in(27, client + "GAN", o);
    tb::Table& parcels = tables::ws().use_in(28, client + "PARC", o);
    struct Gain {
        int number;
        const char* text;
        const char* sold;
        const char* earlier;
    };
    for (const Gain& g : {Gain{1, "CASA NA PRAIA", "20110510", " "}, Gain{2, "TERRENO", "20100510", "S"}}) {
        gains.append_blank();
        gains.put("BEM_NRO", rt::Value(g.number));
        gains.put("TIPO_BEM", rt::Value(1));
        gains.put("ESPC_BEM", rt::Value(g.text));
        // Dates are built from YYYYMMDD strings.
        gains.put("DATA_ALI", rt::Value(rt::STOD(g.sold)));
        gains.put("VENDAANT", rt::Value(g.earlier));
        gains.put("VAL_RECOL", rt::Value(300.0));
    }
    struct Parcel {
        int number;
        const char* date;
        double cost;
    };
    for (const Parcel& p : {Parcel{1, "20110301", 100}, Parcel{1, "20050101", 50}, Parcel{2, "20040101", 70}}) {
        parcels.append_blank();
        parcels.put("BEM_NRO", rt::Value(p.number));
        parcels.put("DATA_CUST", rt::Value(rt::STOD(p.date)));
        parcels.put("VALOR_CUST", rt::Value(p.cost));
    }
    gains.commit();
    parcels.commit();
    set_amount("CUSTOANO", 100.0);
    set_amount("CUSTOANT", 50.0);
    // The entries total 300.00 + 300.00 = 600.00. CASA NA PRAIA's parcels split into the 100.00
    // dated within the sale year and the 50.00 of 2005, matching CUSTOANO and CUSTOANT.
    EXPECT_TRUE(B_DETAL(6));
    const Rows rows = detail_rows();
    const Rows head{
        {"CASA NA PRAIA", 300}, {"TERRENO", 300}, {"Total das entradas no Ganho de Capital", 600},
        {"CASA NA PRAIA Em " + rt::DTOC(rt::STOD("20110301")), 100}, {"Total do custo no ano dos Bens Vendidos", 100},
        {"CASA NA PRAIA Em " + rt::DTOC(rt::STOD("20050101")), 50}, {"Total do custo dos Bens Baixados", 50}};
    ASSERT_GE(rows.size(), head.size());
    // Only the leading rows are compared, so the list may carry more rows after them.
    EXPECT_EQ(std::vector(rows.begin(), rows.begin() + static_cast<long>(head.size())), head);
}

TEST_F(BalancePage, SpouseListFollowsTheSpousesModelAndWhereItsValuesCameFrom) {
    struct Case {
        const char* model;
        const char* fetched;
        const char* tax_line;
        const char* balance_line;
    };
    for (const Case& c : {Case{"S", "S", "Imposto retido do cônjuge (simplificada)", "Saldo no balanço do cônjuge"},
                          Case{"N", "N", "Imposto devido do cônjuge (completa)", "Outras rendas do cônjuge"}}) {
        common::Global{"CONJPAD"}.set(rt::Value(c.model));
        common::Global{"I9_4"}.set(rt::Value(c.fetched));
        set_amount("I13_1C", 1000.0);
        set_amount("I13_4C", 100.0);
        set_amount("I13_2C", 50.0);
        set_amount("I9_2", 950.0);
        set_amount("I9_3", 900.0);
        EXPECT_TRUE(B_DETAL(5));
        // Each row carries one value: I13_1C as the base, I13_4C negated, I13_2C, I9_2, and I9_3.
        // The last row is 900.00 less 950.00, which is -50.00. Only the tax and balance labels
        // follow CONJPAD and I9_4.
        const Rows expected{
            {"Base de cálculo do cônjuge", 1000}, {c.tax_line, -100}, {"Rendimentos isentos do cônjuge", 50},
            {"Total rendimento oficial do conjuge", 950}, {c.balance_line, 900},
            {"Diferença entre Rendimento e Saldo", -50}};
        EXPECT_EQ(detail_rows(), expected) << c.model;
    }
}

// Alt+F9 lists what makes the line "Despesas declaradas" of the model in
// force, and adds up to it.
TEST_F(BalancePage, ExpensesListAddsUpToTheLineItExplains) {
    struct Case {
        const char* model;
        Rows rows;
    } cases[] = {
        // Simplified, standard discount only: 9,600.00 (the official social
        // security is not in the line).
        {"S", {{"Valor do abatimento Padrão", 9600.00}, {"Total das despesas declaradas", 9600.00}}},
        // Complete: 4,200.00 + 23,300.00 declared + 1,889.64 for a dependant;
        // medical paid 3,000.00 of which 500.00 came back, 300.00 of a code
        // no row names.
        {"N",
         {{"Contribuição previdenciária Oficial", 4200.00}, {"Contribuição previdenciária Privada", 20000.00},
          {"Abatimento com Dependentes", 1889.64}, {"Despesas médicas e/ou hospitalares", 3000.00},
          {"Demais pagamentos declarados", 300.00}, {"Total das despesas declaradas", 29389.64}}},
    };
    // Set once. Each case switches the model through USAPADRAO, and both cases read the same
    // amounts.
    set_value("SO_SIMPLES", rt::Value("S"));
    for (const auto& [name, value] : {std::pair{"DESPADRAO", 9600.00}, {"I13_09", 4200.00}, {"I13_10", 700.00},
                                      {"I13_11T", 20000.00}, {"I13_12", 1889.64}, {"I13_14", 2500.00},
                                      {"I13_14D", 500.00}, {"I13_17", 900.00}, {"DESPDECLA", 23300.00}})
        set_amount(name, value);
    for (const auto& c : cases) {
        set_value("USAPADRAO", rt::Value(c.model));
        EXPECT_TRUE(B_DETAL(9));
        EXPECT_EQ(detail_rows(), c.rows) << c.model;
    }
}

TEST_F(BalancePage, DollarConverterUsesTheMonthsRate) {
    rt::Value rates = rt::Value::array(12);
    for (auto& r : *rates.as_array()) r = rt::Value(2.0);
    (*rates.as_array())[4] = rt::Value(1.6);
    set_value("TAB_DOLAR", rates);
    // Month 13 has no rate, so the conversion is refused.
    EXPECT_FALSE(ATUAVAL(1, 100.0, 13));
    EXPECT_TRUE(ATUAVAL(1, 800.0, 5));
    // Kind 1 divides by the month's rate: 800.00 / 1.6 = 500.00.
    EXPECT_DOUBLE_EQ(amount("QUS"), 500.0);
    EXPECT_TRUE(ATUAVAL(2, 100.0, 5));
    // Kind 2 multiplies by it: 100.00 × 1.6 = 160.00.
    EXPECT_DOUBLE_EQ(amount("QCR1"), 160.0);
    EXPECT_DOUBLE_EQ(MUDATEL13(13, 42.0), 42.0);   // no month: the value as it was
}

TEST_F(BalancePage, DependantLookUpByCpf) {
    const std::string path = root + "/dep.dbf";
    tb::create_table(path, *tables::schema_of(3), tb::MemoKind::None);
    tb::OpenOptions own;
    own.exclusive = true;
    tb::Table& t = tables::ws().use_in(23, path, own);
    ASSERT_TRUE(t.append_blank());
    t.put("CPFDEPEN", rt::Value("11144477735"));
    t.put("CODIDEPEN", rt::Value(21));
    t.commit();
    // Emptied, so the check below shows the lookup itself stored the found CPF.
    set_value("M_CPFDEPEN", rt::Value(""));
    EXPECT_TRUE(VERCPFDEPE("11144477735"));
    EXPECT_EQ(rt::variables().get("M_CPFDEPEN").as_string(), "11144477735");
    // This Enter answers the message raised by the CPF that differs only in its last digit.
    keys({rt::key::ENTER});
    EXPECT_FALSE(VERCPFDEPE("11144477736"));   // wrong check digits
}

}  // namespace
}  // namespace qv::declaration
