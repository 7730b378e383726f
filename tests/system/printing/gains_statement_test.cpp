// The capital-gains and variable-income statements: the figures of a
// real-estate gain worked by hand, and the statements printed into a file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "printing/gains_statement.hpp"
#include "printing/print_run.hpp"
#include "printing/print_target.hpp"
#include "printing/report_routines.hpp"
#include "runtime/os/print_device.hpp"
#include "system/declaration/declaration_io_fixture.hpp"

namespace qv::printing {
namespace {

using declaration::testing::DeclarationIoTest;
using declaration::testing::kCpfA;

TEST(RealEstateGain, FiguresWorkedByHand) {
    // One row per case: the input and every figure expected from it, in the order the checks below
    // read them.
    struct Case {
        RealEstateInput in;
        double cost, result1, result2, result3, result4, fr1, fr2, tax, exempt;
    } cases[] = {
        // An exchange with cash payment: p = 100.000 / 400.000 = 0,25.
        {{100000, 300000, 0, 0, 0, 0, 0, true, false}, 75000, 25000, 25000, 25000, 25000, 0, 0, 3750, 0},
        // Reduction 30.000, FR1 27.000 (10 % of 270.000), FR2 24.300 (10 % of 243.000).
        {{500000, 200000, 30000, 27000, 24300, 0, 0, false, false}, 200000, 300000, 270000, 243000, 218700, 10, 10,
         32805, 81300},
        // Half reinvested in a home: 218.700 / 2 = 109.350 exempt more.
        {{500000, 200000, 30000, 27000, 24300, 50, 0, false, false}, 200000, 300000, 270000, 243000, 218700, 10, 10,
         16402.50, 190650},
        // The small-value exemption: results 2 and 3 are 0, no tax, the stored exempt amount.
        {{30000, 10000, 0, 0, 0, 0, 20000, false, true}, 10000, 20000, 0, 0, 0, 0, 0, 0, 20000},
        // A third of 100,00 cut to cents, never rounded: 15 % of 33,33 is 4,99.
        {{133.33, 100, 0, 0, 0, 0, 0, false, false}, 100, 33.33, 33.33, 33.33, 33.33, 0, 0, 4.99, 0},
    };
    // Each failure streams the sale so the failing case can be told apart. Money and percentages
    // get half-cent and 1e-6 slack. Tax gets 0,001, tight enough that 15 % of 33,33 (4,9995) must
    // come out as 4,99 and not rounded to 5,00.
    for (const auto& c : cases) {
        const RealEstateFigures f = real_estate_figures(c.in);
        EXPECT_NEAR(f.cost, c.cost, 0.005) << c.in.sale;
        EXPECT_NEAR(f.result1, c.result1, 0.005) << c.in.sale;
        EXPECT_NEAR(f.result2, c.result2, 0.005) << c.in.sale;
        EXPECT_NEAR(f.result3, c.result3, 0.005) << c.in.sale;
        EXPECT_NEAR(f.result4, c.result4, 0.005) << c.in.sale;
        EXPECT_NEAR(f.fr1_percent, c.fr1, 1e-6) << c.in.sale;
        EXPECT_NEAR(f.fr2_percent, c.fr2, 1e-6) << c.in.sale;
        EXPECT_NEAR(f.tax, c.tax, 0.001) << c.in.sale;
        EXPECT_NEAR(f.exempt, c.exempt, 0.005) << c.in.sale;
    }
}

// Prints statements into a file in the work folder and checks their text. Each test adds
// declaration rows and then calls print once.
class GainsPrintout : public DeclarationIoTest {
protected:
    // The base setup runs first, then the report routines are registered, then the print settings
    // these routines read are set. print later opens GANHOS.TXT, the same name given here as
    // SAIDAPR.
    void SetUp() override {
        DeclarationIoTest::SetUp();
        register_report_routines();
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
                 {"NOMEIMP", rt::Value("GENERICA")}, {"NROLPT", rt::Value(0)}, {"NROCOM", rt::Value(0)},
                 {"SAIDAPR", rt::Value("GANHOS")}, {"LOCIMPR", rt::Value("L")}, {"ARQ_IMP", rt::Value(" ")},
                 {"QUECON", rt::Value(3)}, {"QUEPAG", rt::Value(1)}, {"QUEMOD", rt::Value(1)},
                 {"NRO_VIAS", rt::Value(1)}, {"TEM_LASER", rt::Value(0)}, {"STRING0", rt::Value("")},
                 {"CAN_IMP", rt::Value(false)}})
            rt::variables().set(name, value);
        // The taxpayer's name row, which every statement shows as "Nome: Contribuinte A".
        add_row(9, kCpfA, {{"NOMECONTR", rt::Value("Contribuinte A")}});
    }
    // The printer is closed and the device put back to the screen before the base teardown, so a
    // later test does not start printing into this test's file.
    void TearDown() override {
        rt::os::printer().close();
        set_device(Device::Screen);
        DeclarationIoTest::TearDown();
    }
    // QUEIMP picks the report: 6 for capital-gains statements and 7 for variable income in these
    // tests. The file is read in binary so "\r\n" and the "\f" page breaks come through as
    // printed.
    std::string print(int queimp) {
        rt::variables().set("QUEIMP", rt::Value(queimp));
        choose(kCpfA);
        IMPRESSAO();
        // Closing here ends the output before the file is read; without it the read could miss
        // text.
        rt::os::printer().close();
        std::ifstream in(work + "GANHOS.TXT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Each text is searched from just past the previous match, so repeated amounts such as
    // "25.000,00" must appear again further on. A failed ASSERT only leaves this helper; the
    // calling test still runs its remaining checks.
    static void expect_in_order(const std::string& out, std::initializer_list<std::string> texts) {
        std::size_t at = 0;
        for (const auto& t : texts) {
            const std::size_t found = out.find(t, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << out;
            at = found + t.size();
        }
    }
};

// Gain 1 uses the same figures as the exchange case of the hand-worked table. Gain 2, marked
// PEQ_VALOR "S", prints zero tax with the stated reason and VAL_NAOTRI as the exempt income. Each
// statement ends with a form feed.
TEST_F(GainsPrintout, AnExchangeAndASmallSaleOfRealEstate) {
    add_row(7, kCpfA, {{"BEM_NRO", rt::Value(1)}, {"TIPO_BEM", rt::Value(1)}, {"ESPC_BEM", rt::Value("Casa na praia")},
                       {"NATUOPER", rt::Value("permuta com torna ")}, {"VAL_ALI", rt::Value(100000.0)},
                       {"CUS_ATUAL", rt::Value(300000.0)}, {"VAL_TRIBU", rt::Value(25000.0)}, {"VEN_PRAZO", rt::Value("N")}});
    add_row(7, kCpfA, {{"BEM_NRO", rt::Value(2)}, {"TIPO_BEM", rt::Value(1)}, {"ESPC_BEM", rt::Value("Terreno")},
                       {"VAL_ALI", rt::Value(30000.0)}, {"CUS_ATUAL", rt::Value(10000.0)}, {"PEQ_VALOR", rt::Value("S")},
                       {"VAL_NAOTRI", rt::Value(20000.0)}});
    const std::string out = print(6);
    expect_in_order(out, {"Nome: Contribuinte A", "GANHOS DE CAPITAL", "DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N.01",
                          "BENS IMOVEIS", "DADOS DO IMOVEL", "Casa na praia", "PERGUNTAS",
                          "A alienacao foi a prazo/prestacao", "Nao", "IDENTIFICACAO DO ADQUIRENTE",
                          "CUSTO DE AQUISICAO", "Valor da alienacao", "100.000,00", "Custo de aquisicao", "75.000,00",
                          "Ganho de capital - Resultado 1", "25.000,00", "APURACAO DO GANHO DE CAPITAL",
                          "Ganho de Capital resultado 5", "25.000,00", "CALCULO DO IMPOSTO", "Imposto devido ", "15%",
                          "3.750,00", "\f", "N.02", "Terreno", "Ganho de capital - Resultado 2", "Ganho de capital - Resultado 3",
                          "Imposto devido ", "(Zero devido aos dados digitados)", "Rendimento isento e nao-tributavel",
                          "20.000,00", "\f"});
}

// Two table-8 rows of 100 and 200 shares at a weighted cost of 10 give 1.000,00 and 2.000,00, a
// total of 300 shares and 3.000,00. The gain of 9.000 − 3.000 is 6.000, and its tax of 900 less
// 100 withheld leaves 800.
TEST_F(GainsPrintout, SharesSoldInTwoSalesAndInstalments) {
    // The company named in the gain's own description, the quantities sold
    // kept as typed.
    add_row(7, kCpfA, {{"BEM_NRO", rt::Value(3)}, {"TIPO_BEM", rt::Value(3)}, {"TIPOPART", rt::Value(1)},
                       {"ESPC_BEM", rt::Value("Fabrica SA")}, {"VAL_ALI", rt::Value(9000.0)},
                       {"CUS_ATUAL", rt::Value(3000.0)}, {"VAL_TRIBU", rt::Value(6000.0)},
                       {"VAL_IMPOSV", rt::Value(900.0)}, {"VAL_PARTE", rt::Value(100.0)}});
    for (double moved : {100.0, 200.0})
        add_row(8, kCpfA, {{"BEM_NRO", rt::Value(3)}, {"TIPO_OPER", rt::Value(3)}, {"MOV_ACAO", rt::Value(moved)},
                           {"CM_PONDER", rt::Value(10.0)}});
    const std::string out = print(6);
    // The quantities must show as typed, with no minus sign.
    EXPECT_EQ(out.find("-100"), std::string::npos) << out;
    expect_in_order(out, {"PARTICIPACAO SOCIETARIA", "DADOS DA PARTICIPACAO", "Nome da Sociedade: Fabrica SA", "Acoes",
                          "APURACAO DO CUSTO AQUISICAO", "100", "10,0000", "1.000,00", "200", "10,0000", "2.000,00",
                          "300", "3.000,00", "Ganho de capital - Resultado 1", "6.000,00", "Imposto devido ", "900,00",
                          "Imposto Renda retido (lei 11.033)", "100,00", "Imposto devido apos compensacao", "800,00"});
}

// A house sold in 2010, 10.000,00 of it received in March 2011, a third
// of each amount taxable (33,33 %): 3.333,00 taxed 15 %, 499,95, as the
// gain's screen shows; the cost typed for the house (77.600,00) is not the
// cost of what was received. Of the 40.000,00 it was sold for, 30.000,00
// (1.499,85 of tax) were still deferred; 20.000,00 and 999,90 stay so.
TEST_F(GainsPrintout, AnEarlierYearsSaleInInstalmentsShowsItsPercentAndItsTax) {
    // Of the 40.000,00 from earlier years, 10.000,00 received now leaves 30.000,00 before and
    // 20.000,00 after. The tax likewise goes 1.999,80 − 499,95 = 1.499,85, then − 499,95 = 999,90.
    add_row(7, kCpfA, {{"BEM_NRO", rt::Value(5)}, {"TIPO_BEM", rt::Value(1)}, {"ESPC_BEM", rt::Value("Casa")},
                       {"VENDAANT", rt::Value("S")}, {"VEN_PRAZO", rt::Value("S")}, {"VAL_ALI", rt::Value(10000.0)},
                       {"CUS_ATUAL", rt::Value(77600.0)}, {"PER_TRI", rt::Value(33.33)}, {"VAL_RECOL", rt::Value(10000.0)},
                       {"REC_MES03", rt::Value(10000.0)}, {"VAL_TRI03", rt::Value(3333.0)}, {"IMP_DEV03", rt::Value(499.95)},
                       {"VAL_IMPOSP", rt::Value(499.95)}, {"VAL_TRIBU", rt::Value(3333.0)}, {"VAL_ANTE", rt::Value(40000.0)},
                       {"IMP_ANTE", rt::Value(1999.80)}, {"VAL_DIFE", rt::Value(30000.0)}, {"IMP_DIFE", rt::Value(1499.85)}});
    const std::string out = print(6);
    // Cost is shown as 10.000,00 − 3.333,00 = 6.667,00, and the percent prints as "33.330000".
    expect_in_order(out, {"Custo de aquisicao", "6.667,00", "Ganho de capital - Resultado 1", "3.333,00",
                          "CALCULO DO IMPOSTO A PRAZO", "03", "10.000,00", "33.330000", "3.333,00", "499,95",
                          "CONSOLIDACAO", "Valores Totais", "10.000,00", "499,95", "Diferido anterior", "30.000,00",
                          "1.499,85", "Valores  em 2011", "10.000,00", "499,95", "Diferido p/ 2012", "20.000,00", "999,90"});
    // None of these texts may appear: an asterisk, an amount printed with a trailing minus, or
    // "-10.140,00".
    EXPECT_EQ(out.find('*'), std::string::npos) << out;
    EXPECT_EQ(out.find(",00-"), std::string::npos) << out;
    EXPECT_EQ(out.find("-10.140,00"), std::string::npos) << out;
}

// Each row goes into column DAY_TRADE of line RVAR_NRO, under the month whose two-digit number
// STRZERO appends to REC_MES.
TEST_F(GainsPrintout, VariableIncomeMonthByMonthAndTheFunds) {
    const auto row = [](const char* column, int line, int month, double v) {
        add_row(7, kCpfA, {{"TIPO_BEM", rt::Value(4)}, {"DAY_TRADE", rt::Value(column)}, {"RVAR_NRO", rt::Value(line)},
                           {"REC_MES" + rt::STRZERO(month, 2), rt::Value(v)}});
    };
    row("1", 1, 3, 1500.0);
    row("2", 1, 3, 700.0);
    // A column-3 value for February shows only in the fund table at 20 %, while the February month
    // block still reads "Sem informacoes".
    row("3", 5, 2, 300.0);
    const std::string out = print(7);
    expect_in_order(out, {"APURACAO DE GANHOS OU PERDAS E DO IMPOSTO NA RENDA VARIAVEL", "GANHOS LIQUIDOS OU PERDAS EM JANEIRO",
                          "Sem informacoes", "GANHOS LIQUIDOS OU PERDAS EM FEVEREIRO", "Sem informacoes", "\f",
                          "GANHOS LIQUIDOS OU PERDAS EM MARCO", "OPERACOES COMUNS   OPERACOES DAY-TRADE",
                          "Mercado a Vista - Acoes", "1.500,00", "700,00", "Aliquota do imposto", "15%", "20%",
                          "CONSOLIDACAO DO MES", "Imposto pago", "GANHOS LIQUIDOS OU PERDAS EM ABRIL", "Sem informacoes",
                          "NO FUNDO DE INVESTIMENTO IMOBILIARIO", "MES", "JANEIRO", "FEVEREIRO", "Imposto                (20%)",
                          "300,00", "NOVEMBRO", "DEZEMBRO"});
}

// A saved statement keeps the month's consolidation under both kinds of
// operation: each line is printed once, not added up.
TEST_F(GainsPrintout, TheConsolidationSavedUnderBothKindsIsPrintedOnce) {
    // Every row goes to January.
    const auto row = [](const char* column, int line, double v) {
        add_row(7, kCpfA, {{"TIPO_BEM", rt::Value(4)}, {"DAY_TRADE", rt::Value(column)}, {"RVAR_NRO", rt::Value(line)},
                           {"REC_MES01", rt::Value(v)}});
    };
    row("1", 1, 1000.0);
    for (const char* column : {"1", "2"}) {
        row(column, 18, 150.0);
        row(column, 20, 150.0);
        row(column, 22, 14.0);
    }
    row("1", 27, 136.0);
    row("2", 21, 9.0);   // the day trade's own withholding, not saved again yet
    const std::string out = print(7);
    expect_in_order(out, {"CONSOLIDACAO DO MES", "Total do Imposto devido                       150,00",
                          "IR fonte de day trade do mes                    9,00",
                          "IR fonte de day trade mes anterior             14,00", "Imposto a pagar                               136,00"});
}

// QUECON 1 makes the statement ask which gain to print, so only N.04 appears. Its two cost parts,
// 25.000 and 75.000, are 0,25 and 0,75 of 100.000. The sale of 200.000 gives result 1 of 100.000.
// Received 50.000 is taxed on 25.000 at 15 %, 3.750. That leaves 150.000 and 11.250 deferred.
TEST_F(GainsPrintout, OneGainChosenByNumberWithItsCostPartsAndInstalments) {
    add_row(7, kCpfA, {{"BEM_NRO", rt::Value(4)}, {"TIPO_BEM", rt::Value(1)}, {"ESPC_BEM", rt::Value("Predio")},
                       {"VAL_ALI", rt::Value(200000.0)}, {"PARCOMPRA", rt::Value("S")}, {"VEN_PRAZO", rt::Value("S")},
                       {"REC_MES03", rt::Value(50000.0)}, {"VAL_TRI03", rt::Value(25000.0)}, {"IMP_DEV03", rt::Value(3750.0)},
                       {"VAL_RECOL", rt::Value(50000.0)}, {"VAL_IMPOSP", rt::Value(3750.0)}, {"VAL_TRIBU", rt::Value(100000.0)},
                       {"VAL_ANTE", rt::Value(200000.0)}, {"IMP_ANTE", rt::Value(15000.0)}});
    add_row(8, kCpfA, {{"BEM_NRO", rt::Value(4)}, {"DATA_CUST", rt::Value(rt::Date::from_ymd(2000, 1, 10))},
                       {"VALOR_CUST", rt::Value(25000.0)}});
    add_row(8, kCpfA, {{"BEM_NRO", rt::Value(4)}, {"DATA_CUST", rt::Value(rt::Date::from_ymd(2005, 6, 10))},
                       {"VALOR_CUST", rt::Value(75000.0)}});
    // This replaces the 3 set in SetUp, so this test alone goes through the gain-number prompt.
    rt::variables().set("QUECON", rt::Value(1));
    // Gain 9 does not exist: the message, a key, then gain 4, then Esc.
    keys({'9', 13, ' ', '4', 13, 27});
    const std::string out = print(6);
    expect_in_order(out, {"N.04", "DESDOBRAMENTO DO CUSTO DE AQUISICAO", "2000/01", "25.000,00", "0.250000", "2005/06",
                          "75.000,00", "0.750000", "Total........", "100.000,00", "CUSTO DE AQUISICAO",
                          "200.000,00", "100.000,00", "Ganho de capital - Resultado 1", "100.000,00",
                          "APURACAO DE GANHOS", "0.250000", "25.000,00", "0.750000", "75.000,00",
                          "CALCULO DO IMPOSTO A PRAZO           CODIGO RECOLHIMENTO - 4600", "03", "50.000,00",
                          "25.000,00", "3.750,00", "CONSOLIDACAO", "Valores Totais", "200.000,00", "15.000,00",
                          "Valores  em 2011", "50.000,00", "3.750,00", "Diferido p/ 2012", "150.000,00", "11.250,00"});
    // An unasked gain must not print, even by default.
    EXPECT_EQ(out.find("N.01"), std::string::npos);
    // A sale of 2011 has nothing deferred from earlier years.
    const std::size_t deferred = out.find("Diferido anterior");
    // Only the text from "Diferido anterior" to the line's "\r\n" is checked; any nonzero digit on
    // it fails the test.
    ASSERT_NE(deferred, std::string::npos) << out;
    const std::string row = out.substr(deferred, out.find("\r\n", deferred) - deferred);
    EXPECT_EQ(row.find_first_of("123456789"), std::string::npos) << row;
}

}  // namespace
}  // namespace qv::printing
