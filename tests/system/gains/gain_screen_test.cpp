// The capital-gains page: the list, the entry form with its checks, the
// instalment matrix and the deletion of a gain.
#include <span>
#include <string>
#include <vector>

#include "common/globals.hpp"
#include "declaration/grids/grid_routines.hpp"
#include "gains/gain_checks.hpp"
#include "gains/gain_routines.hpp"
#include "gains/gain_form.hpp"
#include "gains/gain_instalments.hpp"
#include "gains/gain_list.hpp"
#include "gains/gain_rows.hpp"
#include "gains/gain_table.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/ui/read.hpp"
#include "runtime/table/table.hpp"
#include "gains_fixture.hpp"
#include "../declaration/grids/grid_fixture.hpp"
#include "tables/schemas.hpp"

namespace qv::gains {
namespace {

namespace tb = rt::table;
namespace key = rt::key;
using common::Global;
using rt::Value;

rt::Date ymd(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

class GainScreenTest : public testing::GainsTest {
protected:
    void SetUp() override {
        GainsTest::SetUp();
        Global{"CPF"}.set(Value("12345678909"));
    }
    static tb::Table& table(int area) { return *tables::ws().table(area); }
    static void row(int area, std::initializer_list<std::pair<const char*, Value>> fields) {
        tb::Table& t = table(area);
        ASSERT_TRUE(t.append_blank());
        for (const auto& [name, v] : fields) t.put(name, v);
        t.commit();
    }
    static int live_rows(int area) {
        int n = 0;
        tb::Table& t = table(area);
        for (t.go_top(); !t.eof(); t.skip()) n += t.deleted() ? 0 : 1;
        return n;
    }
    void type(std::string_view text) { term->feed_text(text); }
    static double field(const char* name) { return table(kGainsArea).get(name).as_number(); }
};

TEST_F(GainScreenTest, NewGainTakesTheFirstFreeNumberAndLeavingWithoutBuyerDiscardsIt) {
    row(kGainsArea, {{"BEM_NRO", Value(1)}, {"TIPO_BEM", Value(1)}});
    row(kGainsArea, {{"BEM_NRO", Value(2)}, {"TIPO_BEM", Value(2)}});
    row(kGainsArea, {{"BEM_NRO", Value(4)}, {"TIPO_BEM", Value(3)}});
    EXPECT_EQ(first_free_number(table(kGainsArea)), 3);
    // Esc, "Não" (the form again), Esc, "Sim".
    keys({key::ESC, key::ESC, key::ESC, key::ENTER});
    MOSTR_BEM(RealEstate, 0);
    EXPECT_TRUE(term->showed("Termina esse ganho incompleto?"));
    tb::Table& t = table(kGainsArea);
    t.go_to(t.lastrec());
    EXPECT_EQ(t.get("BEM_NRO").as_number(), 3);
    EXPECT_TRUE(t.deleted());
    EXPECT_EQ(live_rows(kGainsArea), 3);
}

TEST_F(GainScreenTest, PageKeyInTheFormKeepsTheNewGain) {
    rt::SETKEY(key::F5, [] {
        Global{"TECLAMUDA"}.set(Value(true));
        rt::clear_gets();
    });
    keys({key::F5});
    MOSTR_BEM(Movables, 0);
    rt::SETKEY(key::F5, {});
    EXPECT_EQ(live_rows(kGainsArea), 1);
    EXPECT_FALSE(term->showed("Termina esse ganho incompleto?"));
}

TEST_F(GainScreenTest, EnteredRealEstateSaleGivesTheTaxOfTheWorkedExample) {
    keys({key::ENTER, key::ENTER});      // item 0 and its notice
    keys({key::ENTER});                  // an empty nature asks for its number
    type("1");                           // "Venda"
    type("11144477735");
    keys({key::ENTER, key::ENTER});      // buyer's CPF and name
    type("CASA");
    keys({key::ENTER});
    type("10032000");                    // dates fill their fields
    type("20052011");
    for (int i = 0; i < 8; ++i) keys({key::ENTER});   // address
    type("300000");
    keys({key::ENTER, key::ESC, key::ESC});           // not the only home, no reinvestment
    type("200000");
    keys({key::ENTER, key::ENTER, key::ENTER, key::ENTER});   // cost, in parcels, instalments, tax paid
    keys({key::ESC});                    // the form shown again is left
    MOSTR_BEM(RealEstate, 0);
    tb::Table& t = table(kGainsArea);
    t.go_top();
    EXPECT_EQ(rt::ALLTRIM(t.get("NATUOPER").as_string()), "Venda");
    EXPECT_EQ(rt::ALLTRIM(t.get("CPFADQ").as_string()), "11144477735");
    EXPECT_DOUBLE_EQ(field("GAN_TRIV"), 52552.40);
    EXPECT_DOUBLE_EQ(field("VAL_IMPOSV"), 7882.86);
    EXPECT_DOUBLE_EQ(field("VAL_TRIBU"), 52552.40);
    // The FR1 and FR2 reductions are the rest of the result of 100.000,00.
    EXPECT_DOUBLE_EQ(field("VAL_NAOTRI"), 47447.60);
    EXPECT_DOUBLE_EQ(field("REC_MES05"), 300000.00);
    EXPECT_DOUBLE_EQ(field("IMP_DEV05"), 7882.86);
    EXPECT_DOUBLE_EQ(listed_tax(), 7882.86);
    EXPECT_EQ(parcel_count(1), 1);
}

TEST_F(GainScreenTest, SaleDateCheck) {
    struct Case {
        rt::Date acquired, sold;
        int answer;            // key for a question, 0 for none
        bool accepted;
        const char* shown;
        const char* earlier, *parcels;
    } cases[] = {
        {ymd(2000, 1, 1), ymd(2012, 1, 5), key::ENTER, false, "só é válido para o ano de 2011", "N", "N"},
        {ymd(2000, 1, 1), ymd(2010, 6, 1), key::ESC, false, "vendido em outro exercício", "N", "N"},
        {ymd(2000, 1, 1), ymd(2010, 6, 1), key::ENTER, true, "vendido em outro exercício", "S", "N"},
        {ymd(2011, 2, 1), ymd(2011, 6, 1), key::ENTER, true, "compra e venda no mesmo exercício", "N", "S"},
        {ymd(2011, 8, 1), ymd(2011, 6, 1), key::ENTER, false, "aquisição está posterior", "N", "N"},
    };
    for (const auto& c : cases) {
        term->snapshots.clear();
        for (const char* n : {"VENDAANT", "PARCOMPRA", "VEN_PRAZO"}) Global{n}.set(Value("N"));
        Global{"TIPO_BEM"}.set(Value(RealEstate));
        Global{"DATA_ADQ"}.set(Value(c.acquired));
        Global{"DATA_ALI"}.set(Value(c.sold));
        keys({c.answer, key::ESC});   // the reinvestment question after an earlier-year sale
        EXPECT_EQ(VEIND_VEN(), c.accepted) << rt::DTOC(c.sold);
        EXPECT_TRUE(term->showed(c.shown)) << c.shown;
        EXPECT_EQ(Global{"VENDAANT"}.text(), c.earlier) << c.shown;
        EXPECT_EQ(Global{"PARCOMPRA"}.text(), c.parcels) << c.shown;
        while (term->read_key(0) != 0) {}
    }
    EXPECT_EQ(Global{"VEN_PRAZO"}.text(), "N");
}

TEST_F(GainScreenTest, LeavingParcelsAsksBeforeDroppingTheParcelRows) {
    Global{"BEM_NRO"}.set(Value(5));
    for (int i = 0; i < 3; ++i)
        row(kParcelsArea, {{"BEM_NRO", Value(5)}, {"RVAR_NRO", Value(i)}, {"VALOR_CUST", Value(1000.0)}});
    Global{"PARCOMPRA"}.set(Value("N"));
    keys({key::ESC});
    EXPECT_FALSE(VE_LETRAN("PARCOMPRA"));
    EXPECT_TRUE(term->showed("Já existem 3 lançamentos de aquisição parcelada"));
    EXPECT_EQ(Global{"PARCOMPRA"}.text(), "S");
    EXPECT_EQ(parcel_count(5), 3);
    Global{"PARCOMPRA"}.set(Value("x"));
    keys({key::ENTER});
    EXPECT_TRUE(VE_LETRAN("PARCOMPRA"));
    EXPECT_EQ(Global{"PARCOMPRA"}.text(), "N");
    EXPECT_EQ(parcel_count(5), 1);
}

TEST_F(GainScreenTest, DeletingTheGainOfTheLastHomeSaleEmptiesTheRegisterDate) {
    row(kGainsArea, {{"BEM_NRO", Value(1)}, {"TIPO_BEM", Value(1)}, {"DATA_ALI", Value(ymd(2011, 5, 20))}});
    row(kParcelsArea, {{"BEM_NRO", Value(1)}, {"VALOR_CUST", Value(10.0)}});
    row(kParcelsArea, {{"BEM_NRO", Value(2)}, {"VALOR_CUST", Value(20.0)}});
    Global{"ULTIMOV"}.set(Value(ymd(2011, 5, 20)));
    Global{"ULTRESI"}.set(Value(ymd(2009, 1, 2)));
    Global{"BEM_NRO"}.set(Value(7));
    keys({key::ENTER});
    DEL_GP();
    EXPECT_TRUE(term->showed("Ganho de Capital não existente"));
    Global{"BEM_NRO"}.set(Value(1));
    keys({key::ENTER});
    DEL_GP();
    EXPECT_EQ(live_rows(kGainsArea), 0);
    EXPECT_EQ(live_rows(kParcelsArea), 1);
    EXPECT_TRUE(Global{"ULTIMOV"}.value().as_date().empty());
    EXPECT_EQ(Global{"ULTRESI"}.value().as_date(), ymd(2009, 1, 2));
}

TEST_F(GainScreenTest, AssetLookUpTakesDescriptionAndCostFromTheAssetsList) {
    row(24, {{"I7_1", Value(1)}, {"I7_2", Value("APARTAMENTO")}, {"I7_3", Value(0.0)}});
    row(24, {{"I7_1", Value(0)}, {"I7_2", Value("continuacao")}, {"I7_3", Value(150000.0)}});
    row(24, {{"I7_1", Value(2)}, {"I7_2", Value("TERRENO")}, {"I7_3", Value(0.0)}});
    for (const char* n : {"VENDAANT", "PARCOMPRA"}) Global{n}.set(Value("N"));
    Global{"ESPC_BEM"}.set(Value(""));
    Global{"BEM_NRO"}.set(Value(1));
    Global{"NRO_ITEM"}.set(Value(9));
    keys({key::ENTER});
    EXPECT_FALSE(ACHA_BEM());
    EXPECT_TRUE(term->showed("Item não localizado"));
    Global{"NRO_ITEM"}.set(Value(1));
    EXPECT_TRUE(ACHA_BEM());
    EXPECT_EQ(Global{"ESPC_BEM"}.text(), "APARTAMENTO");
    EXPECT_DOUBLE_EQ(Global{"VALOR_CUST"}.number(), 150000.0);
    EXPECT_EQ(parcel_count(1), 1);
    Global{"NRO_ITEM"}.set(Value(2));
    keys({key::ENTER});
    EXPECT_TRUE(ACHA_BEM());
    EXPECT_TRUE(term->showed("Valor de aquisição nao localizado"));
}

TEST_F(GainScreenTest, KindOfShareAndMovementType) {
    struct Case {
        int part, value, column;
        bool accepted;
    } cases[] = {{1, 1, 3, true}, {1, 2, 3, true}, {1, 3, 3, false}, {2, 4, 3, true}, {2, 1, 3, false},
                 {3, 3, 3, true}, {3, 4, 3, false}, {1, 3, 4, true}, {1, 4, 4, false}};
    for (const auto& c : cases) {
        Global{"TIPOPART"}.set(Value(c.part));
        if (!c.accepted) keys({key::ENTER});
        EXPECT_EQ(VER_GAN(c.value, c.column), c.accepted) << c.part << " " << c.value << " " << c.column;
    }
}

TEST_F(GainScreenTest, InstalmentsRoundTripThroughTheMonthMatrix) {
    // The months as given here: the grid's own month calculation is tested apart.
    rt::register_function("FX_GANHO", [](std::span<const Value>) { return Value(); });
    Global{"VEN_PRAZO"}.set(Value("S"));
    Global{"VAL_ALI"}.set(Value(1500.0));
    for (const int part : {2, 1}) {
        Global{"TIPO_BEM"}.set(Value(Participations));
        Global{"TIPOPART"}.set(Value(part));
        for (const int m : {3, 7}) {
            Global{month_field("REC_MES", m)}.set(Value(1000.0));
            Global{month_field("VAL_TRI", m)}.set(Value(500.0));
            Global{month_field("IMP_DEV", m)}.set(Value(75.0));
            Global{month_field("IMP_PAG", m)}.set(Value(70.0));
            Global{month_field("IMP_LEI", m)}.set(Value(5.0));
        }
        fill_instalments();
        const Value march = Global{"REC_GANHO"}.value().at(3);
        EXPECT_EQ(rt::ALLTRIM(march.at(4).as_string()), "1.000,00");
        EXPECT_EQ(rt::ALLTRIM(march.at(5).as_string()), part == 1 ? "5,00" : "70,00");
        EXPECT_TRUE(take_instalments()) << part;   // 2.000,00 received on a sale of 1.500,00
        EXPECT_DOUBLE_EQ(Global{"VAL_TRIBU"}.number(), 1000.0);
        EXPECT_DOUBLE_EQ(Global{"VAL_IMPOSP"}.number(), 150.0);
        EXPECT_DOUBLE_EQ(Global{"VAL_RECOL"}.number(), 2000.0);
        EXPECT_DOUBLE_EQ(Global{"IMPPAGO"}.number(), 140.0);
        EXPECT_DOUBLE_EQ(Global{"IMP_LEI07"}.number(), 5.0);
    }
    EXPECT_DOUBLE_EQ(Global{"VAL_PARTE"}.number(), 10.0);   // shares: the tax withheld
}

TEST_F(GainScreenTest, ListShowsTheGainsOfTheKindWithTheirTotals) {
    row(kGainsArea, {{"BEM_NRO", Value(1)}, {"TIPO_BEM", Value(1)}, {"ESPC_BEM", Value("CASA A")},
                     {"VAL_TRIBU", Value(1000.0)}, {"VAL_IMPOSV", Value(150.0)}, {"VEN_PRAZO", Value("N")}});
    row(kGainsArea, {{"BEM_NRO", Value(2)}, {"TIPO_BEM", Value(1)}, {"ESPC_BEM", Value("CASA B")},
                     {"VAL_TRIBU", Value(2000.0)}, {"VAL_IMPOSP", Value(300.0)}, {"VEN_PRAZO", Value("S")}});
    row(kGainsArea, {{"BEM_NRO", Value(3)}, {"TIPO_BEM", Value(2)}, {"ESPC_BEM", Value("CARRO")},
                     {"VAL_TRIBU", Value(5000.0)}});
    Global{"TIPO_BEM"}.set(Value(1));
    keys({key::ESC});
    GANHO3();
    EXPECT_TRUE(term->showed("CASA B"));
    EXPECT_FALSE(term->showed("CARRO"));
    EXPECT_TRUE(term->showed("Totais........"));
    EXPECT_TRUE(term->showed("3.000,00"));
    EXPECT_TRUE(term->showed("450,00"));
}

TEST_F(GainScreenTest, ListShowsEachGainOnceAndBlankLinesBelowThem) {
    row(kGainsArea, {{"BEM_NRO", Value(1)}, {"TIPO_BEM", Value(1)}, {"ESPC_BEM", Value("CASA A")}});
    row(kGainsArea, {{"BEM_NRO", Value(2)}, {"TIPO_BEM", Value(1)}, {"ESPC_BEM", Value("CASA B")}});
    Global{"TIPO_BEM"}.set(Value(1));
    keys({key::ESC});
    GANHO3();
    const std::string shown = term->snapshots.back();
    std::size_t times = 0;
    for (std::size_t at = shown.find("CASA B"); at != std::string::npos; at = shown.find("CASA B", at + 1)) ++times;
    EXPECT_EQ(times, 1u) << shown;
}

// The property's street type and town are completed from their lists;
// left blank they are not asked for.
TEST_F(GainScreenTest, PropertyAddressTakesItsStreetTypeAndTownFromTheirLists) {
    struct Case {
        const char* street;
        const char* state;
        const char* stored_street;
        const char* stored_town;
    };
    const Case cases[] = {{"RUA", "SP", "Rua", "SAO PAULO"}, {"", "", "", "SAO"}};
    for (const Case& c : cases) {
        tables::ws().table(kGainsArea)->zap();
        std::vector<std::string> asked;
        declaration::grids::StandIn street("VELOGRA", [&asked](std::span<const Value> a) {
            asked.push_back("VELOGRA " + a[0].as_string());
            Global{"RUAIMO"}.set(Value("Rua"));
            return Value(true);
        });
        declaration::grids::StandIn town("VEESTADO", [&asked](std::span<const Value> a) {
            asked.push_back("VEESTADO " + a[0].as_string() + " " + a[1].as_string() + " " +
                            std::to_string(static_cast<int>(a[2].as_number())));
            Global{"MUNICIMO"}.set(Value("SAO PAULO"));
            return Value(true);
        });
        keys({key::ENTER, key::ENTER, key::ENTER});   // item 0, its notice, the nature's prompt
        type("1");
        type("11144477735");
        keys({key::ENTER, key::ENTER});
        type("CASA");
        keys({key::ENTER});
        type("10032000");
        type("20052011");
        type(c.street);
        keys({key::ENTER, key::ENTER, key::ENTER, key::ENTER, key::ENTER, key::ENTER});
        type(c.state);
        if (*c.state == '\0') keys({key::ENTER});
        type("SAO");
        keys({key::ENTER, key::ESC});   // the sale value is left for later
        MOSTR_BEM(RealEstate, 0);
        const std::vector<std::string> expected =
            *c.street ? std::vector<std::string>{"VELOGRA M->RUAIMO", "VEESTADO SP M->MUNICIMO 3"}
                      : std::vector<std::string>{};
        EXPECT_EQ(asked, expected) << c.street;
        tb::Table& t = table(kGainsArea);
        t.go_top();
        EXPECT_EQ(rt::TRIM(t.get("RUAIMO").as_string()), c.stored_street);
        EXPECT_EQ(rt::TRIM(t.get("MUNICIMO").as_string()), c.stored_town);
    }
}

// The company's state and city are checked as the identification page's
// are: a state not in the list is refused, a town not of the state opens
// the state's list of towns.
TEST_F(GainScreenTest, CompanyCityIsChosenAmongItsStatesTowns) {
    type("1");
    type("11144477735");
    keys({key::ENTER});
    type("COMPRADOR");
    keys({key::ENTER});
    type("15062011");
    type("EMPRESA X");
    keys({key::ENTER});
    type("11222333000181");
    type("XX");                                 // refused: typed again
    keys({key::HOME});
    type("SP");
    type("Xyzzy");
    keys({key::ENTER, 'c', key::ENTER});        // the list of the state's towns: the first with "c"
    keys({key::ESC});                           // the sale value is left for later
    MOSTR_BEM(Participations, 0);
    tb::Table& t = table(kGainsArea);
    t.go_top();
    EXPECT_EQ(rt::TRIM(t.get("EST_SOCIE").as_string()), "SP");
    EXPECT_EQ(rt::TRIM(t.get("CID_SOCIE").as_string()), rt::utf8_to_cp850("Cabreúva"));
    EXPECT_TRUE(term->showed("Sigla de UF inválida."));
}

// The balance of the shares is the movement the form makes; the sale is
// typed on the grid's blank line and must not take the balance's row.
TEST_F(GainScreenTest, SaleOfSharesWithTwoMovementsIsTaxedOnTheGainOverTheirCost) {
    declaration::grids::register_grid_routines();
    register_gain_routines();
    register_gain_screen_routines();
    type("1");                                  // shares: the kind fills its one place
    type("11144477735");
    keys({key::ENTER});
    type("COMPRADOR");
    keys({key::ENTER});
    type("15062011");                           // sale date
    type("EMPRESA X");
    keys({key::ENTER});
    type("11222333000181");                     // the company's CNPJ fills its field
    type("SP");
    type(rt::utf8_to_cp850("SÃO PAULO"));       // a town of the state
    keys({key::ENTER});
    type("50000");                              // sale value
    keys({key::ENTER, key::ENTER, key::ENTER, key::ENTER});   // cash sale, nothing withheld, nothing paid
    // The movements' grid, on the balance row, starts on the kind of share.
    keys({key::RIGHT, key::RIGHT, key::RIGHT});
    type("1000");
    keys({key::ENTER});
    type("30000");
    keys({key::ENTER});                         // the last column goes on to the blank line
    type("1");                                  // the sale: kind, movement (one place each), date, quantity
    type("3");
    type("15062011");
    type("1000");
    keys({key::ENTER, key::ESC});
    keys({key::ESC});                           // the form shown again is left
    Global{"TECLAMUDA"}.set(Value(false));
    MOSTR_BEM(Participations, 0);
    EXPECT_FALSE(Global{"TECLAMUDA"}.value().as_bool()) << "the gains page is kept after the movements' grid";
    ASSERT_EQ(parcel_count(1), 2);
    tb::Table& parcels = table(kParcelsArea);
    const std::vector<std::uint32_t> rows = parcel_records(parcels, 1);
    parcels.go_to(rows[0]);
    EXPECT_EQ(parcels.get("TIPO_OPER").as_number(), 1);
    EXPECT_EQ(parcels.get("MOV_ACAO").as_number(), 1000);
    EXPECT_EQ(parcels.get("VALOR_CUST").as_number(), 30000);
    EXPECT_EQ(rt::TRIM(parcels.get("LOTE").as_string()), "A\x87\xC6o P.Nominativa");
    parcels.go_to(rows[1]);
    EXPECT_EQ(parcels.get("TIPO_OPER").as_number(), 3);
    EXPECT_EQ(parcels.get("MOV_ACAO").as_number(), 1000);
    EXPECT_EQ(rt::TRIM(parcels.get("LOTE").as_string()), "A\x87\xC6o P.Nominativa");
    tb::Table& t = table(kGainsArea);
    t.go_top();
    EXPECT_DOUBLE_EQ(field("CUS_ATUAL"), 30000.00);
    EXPECT_DOUBLE_EQ(field("GAN_TRIV"), 20000.00);
    EXPECT_DOUBLE_EQ(field("VAL_IMPOSV"), 3000.00);
}

// The rate of the kind of participation stands beside it whenever the form
// is drawn: an existing gain opened again, and the form shown again after
// the movements' grid, show it as the kind typed did. A movable has no
// property address: nothing of it (the CEP's dash) stands on its form.
TEST_F(GainScreenTest, TheRateOfTheKindIsShownWhenTheFormIsDrawn) {
    constexpr int kLook = 500;
    const struct {
        int kind, part, row;
        std::string shown, absent;
    } cases[] = {{Participations, 1, 3, "Alíquota: 15", ""},
                 {Participations, 2, 3, "Alíquota: 15", ""},
                 {Participations, 3, 3, "Alíquota: 20", ""},
                 {Movables, 0, 9, "", "-"}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.part);
        tb::Table& t = table(kGainsArea);
        row(kGainsArea, {{"CPF", Value("12345678909")}, {"BEM_NRO", Value(++number)}, {"TIPO_BEM", Value(c.kind)},
                         {"TIPOPART", Value(c.part)}, {"CPFADQ", Value("11144477735")}});
        t.go_bottom();
        std::string shown;
        rt::SETKEY(kLook, [&] { shown = term->text(c.row); });
        keys({kLook, key::ESC});
        MOSTR_BEM(c.kind, 1);
        rt::SETKEY(kLook, {});
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        if (!c.absent.empty()) {
            EXPECT_EQ(shown.find(c.absent), std::string::npos) << shown;
        }
    }
}

// "Resultado" is the gain's own: none on a new gain's form whatever the
// form showed before, the sale less the cost on a gain opened again.
TEST_F(GainScreenTest, ResultShownIsTheGainsOwn) {
    constexpr int kLook = 500;
    row(kGainsArea, {{"CPF", Value("12345678909")}, {"BEM_NRO", Value(1)}, {"TIPO_BEM", Value(1)},
                     {"CPFADQ", Value("11144477735")}, {"VAL_ALI", Value(500000.0)}, {"CUS_ATUAL", Value(50000.0)}});
    const struct {
        int mode;
        double left_shown;
        bool shown;
    } cases[] = {{0, 450000.0, false}, {1, 0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Global{"RESUL_I"}.set(Value(c.left_shown));
        table(kGainsArea).go_top();
        std::string result_row;
        rt::SETKEY(kLook, [&] { result_row = term->text(17); });
        keys({kLook, key::ESC});
        if (c.mode == 0) keys({key::ENTER});   // a new gain left incomplete is dropped
        MOSTR_BEM(RealEstate, c.mode);
        rt::SETKEY(kLook, {});
        EXPECT_EQ(result_row.find("450.000,00") != std::string::npos, c.shown) << result_row;
    }
}

// The nature's prompt lies inside the form, above its bottom edge (row 22):
// each nature whole on a row, and the cursor inside the box.
TEST_F(GainScreenTest, TheNaturesPromptShowsEachNatureWholeInsideTheForm) {
    keys({key::ENTER, key::ENTER, key::ENTER, '1', key::ESC, key::ENTER});   // item 0, the nature, leave, Sim
    MOSTR_BEM(RealEstate, 0);
    std::string shot;
    for (const std::string& s : term->snapshots)
        if (s.find("Digite o nro da operação") != std::string::npos) shot = s;
    const std::vector<std::string> rows = term->rows_of(shot);
    ASSERT_EQ(rows.size(), 25u) << term->all_snapshots();
    int bottom = 4;
    while (bottom < 24 && rows[static_cast<std::size_t>(bottom)].find("└") == std::string::npos) ++bottom;
    EXPECT_LT(bottom, 22) << shot;
    EXPECT_LT(std::stoi(shot.substr(shot.find("cursor at ") + 10)), bottom) << shot;
    for (const char* nature : {"1 - Venda", "2 - Permuta com torna", "4 - Dacao em pagamento", "7 - Prom.Compra e Venda"})
        EXPECT_NE(shot.find(nature), std::string::npos) << nature << "\n" << shot;
}

}  // namespace
}  // namespace qv::gains
