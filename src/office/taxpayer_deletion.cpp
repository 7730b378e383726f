/*
 * Deletes the declarations of the taxpayers an operator marks in the register, or only their rural
 * activity. EXCLUI drives the dialogue. It blanks old IMPRE marks and counts rural taxpayers, asks
 * which kind of deletion is wanted, and filters the register to rural rows when needed. It then
 * lets the operator mark taxpayers, confirms the count, and calls delete_declarations and
 * update_register while holding the taxpayer marks. delete_declarations takes the marks itself,
 * opens every table to clear, and refuses before touching any row if a mark or a table is held
 * elsewhere. On every path, clear_marks blanks IMPRE again afterwards.
 */
#include "office/taxpayer_deletion.hpp"

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/windows.hpp"
#include "declaration/entry/dialog_painters.hpp"
#include "office/folder_tables.hpp"
#include "office/taxpayer_marks.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/table_error.hpp"
#include "tables/folders.hpp"
#include "tables/locks.hpp"
#include "tables/register_views.hpp"
#include "tables/state.hpp"
#include "tables/taxpayer_mark.hpp"

namespace qv::office {

using rt::operator""_cp;
namespace tb = rt::table;

namespace {

// Rural-only deletion touches codes 15 to 19; a full one touches every code from kFirstTable to
// kLastTable. The register is never in the list, because update_register changes it separately.
std::vector<int> tables_to_clear(bool rural_only) {
    std::vector<int> codes;
    for (int code = rural_only ? 15 : kFirstTable; code <= (rural_only ? 19 : kLastTable); ++code)
        if (code != kRegister) codes.push_back(code);
    return codes;
}

void close_areas(const std::vector<int>& codes) {
    for (const int code : codes) tables::ws().close(code);
}

// Blank marks, and how many taxpayers have rural activity.
long prepare_register(tb::Table& reg) {
    // Runs while EXCLUI holds the register lock. Every row's IMPRE is blanked so that only marks
    // made in this operation count.
    common::MENS(13, "Processando!");
    long rural = 0;
    for (reg.go_top(); !reg.eof(); reg.skip(1)) {
        reg.put("IMPRE", rt::Value(" "));
        if (reg.get("TEMRURAL").as_string() == "S") ++rural;
    }
    reg.commit();
    common::FECHAJAN(10);
    return rural;
}

// Walks the register through whatever filter is set, so with the rural filter only rural
// taxpayers' marks are read.
std::vector<std::string> marked_cpfs(tb::Table& reg) {
    std::vector<std::string> cpfs;
    for (reg.go_top(); !reg.eof(); reg.skip(1))
        if (reg.get("IMPRE").as_string() == "S") cpfs.push_back(reg.get("CPF").as_string());
    return cpfs;
}

// The register's marked rows: deleted, or without rural activity. False
// when the register could not be locked (the lock's wait says so).
bool update_register(const std::string& folder, bool rural_only) {
    // The register must be selected before FIL_LOCK, which locks the selected table and waits up
    // to the 5 it is given.
    tb::Table& reg = tables::ws().current(kRegister);
    tables::ws().select(kRegister);
    if (!tables::FIL_LOCK(5)) return false;
    for (reg.go_top(); !reg.eof(); reg.skip(1)) {
        if (reg.get("IMPRE").as_string() != "S") continue;
        // A rural-only deletion keeps the row and only clears its rural flag and activity code.
        if (rural_only) {
            reg.put("TEMRURAL", rt::Value("N"));
            reg.put("ATV_BRASIL", rt::Value(" "));
        } else {
            reg.delete_record();
        }
    }
    reg.commit();
    reg.unlock();
    // The register is reopened with true to be packed, then reopened with false so it is left open
    // for the rest of EXCLUI. The second open runs even when the first fails.
    if (open_folder_table(folder, kRegister, kRegister, true)) {
        try {
            tables::ws().current(kRegister).pack();
        } catch (const tb::TableError&) {
            // The deleted rows stay hidden until the next pack.
        }
    }
    open_folder_table(folder, kRegister, kRegister, false);
    return true;
}

// The marks of the taxpayers, so that no terminal opens one of them while
// its rows go; the message naming the first another terminal has, empty
// when all were taken.
std::string take_marks(tables::TaxpayerMarks& marks, const std::string& folder, const std::vector<std::string>& cpfs) {
    // Stops at the first CPF refused, so the marks already taken stay in marks and are held until
    // that object goes.
    for (const std::string& cpf : cpfs) {
        if (std::string why = tables::refusal_text(marks.take(folder, cpf), cpf); !why.empty()) return why;
    }
    return {};
}

// The marks of the operation are blanked on every row, so that the
// taxpayers are not found marked by the next operation that marks.
void clear_marks(tb::Table* reg) {
    // The filter is cleared first so that rows hidden by the rural filter lose their marks too.
    if (!reg) return;
    reg->clear_filter();
    bool any = false;
    for (reg->go_top(); !reg->eof() && !any; reg->skip(1)) any = !rt::TRIM(reg->get("IMPRE").as_string()).empty();
    tables::ws().select(kRegister);
    // The lock is taken only when some row is marked. If it cannot be had, the marks stay as they
    // are.
    if (!any || !tables::FIL_LOCK(5)) return;
    for (reg->go_top(); !reg->eof(); reg->skip(1))
        if (!rt::TRIM(reg->get("IMPRE").as_string()).empty()) reg->put("IMPRE", rt::Value(" "));
    reg->commit();
    reg->unlock();
}

}  // namespace

// On failure, busy_table gets the code of the table that would not open, or in_use gets the
// message of the refused mark; either pointer may be null. No rows are deleted unless every mark
// and every table was obtained first.
bool delete_declarations(const std::string& folder, const std::vector<std::string>& cpfs, bool rural_only,
                         int* busy_table, std::string* in_use) {
    tables::TaxpayerMarks marks;
    if (const std::string held = take_marks(marks, folder, cpfs); !held.empty()) {
        if (in_use) *in_use = held;
        return false;
    }
    const std::vector<int> codes = tables_to_clear(rural_only);
    for (const int code : codes) {
        if (open_folder_table(folder, code, code, true)) continue;
        // Closes the whole list, including the tables that never opened, so none is left open from
        // the failed attempt.
        close_areas(codes);
        if (busy_table) *busy_table = code;
        return false;
    }
    for (const int code : codes) {
        tb::Table& t = tables::ws().current(code);
        long deleted = 0;
        for (const std::string& cpf : cpfs) deleted += delete_taxpayer_rows(t, cpf_key(cpf));
        // A table with no rows of these taxpayers is not packed.
        if (deleted > 0) t.pack();
        tables::MOSTRADOR(4, 1);
    }
    close_areas(codes);
    return true;
}

void EXCLUI() {
    const std::string folder = tables::client_folder();
    tables::MUDADIR(folder);
    tables::ws().select(kRegister);
    tb::Table* reg = tables::ws().table(kRegister);
    if (!reg) return;
    // Order 1 with go_top makes the empty check below see the register's first row.
    reg->set_order(1);
    reg->go_top();
    if (reg->eof()) {
        common::AVISOSN("Não há registro para ser selecionado"_cp, 0);
        return;
    }
    // Without the lock nothing is changed and the operation ends at once, with no message here.
    if (!tables::FIL_LOCK(5)) return;
    const long rural = prepare_register(*reg);
    reg->unlock();
    bool rural_only = false;
    // The deletion kind is asked only when at least one taxpayer has rural activity; answering "N"
    // deletes only the rural activity.
    if (rural > 0)
        rural_only = common::AVISOSN(std::vector<std::string>{"SIM - Exclui toda a declaração"_cp,
                                                              "NÃO - Exclui só a atividade Rural"_cp},
                                     2).as_string() == "N";
    if (rural_only) reg->set_filter([reg] { return reg->get("TEMRURAL").as_string() == "S"; }, "TEMRURAL = 'S'");
    reg->go_top();
    mark_taxpayers(kRegister);
    const std::vector<std::string> cpfs = marked_cpfs(*reg);
    const long n = static_cast<long>(cpfs.size());
    std::string done;   // said once the taxpayer box is gone
    const bool confirmed =
        n > 0 && common::AVISOSN("Confirma a Exclusão de "_cp + rt::LTRIM(std::to_string(n)) + " contribuinte" +
                                     (n > 1 ? "s" : "") + "?",
                                 2).as_string() == "S";
    if (confirmed) {
        // The progress bar runs inside the taxpayer box, which goes with it.
        declaration::MTELA3(3);
        reg->go_top();
        while (!reg->eof() && reg->get("IMPRE").as_string() != "S") reg->skip(1);
        if (!reg->eof()) tables::MOSTR_PAG(1);
        common::Global("TAM_CALC").set(rt::Value(""));
        common::MENS(0, rural_only ? "Excluindo os dados da Atividade Rural..."_cp : "Excluindo os dados...");
        int busy = 0;
        std::string in_use;
        // held until the register has lost them too
        tables::TaxpayerMarks marks;
        if (in_use = take_marks(marks, folder, cpfs); in_use.empty() &&
            delete_declarations(folder, cpfs, rural_only, &busy, &in_use)) {
            // The done message is set only when the register could be locked as well. Otherwise
            // the lock's wait has already told the operator.
            if (update_register(folder, rural_only))
                done = rural_only ? "Atividade Rural excluída de "_cp + counted(n, "contribuinte!", "contribuintes!")
                                  : counted(n, "contribuinte excluído!"_cp, "contribuintes excluídos!"_cp);
        } else if (!in_use.empty())
            common::AVISOSN(std::vector<std::string>{in_use, "Nenhum contribuinte foi excluído."_cp}, 0);
        else
            common::AVISOSN(std::vector<std::string>{"O arquivo " + table_name(busy) +
                                                         ".DBF está sendo usado em algum terminal."_cp,
                                                     "Nenhum contribuinte foi excluído."_cp},
                            0);
    }
    // Runs whether or not anything was deleted, so a cancelled operation leaves no marks behind
    // either.
    clear_marks(tables::ws().table(kRegister));
    tables::ws().set_deleted(true);
    common::Global("CPF").set(rt::Value(rt::SPACE(11)));
    common::Global("CPF_OLD").set(rt::Value(rt::SPACE(11)));
    common::FECHAJAN(3);
    common::MENS();
    // Shown after FECHAJAN(3) and MENS(), so it appears once the taxpayer box has closed.
    if (!done.empty()) say_done(done);
}

}  // namespace qv::office
