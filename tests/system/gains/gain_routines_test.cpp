// The gain routines on the declaration's variables and rows: the exemption
// questions and the totals carried into the declaration.
#include "gains/gain_routines.hpp"

#include "common/globals.hpp"
#include "gains/gain_rows.hpp"
#include "gains/gain_totals.hpp"
#include "runtime/table/table.hpp"
#include "gains_fixture.hpp"
#include "tables/schemas.hpp"

namespace qv::gains {
namespace {

namespace tb = rt::table;
using common::Global;

// Builds a date from year, month and day so the cases below can state sale and acquisition dates
// briefly.
rt::Date ymd(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

class GainRoutinesTest : public testing::GainsTest {
protected:
    static void gain(std::initializer_list<std::pair<const char*, rt::Value>> vars) {
        for (const auto& [name, v] : vars) Global{name}.set(v);
    }
    static double var(const char* name) { return Global{name}.number(); }
};

// Up to its kind's limit the sale asks; above every limit an exemption
// answered while the value was still lower (or blank) no longer holds.
TEST_F(GainRoutinesTest, SmallValueQuestionUsesTheLimitOfTheKind) {
    struct Case {
        int kind, part;
        double sale;
        // An empty limit marks a sale above every limit of its kind, where no question is
        // expected.
        const char* limit;      // the question's limit; empty: not asked
        const char* exempt;     // PEQ_VALOR afterwards
    } cases[] = {
        {Participations, 1, 19000.00, "R$ 20.000,00", "S"},
        {Participations, 2, 30000.00, "R$ 35.000,00", "S"},
        {Participations, 1, 25000.00, "", "N"},
        {Movables, 0, 36000.00, "", "N"},
        {RealEstate, 0, 500000.00, "", "N"},
    };
    for (const auto& c : cases) {
        term->snapshots.clear();
        // PEQ_VALOR starts as "S" where no question is asked, so the expected "N" proves the old
        // exemption was cleared; where the question is asked it starts as "N", so an "S" can only
        // come from the answer.
        gain({{"TIPO_BEM", rt::Value(c.kind)}, {"TIPOPART", rt::Value(c.part)}, {"VAL_ALI", rt::Value(c.sale)},
              {"VALOR_CUST", rt::Value(0.0)}, {"PEQ_VALOR", rt::Value(*c.limit ? "N" : "S")},
              {"ART31", rt::Value("N")}});
        // ENTER answers the exemption question; ESC is fed in the other cases and is not expected
        // to be needed.
        keys({*c.limit ? rt::key::ENTER : rt::key::ESC});
        CHECK_VAL();
        EXPECT_EQ(term->showed("livre de tributação"), *c.limit != 0) << c.sale;
        if (*c.limit) {
            EXPECT_TRUE(term->showed(c.limit)) << c.sale;
            // An accepted exemption leaves no taxed gain.
            EXPECT_DOUBLE_EQ(var("GAN_TRIV"), 0);
        }
        EXPECT_EQ(Global{"PEQ_VALOR"}.text(), c.exempt) << c.sale;
    }
}

TEST_F(GainRoutinesTest, SingleHomeQuestionOnlyWithAtMostTwoRealEstateAssets) {
    // With two real-estate assets the single-home question is expected; with three it is not.
    for (int assets = 2; assets <= 3; ++assets) {
        tb::Table& list = *tables::ws().table(24);
        while (list.lastrec() < static_cast<std::uint32_t>(assets)) row(24, {{"I7_5", rt::Value(11)}});
        term->snapshots.clear();
        gain({{"TIPO_BEM", rt::Value(RealEstate)}, {"VAL_ALI", rt::Value(400000.00)},
              {"VALOR_CUST", rt::Value(200000.00)}, {"DATA_ADQ", rt::Value(ymd(2000, 3, 10))},
              {"DATA_ALI", rt::Value(ymd(2011, 5, 20))}, {"PEQ_VALOR", rt::Value("N")}, {"ART31", rt::Value("N")}});
        // Both questions are dismissed with ESC.
        keys({rt::key::ESC, rt::key::ESC});
        CHECK_VAL();
        EXPECT_EQ(term->showed("único imóvel"), assets == 2) << assets;
        // The reinvestment question follows in both cases, whether or not the single-home question
        // came first.
        EXPECT_TRUE(term->showed("Vai ser usado ?")) << assets;   // the reinvestment question follows
    }
}

TEST_F(GainRoutinesTest, ReinvestmentRefusedWithinFiveYearsOfTheLastOne) {
    // The last reinvestment date, 2008-02-01, is less than five years before the 2011 sale.
    gain({{"TIPO_BEM", rt::Value(RealEstate)}, {"DATA_ALI", rt::Value(ymd(2011, 5, 20))},
          {"RESUL_I", rt::Value(1000.0)}, {"ULTRESI", rt::Value(ymd(2008, 2, 1))}, {"ART31", rt::Value("S")},
          {"PERART31", rt::Value(50.0)}});
    keys({rt::key::ENTER});
    AVISO_ART31();
    // 2008 plus five years gives 2013, the year named in the warning.
    EXPECT_TRUE(term->showed("Só podera ser usado novamente no ano de 2013"));
    EXPECT_EQ(Global{"ART31"}.text(), "N");
    // The refusal clears both the answer and the reinvested percentage.
    EXPECT_DOUBLE_EQ(var("PERART31"), 0);

    term->snapshots.clear();
    // 2005 plus five years gives 2010, which is before the 2011 sale, so the question is asked
    // again.
    gain({{"ULTRESI", rt::Value(ymd(2005, 2, 1))}});   // five years have passed: the question is asked
    keys({rt::key::ENTER});
    AVISO_ART31();
    EXPECT_TRUE(term->showed("Vai ser usado ?"));
    EXPECT_EQ(Global{"ART31"}.text(), "S");
}

TEST_F(GainRoutinesTest, ReinvestedValueAboveTheSaleIsRefused) {
    gain({{"TIPO_BEM", rt::Value(RealEstate)}, {"VAL_ALI", rt::Value(300000.00)},
          {"VALOR_CUST", rt::Value(200000.00)}, {"DATA_ADQ", rt::Value(ymd(2000, 3, 10))},
          {"DATA_ALI", rt::Value(ymd(2011, 5, 20))}, {"BEM_NRO", rt::Value(1)}});
    keys({rt::key::ENTER});
    // 300000.01 is one cent above the 300000.00 sale and is refused.
    EXPECT_FALSE(CHECK_PARTE(300000.01));
    EXPECT_TRUE(CHECK_PARTE(150000.00));
    // 150000.00 of a 300000.00 sale gives the 50 percent.
    EXPECT_DOUBLE_EQ(var("PERART31"), 50);
    // Half of 52552.40, the taxed gain of the same sale and cost without reinvestment.
    EXPECT_DOUBLE_EQ(var("GAN_TRIV"), 26276.20);
    // the single acquisition's parcel row was written with its factors
    tb::Table& parcels = *tables::ws().table(kParcelsArea);
    // One acquisition date and cost lead to one parcel row.
    ASSERT_EQ(parcels.lastrec(), 1u);
    parcels.go_to(1);
    EXPECT_DOUBLE_EQ(parcels.get("PER_RED1").as_number(), 0.33818085);
    EXPECT_DOUBLE_EQ(parcels.get("VALOR_CUST").as_number(), 200000.00);
}

TEST_F(GainRoutinesTest, TotalsCarriedIntoTheDeclaration) {
    // 1: taxed real estate, tax paid; 2: exempt small sale; 3: shares in cash
    // with tax withheld; 4: instalments still to receive; variable-income line 24.
    row(kGainsArea, {{"BEM_NRO", rt::Value(1)}, {"TIPO_BEM", rt::Value(1)}, {"DATA_ALI", rt::Value(ymd(2011, 5, 20))},
                     {"VAL_ALI", rt::Value(300000.0)}, {"GAN_TRIV", rt::Value(52552.40)},
                     {"VAL_NAOTRI", rt::Value(47447.60)}, {"IMPPAGO", rt::Value(7882.86)},
                     {"VAL_RECOL", rt::Value(300000.0)}, {"PEQ_VALOR", rt::Value("N")}});
    row(kGainsArea, {{"BEM_NRO", rt::Value(2)}, {"TIPO_BEM", rt::Value(2)}, {"DATA_ALI", rt::Value(ymd(2011, 2, 1))},
                     {"VAL_ALI", rt::Value(30000.0)}, {"VAL_NAOTRI", rt::Value(5000.0)},
                     {"VAL_RECOL", rt::Value(30000.0)}, {"PEQ_VALOR", rt::Value("S")}});
    row(kGainsArea, {{"BEM_NRO", rt::Value(3)}, {"TIPO_BEM", rt::Value(3)}, {"TIPOPART", rt::Value(1)},
                     {"DATA_ALI", rt::Value(ymd(2011, 7, 1))}, {"VAL_ALI", rt::Value(15000.0)},
                     {"GAN_TRIV", rt::Value(7800.0)}, {"IMPPAGO", rt::Value(1000.0)}, {"VAL_PARTE", rt::Value(170.0)},
                     {"VAL_RECOL", rt::Value(15000.0)}, {"PEQ_VALOR", rt::Value("N")}});
    row(kGainsArea, {{"BEM_NRO", rt::Value(4)}, {"TIPO_BEM", rt::Value(2)}, {"DATA_ALI", rt::Value(ymd(2011, 3, 1))},
                     {"VAL_ALI", rt::Value(100000.0)}, {"VEN_PRAZO", rt::Value("S")},
                     {"VAL_RECOL", rt::Value(40000.0)}, {"GAN_TRIV", rt::Value(1000.0)}});
    // A variable-income row with BEM_NRO 0; its two monthly values, 12.5 and 7.5, add up to the
    // 20.0 expected for I13_48.
    row(kGainsArea, {{"BEM_NRO", rt::Value(0)}, {"RVAR_NRO", rt::Value(24)}, {"TIPO_BEM", rt::Value(4)},
                     {"DAY_TRADE", rt::Value("1")}, {"REC_MES03", rt::Value(12.5)}, {"REC_MES11", rt::Value(7.5)}});
    row(kParcelsArea, {{"BEM_NRO", rt::Value(1)}, {"RVAR_NRO", rt::Value(0)}, {"DATA_CUST", rt::Value(ymd(2000, 3, 10))},
                       {"VALOR_CUST", rt::Value(200000.0)}});
    row(kParcelsArea, {{"BEM_NRO", rt::Value(2)}, {"RVAR_NRO", rt::Value(0)}, {"DATA_CUST", rt::Value(ymd(2011, 1, 5))},
                       {"VALOR_CUST", rt::Value(25000.0)}});
    // I3_04GCPV is preset to 1.0, so the expected I3_04 is one more than I3_04C.
    gain({{"I3_04GCPV", rt::Value(1.0)}, {"BEM_NRO", rt::Value(9)}});

    SOMA_NTRIB();
    // Only gain 2, the exempt small sale, adds its 5000.00 here.
    EXPECT_DOUBLE_EQ(var("I3_04GCPVC"), 5000.0);
    EXPECT_DOUBLE_EQ(var("I3_04REDUC"), 47447.60);
    // Taxed gains minus the tax on each. Gain 1: 52552.40 − 7882.86. Gain 3: 7800.00 − (1000.00
    // paid + 170.00 withheld). Gain 4: 1000.00, with no tax on it.
    EXPECT_DOUBLE_EQ(var("I4_02"), 52552.40 - 7882.86 + 7800.0 - 1170.0 + 1000.0);
    EXPECT_DOUBLE_EQ(var("I13_46"), 7882.86 + 1170.0);
    EXPECT_DOUBLE_EQ(var("I13_48"), 20.0);
    // Gain 4 sold for 100000.00, of which 40000.00 has been received, leaving 60000.00.
    EXPECT_DOUBLE_EQ(var("VALFUTUR"), 60000.0);
    // The cost of the parcel acquired in 2011 goes into CUSTOANO; the cost of the parcel from 2000
    // goes into CUSTOANT.
    EXPECT_DOUBLE_EQ(var("CUSTOANO"), 25000.0);
    EXPECT_DOUBLE_EQ(var("CUSTOANT"), 200000.0);
    // The sum of VAL_RECOL: 300000 + 30000 + 15000 + 40000.
    EXPECT_DOUBLE_EQ(var("ENTRADGP"), 385000.0);
    // 47447.60 of gain 1's reductions plus gain 2's 5000.00.
    EXPECT_DOUBLE_EQ(var("I3_04C"), 52447.60);
    EXPECT_DOUBLE_EQ(var("I3_04"), 52448.60);
}

}  // namespace
}  // namespace qv::gains
