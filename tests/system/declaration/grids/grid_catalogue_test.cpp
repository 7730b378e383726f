// The catalogue's other lists over real work tables: each opens on its area
// with its headings and rows, stamps its new rows, keeps its key and
// computed columns from edits, and the savings grid turns the income page's
// described lines into rows once.
#include <gtest/gtest.h>

#include <functional>

#include "declaration/grids/grid_catalogue.hpp"
#include "grid_fixture.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/date.hpp"
#include "runtime/core/text.hpp"

namespace qv::declaration::grids {
namespace {

namespace key = rt::key;
using rt::Value;
using Fields = rt::table::Structure;

// One case of the opening test: the grid code, the work area it opens on, that area's structure
// and rows, the globals set before opening, and the texts that must or must not be on the captured
// screen.
struct Opening {
    int code;
    int area;
    Fields fields;
    std::vector<Row> rows;
    std::vector<std::pair<const char*, Value>> globals;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

class GridCatalogue : public GridTest {};

TEST_F(GridCatalogue, EachGridOpensOnItsAreaWithItsHeadingsAndRows) {
    // Cash-book rows carry TIPOCR "C" or "D". The first two cases open the same rows under the
    // global TIPOCR "C" and then "D", and each expects only the rows of its own mark and its own
    // heading.
    const Fields cash = {{"CPF", 'C', 11, 0}, {"ATV_BRASIL", 'C', 1, 0}, {"DT_LC", 'D', 8, 0},
                         {"DESCR", 'C', 40, 0}, {"VALOR", 'N', 14, 2},     {"NROIMO", 'N', 2, 0},
                         {"TEMITR", 'C', 1, 0}, {"TIPOCR", 'C', 1, 0}};
    const Fields income = {{"CPF", 'C', 11, 0}, {"I1_1", 'C', 1, 0},  {"I1_11", 'C', 1, 0}, {"I1_8", 'C', 11, 0},
                           {"I1_2", 'C', 40, 0}, {"I1_4", 'N', 12, 2}, {"I1_3", 'C', 18, 0}, {"DT_LC", 'D', 8, 0},
                           {"TIPOCR", 'C', 1, 0}};
    const Fields rural_assets = {{"CPF", 'C', 11, 0}, {"ATV_BRASIL", 'C', 1, 0}, {"ITEM", 'N', 3, 0},
                                 {"I8R_0", 'N', 4, 0}, {"I8R_1", 'C', 60, 0},    {"CODIGO", 'N', 2, 0},
                                 {"I8R_2", 'N', 14, 2}, {"I8R_3", 'C', 3, 0},    {"I8R_4", 'N', 1, 0}};
    // Grids 17 and 24 share area 22 but expect different texts for the same kind of rows. Grid 17
    // shows the "F" row and hides the "L" row. Grid 24 shows "Total INSS" and never "Total Leao".
    // The last case lists no hidden texts.
    const std::vector<Opening> cases = {
        {38, 39, cash, {{{"TIPOCR", "C"}, {"DESCR", "VENDA DE MILHO"}}, {{"TIPOCR", "D"}, {"DESCR", "RACAO"}}},
         {{"TIPOCR", Value("C")}}, {"da Receita", "Nro.Imov", "VENDA DE MILHO"}, {"RACAO", "ITR"}},
        {38, 39, cash, {{{"TIPOCR", "C"}, {"DESCR", "VENDA DE MILHO"}}, {{"TIPOCR", "D"}, {"DESCR", "RACAO"}}},
         {{"TIPOCR", Value("D")}}, {"da Despesa ou Custeio", "ITR", "RACAO"}, {"VENDA DE MILHO"}},
        {17, 22, income,
         {{{"I1_1", "F"}, {"I1_11", "S"}, {"I1_2", "JOAO ALUGUEL"}}, {{"I1_1", "L"}, {"I1_11", "S"}, {"I1_2", "MEDICO"}}},
         {{"POSHORMAT", Value(2)}, {"I1_11", Value("S")}}, {"Nome da fonte pagadora", "JOAO ALUGUEL"}, {"MEDICO"}},
        {24, 22, income, {{{"I1_1", "P"}, {"I1_11", "S"}, {"I1_4", 350}}},
         {{"POSHORMAT", Value(5)}, {"I1_11", Value("S")}}, {"Total INSS"}, {"Total Leao"}},
        {35, 37, rural_assets, {{{"ITEM", 1}, {"I8R_1", "TRATOR"}}}, {{"ATV_BRASIL", Value("S")}},
         {"Cd", "TRATOR", "Valor R$"}, {}},
    };
    for (const Opening& c : cases) {
        // Each case starts with no table open, so the area holds only this case's structure and
        // rows.
        tables::ws().close_all();
        // Globals are set before the table is built and the grid is opened, so the grid opens
        // under them.
        for (const auto& [name, v] : c.globals) common::Global{name}.set(v);
        table(c.area, c.fields, c.rows);
        // The screen is recorded once the grid has drawn its rows (Enter
        // would break an amount of grids 17 and 24 down by month).
        constexpr int kLook = 500;
        std::string seen;
        // Key 500 is bound to a handler that copies the whole terminal. Because it is queued
        // before Esc, the copy is taken while the grid is still on screen.
        rt::SETKEY(kLook, [&] { seen = term->dump(); });
        keys({kLook, key::ESC});
        EDITA(c.code);
        // The binding is removed because its handler holds `seen` by reference, and `seen` ends
        // with this iteration.
        rt::SETKEY(kLook, {});
        // The grid code is written into each failure message, so a failing case can be told apart
        // from the others in the loop.
        for (const std::string& text : c.shown) EXPECT_NE(seen.find(text), std::string::npos) << c.code << ": " << text;
        for (const std::string& text : c.hidden) EXPECT_EQ(seen.find(text), std::string::npos) << c.code << ": " << text;
    }
}

TEST_F(GridCatalogue, NewRowsCarryTheGridsMarks) {
    // These globals are set before grid 38 opens, and the new row is expected to carry their
    // values in its own columns.
    common::Global{"ATV_BRASIL"}.set(Value("S"));
    common::Global{"TIPOCR"}.set(Value("D"));
    rt::table::Table& cash = table(39, {{"CPF", 'C', 11, 0}, {"ATV_BRASIL", 'C', 1, 0}, {"DT_LC", 'D', 8, 0},
                                        {"DESCR", 'C', 40, 0}, {"VALOR", 'N', 14, 2}, {"NROIMO", 'N', 2, 0},
                                        {"TEMITR", 'C', 1, 0}, {"TIPOCR", 'C', 1, 0}},
                                   {});
    // The typed keys enter "ADUBO" and Esc leaves the grid. The assertions then require exactly
    // one record, holding that description.
    keys({key::RIGHT, 'A', 'D', 'U', 'B', 'O', key::ENTER, key::ESC});
    EDITA(38);
    ASSERT_EQ(cash.lastrec(), 1u);
    cash.go_to(1);
    EXPECT_EQ(rt::TRIM(cash.get("DESCR").as_string()), "ADUBO");
    EXPECT_EQ(cash.get("TIPOCR").as_string(), "D");
    EXPECT_EQ(cash.get("ATV_BRASIL").as_string(), "S");
    // The CPF is the taxpayer's, not any value typed in the grid.
    EXPECT_EQ(cash.get("CPF").as_string(), "12345678909");

    // The agenda grid 49 stamps each new row with the date from DATCALEN and the name from NOMEAG,
    // and sets AVISAG true. Its title shows both values, with the date as 15/03/2012.
    const rt::Date day = rt::CTOD("15/03/2012");
    common::Global{"DATCALEN"}.set(Value(day));
    common::Global{"NOMEAG"}.set(Value("ANA"));
    rt::table::Table& agenda = table(72, {{"DATAG", 'D', 8, 0}, {"HORAG", 'C', 4, 0}, {"NOMEAG", 'C', 10, 0},
                                          {"ANOTAG", 'C', 60, 0}, {"AVISAG", 'L', 1, 0}},
                                     {});
    // Area 72 is made current before grid 49 opens.
    tables::ws().select(72);
    keys({key::RIGHT, 'D', 'E', 'N', 'T', 'I', 'S', 'T', 'A', key::ENTER, key::ESC});
    EDITA(49);
    ASSERT_EQ(agenda.lastrec(), 1u);
    agenda.go_to(1);
    EXPECT_EQ(rt::TRIM(agenda.get("ANOTAG").as_string()), "DENTISTA");
    EXPECT_EQ(agenda.get("DATAG").as_date(), day);
    EXPECT_EQ(rt::TRIM(agenda.get("NOMEAG").as_string()), "ANA");
    EXPECT_TRUE(agenda.get("AVISAG").as_bool());
    EXPECT_NE(term->all_snapshots().find("Compromissos - ANA em 15/03/2012"), std::string::npos);
}

// A row made on a list of the declaration belongs to its taxpayer: every
// list of the declaration's work tables gives its new rows the CPF.
TEST_F(GridCatalogue, EveryDeclarationListGivesItsNewRowsTheTaxpayer) {
    // The description of each code is fetched again under every TIPO_BEM value 1 to 3.
    for (const int kind : {1, 2, 3}) {
        common::Global{"TIPO_BEM"}.set(Value(kind));
        for (int code = 1; code <= 39; ++code) {
            // Codes 28 to 33 are skipped. So are codes that have no description and grids whose
            // area lies outside 21 to 40.
            if (code >= 28 && code < 34) continue;
            const std::optional<GridDescription> d = grid_description(code);
            if (!d || d->area < 21 || d->area > 40) continue;
            // The failure message names both the grid and the asset kind, since the same code is
            // checked three times.
            EXPECT_TRUE(d->stamp_cpf) << "grid " << code << " (asset kind " << kind << ")";
        }
    }
}

TEST_F(GridCatalogue, KeyAndComputedColumnsAreNeverEditedMarksAre) {
    // One register row on area 9, whose CPF is the key column of grid 53.
    rt::table::Table& reg = table(9, {{"CPF", 'C', 11, 0}, {"NOMECONTR", 'C', 40, 0}, {"ESTATUS", 'N', 2, 0},
                                      {"IMPRE", 'C', 1, 0}},
                                  {{{"CPF", "11144477735"}, {"NOMECONTR", "MARIA"}}});
    // "99" is typed at the row's start and "s" at its end. Afterwards the CPF is unchanged, and
    // IMPRE holds an upper-case "S".
    keys({key::HOME, '9', '9', key::ENTER, key::END, 's', key::ENTER, key::ESC});
    EDITA(53);
    reg.go_to(1);
    EXPECT_EQ(reg.get("CPF").as_string(), "11144477735");
    EXPECT_EQ(reg.get("IMPRE").as_string(), "S");
    // OPCAO_1 16 is set before office list 51 opens. That list shows "Elim." and the CPF written
    // as 111.444.777-35.
    common::Global{"OPCAO_1"}.set(Value(16));
    keys({key::END, key::ENTER, key::ESC});   // one Esc ends an office list, also from a cell
    EDITA(51);
    EXPECT_TRUE(term->showed("Elim."));
    EXPECT_TRUE(term->showed("111.444.777-35"));

    // With ATV_BRASIL "N", the farm row starts with only RESUS 10. The typed 5 must leave the
    // computed OPC20RS at 0 and bring up the message that these values are computed.
    common::Global{"ATV_BRASIL"}.set(Value("N"));
    Fields props = {{"CPF", 'C', 11, 0}, {"ATV_BRASIL", 'C', 1, 0}};
    for (const char* f : {"I2R_07", "I2R_04", "I2R_05", "I2R_02"}) props.push_back({f, 'N', 10, 2});
    for (const char* f : {"I2R_01", "I2R_06", "CODPAIS"}) props.push_back({f, 'C', 20, 0});
    for (const char* f : {"RECEXT", "DESEXT", "VALUSE", "RESUS", "OPC20US", "OPC20RS"}) props.push_back({f, 'N', 14, 2});
    rt::table::Table& farm = table(36, props, {{{"RESUS", 10}}});
    keys({key::CTRL_END, '5', key::ENTER, key::ENTER, key::ESC});
    EDITA(34);
    farm.go_to(1);
    EXPECT_EQ(farm.get("OPC20RS").as_number(), 0);
    EXPECT_NE(term->all_snapshots().find("Os valores aqui são calculados"), std::string::npos);
}

// I4_05 has a description and becomes a row. I3_12 and I4_09 have empty descriptions and add none.
// I3_08's 100 exceeds the listed 80,00, so the remaining 20,00 becomes a row of its own.
TEST_F(GridCatalogue, SavingsGridTurnsTheDescribedLinesIntoRowsOnce) {
    common::Global{"I4_05D"}.set(Value("RENDIMENTO DE ALUGUEL"));
    common::Global{"I4_05"}.set(Value(1200.0));
    common::Global{"I3_12D"}.set(Value(""));
    common::Global{"I4_09D"}.set(Value(""));
    common::Global{"I3_08"}.set(Value(100.0));   // typed on the page above the 80,00 of the list
    Fields fields = {{"CPF", 'C', 11, 0}, {"DESCRICAO", 'C', 60, 0}};
    for (const char* f : {"POUPANCA", "APLICACAO", "PREJU", "OUTNT", "OUTTR", "OUTDP"}) fields.push_back({f, 'N', 14, 2});
    rt::table::Table& t = table(34, fields, {{{"DESCRICAO", "CADERNETA"}, {"POUPANCA", 80}}});
    // The grid is opened twice. Three records afterwards shows that the second opening added no
    // copies of the two rows made by the first.
    for (int round = 0; round < 2; ++round) {
        keys({key::ESC});
        EDITA(13);
    }
    ASSERT_EQ(t.lastrec(), 3u);
    t.go_to(2);
    EXPECT_EQ(rt::TRIM(t.get("DESCRICAO").as_string()), "RENDIMENTO DE ALUGUEL");
    EXPECT_EQ(t.get("OUTTR").as_number(), 1200);
    EXPECT_EQ(t.get("CPF").as_string(), "12345678909");
    t.go_to(3);   // the 20,00 no row carried
    EXPECT_EQ(t.get("POUPANCA").as_number(), 20);
    // The typed line keeps its 100. The rows only account for it.
    EXPECT_EQ(common::Global{"I3_08"}.number(), 100);
}

TEST_F(GridCatalogue, ForeignIncomeCashBookExplainsAndOpensNoGrid) {
    // Area 22 holds an "E" row. Under POSHORMAT 3, grid 18 must show its message and never list
    // that row.
    table(22, {{"I1_1", 'C', 1, 0}, {"I1_2", 'C', 40, 0}}, {{{"I1_1", "E"}, {"I1_2", "EXTERIOR SA"}}});
    common::Global{"POSHORMAT"}.set(Value(3));
    common::Global{"I1_11"}.set(Value("S"));
    // One Enter dismisses the message. No grid opens to take further keys.
    keys({key::ENTER});
    EDITA(18);
    const std::string seen = term->all_snapshots();
    EXPECT_NE(seen.find("Rendimentos do exterior deve ser preenchido"), std::string::npos);
    EXPECT_EQ(seen.find("EXTERIOR SA"), std::string::npos);
}

}  // namespace
}  // namespace qv::declaration::grids
