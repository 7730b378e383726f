// The rural activity's months typed as totals go back to the rural page
// when the declaration is opened again, and a save keeps them, those of
// either activity; an activity left empty keeps no summary.
#include <gtest/gtest.h>

#include "declaration/calc/rural_activity.hpp"
#include "open_declaration_fixture.hpp"

namespace qv::declaration::testing {
namespace {

using Rows = std::vector<std::string>;

class RuralMonths : public OpenDeclarationTest {
protected:
    void seed(bool typed_totals) {
        add_row(9, kCpfA, {{"NOMECONTR", rt::Value("Contribuinte A")}, {"TEMRURAL", rt::Value("S")},
                           {"ATV_BRASIL", rt::Value("S")}, {"USAPADRAO", rt::Value("S")}});
        add_row(1, kCpfA, {});
        add_row(15, kCpfA, {{"ATV_BRASIL", rt::Value("S")}, {"SO_TOTAL", rt::Value(typed_totals)},
                            {"I3_01OR", rt::Value(30000.0)}, {"I3_02OD", rt::Value(10000.0)}});
    }
    static std::string month_cell(int month, int col) {
        return rt::ALLTRIM(get("REND_RURAL").at(static_cast<std::size_t>(month)).at(static_cast<std::size_t>(col)).as_string());
    }
};

// What the rural summaries hold after the declaration is opened, its
// activity switched as the identification page switches it, and saved.
TEST_F(RuralMonths, EachActivityKeepsItsMonthsAndAnEmptyOneLeavesNoSummary) {
    const Fields brazil{{"ATV_BRASIL", rt::Value("S")}, {"SO_TOTAL", rt::Value(true)},
                        {"I3_01OR", rt::Value(30000.0)}, {"I3_02OD", rt::Value(10000.0)}};
    // Imported abroad: April's receipts of 8,000.00 that no page abroad shows.
    const Fields abroad{{"ATV_BRASIL", rt::Value("N")}, {"SO_TOTAL", rt::Value(true)}, {"I3_04OR", rt::Value(8000.0)}};
    struct Case {
        const char* what;
        const char* activity;   // the register's
        std::vector<Fields> summaries;
        bool brazil_property;
        const char* switch_to;   // nullptr: not switched
        Rows saved;              // ATV_BRASIL|I3_01OR|I3_02OD|I3_04OR
    } cases[] = {
        {"typed in Brazil", "S", {brazil}, false, nullptr, {"S|30000.00|10000.00|0.00|"}},
        {"switched abroad", "S", {brazil, abroad}, false, "N", {"N|0.00|0.00|8000.00|", "S|30000.00|10000.00|0.00|"}},
        {"abroad from the start", " ", {}, false, "N", {}},
        {"Brazil passed through", "S", {}, false, "N", {}},
        {"Brazil with a property only", "S", {}, true, "N", {"S|0.00|0.00|0.00|"}},
    };
    char last = '0';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cpf = "3333333333" + std::string(1, last++);
        add_row(9, cpf, {{"NOMECONTR", rt::Value("Contribuinte A")}, {"TEMRURAL", rt::Value("S")},
                           {"ATV_BRASIL", rt::Value(c.activity)}, {"USAPADRAO", rt::Value("S")}});
        add_row(1, cpf, {});
        for (const Fields& summary : c.summaries) add_row(15, cpf, summary);
        if (c.brazil_property) add_row(16, cpf, {{"ATV_BRASIL", rt::Value("S")}, {"I2R_01", rt::Value("Sitio")}});
        open(cpf);
        if (c.switch_to) {
            ASSERT_TRUE(MUDA_ATV(c.switch_to, c.activity));
        } else {
            EXPECT_EQ(month_cell(1, 1), "30.000,00");
            EXPECT_EQ(month_cell(2, 2), "10.000,00");
        }
        close();
        EXPECT_EQ(rows(15, cpf, {"ATV_BRASIL", "I3_01OR", "I3_02OD", "I3_04OR"}), c.saved);
    }
}

TEST_F(RuralMonths, ACashBookActivityTakesItsMonthsFromTheBook) {
    seed(false);
    open();
    // Nothing in the book: the months are what the book adds up to.
    EXPECT_EQ(month_cell(1, 1), "");
    EXPECT_EQ(month_cell(2, 2), "");
}

// A rural activity without its summary yet has its months typed as totals.
TEST_F(RuralMonths, AnActivityWithoutSummaryStartsWithTypedTotals) {
    add_row(9, kCpfA, {{"NOMECONTR", rt::Value("Contribuinte A")}, {"TEMRURAL", rt::Value("S")},
                       {"ATV_BRASIL", rt::Value("S")}, {"USAPADRAO", rt::Value("S")}});
    add_row(1, kCpfA, {});
    open();
    EXPECT_TRUE(get("SO_TOTAL").as_bool());
}

}  // namespace
}  // namespace qv::declaration::testing
