/*
 * Declares every variable that the declaration's pages and routines read, each with its starting
 * value, in the declaration's scope through rt::variables().declare_declaration.
 * create_declaration_variables runs five groups in turn: the loop's own counters and flags, the
 * page lines named by prefix and number, the defaults of a new declaration, the pages' working
 * values, and the monthly matrices. Matrices are nested rt::Value arrays built by row_of and
 * matrix. month_matrix labels rows 1 to 12 by month and row 13 as totals, and fills the value
 * columns with blank text of a fixed width.
 */
#include "declaration/loop/declara_variables.hpp"

#include <string>

#include "common/calendar_names.hpp"
#include "common/globals.hpp"
#include "declaration/loop/monthly_matrices.hpp"
#include "runtime/core/clock.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"

namespace qv::declaration {

namespace {

void declare(const std::string& name, rt::Value v) { rt::variables().declare_declaration(name, std::move(v)); }

// Zero-padded to two digits, as the variable names need: 3 gives "03", so the third line of the I3
// group is I3_03.
std::string two(int n) { return rt::STRZERO(n, 2); }

rt::Value row_of(std::size_t cols, const rt::Value& fill) {
    rt::Value row = rt::Value::array(cols);
    for (auto& cell : *row.as_array()) cell = fill;
    return row;
}

// Rows are the outer count, read as m[row][col]: matrix(28, 13, 0) gives 28 rows of 13 zeros. A
// new row is built for each row through row_of.
rt::Value matrix(std::size_t rows, std::size_t cols, const rt::Value& fill) {
    rt::Value m = rt::Value::array(rows);
    for (auto& r : *m.as_array()) r = row_of(cols, fill);
    return m;
}

// Rows 1-12 labelled by month, row 13 the totals; value cells blank.
rt::Value month_matrix(std::size_t cols, std::size_t first, std::size_t last, int width, bool full_name,
                       const char* totals) {
    rt::Value m = matrix(13, cols, rt::Value());
    for (std::size_t r = 1; r <= 13; ++r) {
        rt::Array& row = *(*m.as_array())[r - 1].as_array();
        const int month = static_cast<int>(r);
        const std::string name = common::TRAZ_MES(month);
        // Column 1 is the label. With full_name, month 1 becomes "01-" followed by TRAZ_MES(1);
        // otherwise it is month_label(1). Row 13 takes the totals text instead.
        row[0] = r == 13 ? rt::Value(totals)
                         : rt::Value(full_name ? two(month) + "-" + name : month_label(month));
        // Columns are 1-based here, hence c - 1. For CALC_MENS (3 columns, first 2, last 3) cells
        // 2 and 3 get 11 blanks. Columns outside first..last keep the nil value that matrix gave
        // them.
        for (std::size_t c = first; c <= last; ++c) row[c - 1] = rt::Value(rt::SPACE(width));
    }
    return m;
}

void own_state() {
    for (const char* n : {"PARE", "ULT_MES", "OPCCL", "TOT_RUR", "LEAO_ATRAS", "NSRECEITA", "NSIMPOSTO", "NTOTDEP",
                          "NSDEDUCAO", "N_DEPEN"})
        declare(n, rt::Value(0));
    declare("ULT_MES", rt::Value(1));
    declare("OPCCL", rt::Value(1));
    for (const char* n : {"REFAZ_IND", "SEMPF", "VER_CR"}) declare(n, rt::Value(false));
    declare("EDI_CAMPO", rt::Value(""));
    declare("MATATU", rt::Value::array());
    declare("NDEP", row_of(12, rt::Value(0)));
    declare("MRENVAR", matrix(28, 13, rt::Value(0)));
    declare("MRENFIN", matrix(6, 13, rt::Value(0)));
}

void page_lines() {
    // Nine lines of sixteen names each: x = 2 and m = 5 give I2_205, 144 names in all.
    for (int x = 1; x <= 9; ++x)
        for (int m = 1; m <= 16; ++m) declare("I2_" + std::to_string(x) + two(m), rt::Value(0));
    for (int i = 1; i <= 16; ++i) declare("I3_" + two(i), rt::Value(0));
    for (int i = 1; i <= 9; ++i) declare("I4_" + two(i), rt::Value(0));
    for (int i = 1; i <= 50; ++i) declare("I13_" + two(i), rt::Value(0));
    for (int i = 1; i <= 7; ++i) declare("I4R_" + two(i), rt::Value(0));
    // Per month, the revenue (OR) and expense (OD) names that PRENCHEWZK reads from the rural
    // summary, such as I3_01OR, plus four monthly values such as REC_MES01.
    for (int m = 1; m <= 12; ++m) {
        declare("I3_" + two(m) + "OR", rt::Value(0));
        declare("I3_" + two(m) + "OD", rt::Value(0));
        for (const char* p : {"REC_MES", "VAL_TRI", "IMP_DEV", "IMP_LEI"}) declare(p + two(m), rt::Value(0));
    }
    // Five groups of six suffixed names, I7_1B through I7_5V2.
    for (int i = 1; i <= 5; ++i)
        for (const char* s : {"B", "S", "C", "A", "V1", "V2"}) declare("I7_" + std::to_string(i) + s, rt::Value(0));
    for (const char* n : {"I9_2", "I9_3", "I13_1C", "I13_2C", "I13_3C", "I13_4C", "I13_5C"}) declare(n, rt::Value(0));
    declare("I9_4", rt::Value("N"));
    declare("I9_5", rt::Value("N"));
}

void defaults() {
    declare("I1_11", rt::Value("S"));
    // The CPF starts as the last one kept in ULT_CPF when that holds a string. Otherwise it is 11
    // blanks, the width of a CPF.
    declare("CPF", common::Global{"ULT_CPF"}.value().is_string() ? common::Global{"ULT_CPF"}.value()
                                                                  : rt::Value(rt::SPACE(11)));
    for (const char* n : {"TEMRURAL", "DECFINAL", "DECSAIDA", "PEQ_VALOR", "VEN_VISTA"}) declare(n, rt::Value("N"));
    for (const char* n : {"DECJUDI", "USAPADRAO", "SO_SIMPLES"}) declare(n, rt::Value("S"));
    declare("INDALERTA", rt::Value(10));
    declare("CAL_AUTO", rt::Value(1));
    declare("DAY_TRADE", rt::Value("1"));
    declare("TIPO_BEM", rt::Value(1));
    declare("BEM_NRO", rt::Value(1));
    declare("RVAR_NRO", rt::Value(1));
    declare("SIMB_MOED", rt::Value("R$ "));
    declare("DATA_CUST", rt::Value(rt::DATE()));
    declare("PIC_USU", rt::Value("@Ez 99,999,999,999.9999"));
    declare("SO_TOTAL", rt::Value(true));
    declare("ATV_BRASIL", rt::Value(" "));
    declare("TELA", rt::Value(1));
    declare("TELVEL", rt::Value(1));
    declare("TELMAX", rt::Value(11));
    declare("TELANT", rt::Value(0));
    declare("SEM_SALV", rt::Value(rt::TIME()));
    for (const char* n : {"NT", "OPCIR_1", "ULTTECLA", "TELAMAX", "TEM_USO", "TAM_USO", "TEMGAST", "INI_DECLA",
                          "FIM_DECLA"})
        declare(n, rt::Value(0));
    for (const char* n : {"TECLAMUDA", "PVEZ", "JA_CALC", "LRECUPERA", "ZOOM_BEM", "ZOOM_DIV", "ZOOM_BEM2",
                          "ZOOM_DIV2"})
        declare(n, rt::Value(false));
    declare("INI", rt::Value("N"));
    declare("SO_MOS", rt::Value(1));
}

// Working values of the pages, released with the declaration.
void page_work() {
    for (const char* n : {"NADVOGADO", "NALUGUEL", "NOUTROS", "NAJUSTE", "NTOTEMPREG", "NDOABENS", "NPARTIDO",
                          "QUAL_MES", "TAM_OLD", "QTD_DEP", "OPC"})
        declare(n, rt::Value(0));
    for (const char* n : {"TROCOU", "LINVER", "LEAO_CAL", "SO_WZK"}) declare(n, rt::Value(false));
    for (const char* n : {"CCALCINV", "NUSACOMP", "ATV_ANTES"}) declare(n, rt::Value(" "));
}

void month_matrices() {
    // REC_MENSAL has 13 rows of 9 columns, with columns 2 to 8 blank and 11 wide.
    // load_monthly_values later writes column x + 1 for each x from 1 to 7, and column 9 stays
    // nil.
    declare("CALC_MENS", month_matrix(3, 2, 3, 11, false, "Totais"));
    declare("REC_MENSAL", month_matrix(9, 2, 8, 11, false, "Totais"));
    // REC_GANHO labels its rows "01-" plus the month's name and leaves column 2 nil. Its values
    // start at column 3 and are 14 wide.
    declare("REC_GANHO", month_matrix(6, 3, 6, 14, true, "<- Totais ->"));
    declare("REND_RURAL", matrix(12, 2, rt::Value(0)));
    declare("TRECRUR", row_of(13, rt::Value(0)));
    declare("TDESRUR", row_of(13, rt::Value(0)));
    declare("MES_NEG", rt::Value(12));
}

}  // namespace

// DECLARA calls this right after opening an rt::DeclarationScope, before the selection, transfer
// or prompt steps read any of these names.
void create_declaration_variables() {
    own_state();
    page_lines();
    defaults();
    page_work();
    month_matrices();
}

}  // namespace qv::declaration
