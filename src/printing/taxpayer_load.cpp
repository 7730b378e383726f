#include "printing/taxpayer_load.hpp"

#include <string>

#include "common/windows.hpp"
#include "declaration/loop/declaration_load.hpp"
#include "declaration/loop/declaration_variables.hpp"
#include "declaration/loop/work_tables.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/transfer.hpp"
#include "tables/state.hpp"

namespace qv::printing {

namespace dc = qv::declaration;
using rt::operator""_cp;

namespace {

// Every row of the taxpayer, the rural activities in Brazil and abroad
// alike: the printouts take each activity from the same copy.
void copy_to_work_table(int table, const std::string& cpf) {
    auto& ws = tables::ws();
    ws.close(dc::work_area(table));
    dc::open_waiting(table, false, dc::kLoadWait);
    auto& source = ws.current(table);
    source.seek(rt::Value(cpf));
    rt::table::TransferOptions opt;
    opt.rest = true;
    opt.while_cond = [&source, cpf] { return rt::PADR(source.get("CPF").as_string(), 11) == cpf; };
    opt.for_cond = [&source] { return !source.deleted(); };
    rt::table::copy_to(ws, source, dc::work_file(table), opt);
    ws.close(table);
    dc::open_work_copy(table);
}

// Whether the declaration was computed and saved on its pages since it was
// last written from outside them: an import or a posting marks its record
// (NOVREG) and opening it, which computes it, takes the mark away with the
// next save. The figures an imported file brings (the taxes paid, the
// assets' totals) say nothing about it. A record without the mark and
// without a single figure is one an earlier version imported: it is
// computed too.
bool computed_since_written(bool record_found) {
    if (!record_found) return false;
    const rt::Value written = dc::variable("NOVREG");
    if (written.is_logical() && written.as_bool()) return false;
    for (int line = 1; line <= 50; ++line)
        if (line < 31 || line > 33)
            if (dc::variable_number("I13_" + rt::STRZERO(line, 2)) != 0) return true;
    return false;
}

// The declaration loaded as the declaration loads it and computed; the
// register stays on the row the print stands on.
bool load_and_compute() {
    auto& ws = tables::ws();
    const int register_area = ws.selected();
    rt::table::Table* reg = ws.table(dc::kRegisterTable);
    const std::uint32_t row = reg ? reg->recno() : 0;
    const bool loaded = dc::load_to_print();
    // The walk goes on from the row it printed.
    if ((reg = ws.table(dc::kRegisterTable)) != nullptr && row != 0) reg->go_to(row);
    ws.select(register_area);
    if (!loaded) return false;
    // The entries, which the declaration loads only for its own screen, and
    // the rural rows of both activities, which the rural pages print one
    // after the other.
    const std::string cpf = rt::PADR(dc::variable_text("CPF"), 11);
    for (int table : {13, 15, 16, 17, 18, 19}) copy_to_work_table(table, cpf);
    dc::call_named("FI7_T");
    dc::call_named("FI8_T");
    dc::call_named("FI10_1");
    ws.select(register_area);
    return true;
}

}  // namespace

bool load_whole_declaration(int window_kind) {
    return INIVAR(window_kind, 2, 19) || load_and_compute();
}

bool INIVAR(int window_kind, int first_table, int last_table) {
    auto& ws = tables::ws();
    common::ESCRLCOL(window_kind, 1, 2, "Separando informações..."_cp);
    const int register_area = ws.selected();
    if (ws.table(dc::kRegisterTable)) dc::record_to_variables(dc::kRegisterTable);
    const std::string cpf = rt::PADR(dc::variable_text("CPF"), 11);
    dc::open_waiting(dc::kDeclarationTable, true, dc::kLoadWait);
    const bool found = ws.current(dc::kDeclarationTable).seek(rt::Value(cpf));
    if (found) dc::record_to_variables(dc::kDeclarationTable);
    ws.close(dc::kDeclarationTable);
    dc::set_variable("CPF", rt::Value(cpf));
    for (int table = first_table; table <= last_table; ++table)
        if (table != dc::kRegisterTable) copy_to_work_table(table, cpf);
    if (first_table != 7 && first_table != 11 && last_table != 2) {
        dc::call_named("FI7_T");
        dc::call_named("FI8_T");
        dc::call_named("FI10_1");
    }
    ws.select(register_area);
    return computed_since_written(found);
}

}  // namespace qv::printing
