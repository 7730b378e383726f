/*
 * Builds and reads the month matrices as Value arrays of rows, each row an array of text cells.
 * The blank functions create a whole matrix with every amount cell holding a zero amount formatted
 * by the matrix's picture, and store it as a declaration variable. matrix_cell and set_matrix_cell
 * then reach a single cell of a stored matrix variable by row and column.
 */
#include "declaration/loop/monthly_matrices.hpp"

#include "common/calendar_names.hpp"
#include "declaration/loop/declaration_variables.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"

namespace qv::declaration {

namespace {

// Every cell gets the same text, so a new matrix shows a zero amount the way its picture formats
// it.
rt::Value matrix(int rows, int cols, const std::string& blank) {
    rt::Value m = rt::Value::array();
    for (int r = 0; r < rows; ++r) {
        rt::Value row = rt::Value::array();
        for (int c = 0; c < cols; ++c) row.as_array()->push_back(rt::Value(blank));
        m.as_array()->push_back(row);
    }
    return m;
}

}  // namespace

std::string matrix_text(double amount, std::string_view picture) {
    return rt::TRANSFORM(rt::Value(amount), picture);
}

// "01-Jan" .. "12-Dez", as every month grid labels its rows.
std::string month_label(int month) { return rt::STRZERO(month, 2) + "-" + rt::LEFT(common::TRAZ_MES(month), 3); }

void blank_rec_mensal() {
    rt::Value m = matrix(13, 9, matrix_text(0, kRecMensalPicture));
    for (int month = 1; month <= 13; ++month)
        (*(*m.as_array())[std::size_t(month - 1)].as_array())[0] =
            rt::Value(month <= 12 ? month_label(month) : std::string("Totais"));
    set_variable("REC_MENSAL", m);
}

void blank_rend_rural() { set_variable("REND_RURAL", matrix(12, 2, matrix_text(0, kRendRuralPicture))); }

rt::Value matrix_cell(std::string_view name, int row, int col) {
    return variable(name).at(std::size_t(row)).at(std::size_t(col));
}

void set_matrix_cell(std::string_view name, int row, int col, rt::Value v) {
    const rt::Value m = variable(name);
    const rt::Value& r = m.at(std::size_t(row));
    // A row that is not an array, or a column outside 1..len, is left alone: col 10 on a 9-cell
    // REC_MENSAL row changes nothing.
    if (!r.is_array() || col < 1 || std::size_t(col) > r.len()) return;
    (*r.as_array())[std::size_t(col - 1)] = std::move(v);
}

}  // namespace qv::declaration
