/*
 * Moves a taxpayer's rows from one CPF to another across the folder's tables. change_cpf refuses
 * if the new CPF is already registered or the old one is not. It then claims both CPFs, opens
 * every table from kFirstTable to kLastTable exclusively and rekeys the old CPF's rows; any
 * refusal leaves all rows untouched. MUDA_CPF runs the two-field form in a loop, with the F1 and
 * F2 lookups bound while it is open.
 */
#include "office/cpf_change.hpp"

#include <utility>
#include <vector>

#include "common/avisosn.hpp"
#include "common/documents.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/windows.hpp"
#include "common/frame_boxes.hpp"
#include "office/folder_tables.hpp"
#include "office/reorganise.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/read.hpp"
#include "tables/folders.hpp"
#include "tables/state.hpp"
#include "tables/taxpayer_mark.hpp"

namespace qv::office {

using rt::operator""_cp;
namespace tb = rt::table;

namespace {

constexpr int kBoxWindow = 3;

void close_tables() {
    for (int code = kFirstTable; code <= kLastTable; ++code) tables::ws().close(code);
}

// Opens the register non-exclusively just for the seek and closes it again. It answers false as
// well when the register cannot be opened.
bool register_has(const std::string& folder, const std::string& cpf) {
    if (!open_folder_table(folder, kRegister, kRegister, false)) return false;
    tb::Table& reg = tables::ws().current(kRegister);
    reg.set_order(1);
    const bool found = reg.seek(cpf_key(cpf));
    tables::ws().close(kRegister);
    return found;
}

// Stops when the seek fails or lands on a row whose trimmed CPF differs from the old key. So the
// loop ends once no row keeps the old CPF.
void rename_rows(tb::Table& t, const rt::Value& old_key, const rt::Value& new_key) {
    t.set_order(1);
    // Each change moves the row in the index: seek again from the top.
    while (t.seek(old_key) && rt::TRIM(t.get("CPF").as_string()) == rt::TRIM(old_key.as_string())) {
        t.put("CPF", new_key);
        t.commit();
    }
}

void call_lookup(const char* name) {
    rt::call_routine(name);
}

}  // namespace

// Binds F1 and F2 to the name and CPF lookups for as long as the object lives. The destructor
// unbinds them and clears the message line.
LookupKeys::LookupKeys() {
    common::MENS(0, "[F1] Contribuintes por Nome   [F2] Contribuintes por CPF ");
    rt::SETKEY(rt::key::F1, [] { call_lookup("GERAL"); });
    rt::SETKEY(rt::key::F2, [] { call_lookup("GERAL1"); });
}

LookupKeys::~LookupKeys() {
    rt::SETKEY(rt::key::F1, {});
    rt::SETKEY(rt::key::F2, {});
    common::MENS();
}

CpfChange change_cpf(const std::string& folder, const std::string& old_cpf, const std::string& new_cpf,
                     int* busy_table, std::string* in_use) {
    tables::ws().close(kRegister);
    if (register_has(folder, new_cpf)) return CpfChange::NewExists;
    if (!register_has(folder, old_cpf)) return CpfChange::OldMissing;
    // Neither CPF may be open elsewhere: the old one's save would bring its
    // rows back, a new declaration of the new one would be mixed with them.
    tables::TaxpayerMarks marks;
    // The first CPF that cannot be claimed ends the change with its refusal text. marks is local
    // and keeps whatever it took until return.
    for (const std::string* cpf : {&old_cpf, &new_cpf}) {
        const tables::MarkClaim claim = marks.take(folder, *cpf);
        if (claim) continue;
        if (in_use) *in_use = tables::refusal_text(claim, *cpf);
        return CpfChange::InUse;
    }
    // Every table must open exclusively before any row is renamed. On the first failure, the
    // tables already open are closed and that table's code is reported.
    for (int code = kFirstTable; code <= kLastTable; ++code) {
        if (open_folder_table(folder, code, code, true)) continue;
        close_tables();
        if (busy_table) *busy_table = code;
        return CpfChange::Busy;
    }
    for (int code = kFirstTable; code <= kLastTable; ++code)
        rename_rows(tables::ws().current(code), cpf_key(old_cpf), cpf_key(new_cpf));
    close_tables();
    return CpfChange::Done;
}

void MUDA_CPF() {
    const std::string folder = tables::client_folder();
    // The new CPF is CPF2, which the register's list of F1 and F2 fills too.
    const common::Global old_cpf("CPF"), new_cpf("CPF2");
    common::paint_dialog_frame(3);
    {
        LookupKeys keys;
        tables::MUDADIR(folder);
        // A CPF refused is kept with the other one, and the form opens again
        // on it for correction; both are blank again after a change.
        old_cpf.set(rt::Value(rt::SPACE(11)));
        new_cpf.set(rt::Value(rt::SPACE(11)));
        std::size_t start = 1;
        while (true) {
            rt::at_get(10, 30, "M->CPF", "@r 999.999.999-99");
            // Only the new CPF is checked by VAL_CPF; the old one only has to be in the register.
            rt::at_get(12, 30, "M->CPF2", "@r 999.999.999-99").valid([new_cpf] {
                return common::VAL_CPF(new_cpf.text(), true);
            });
            // Moves the gets just built into form and leaves the global list empty, so each round
            // builds the form afresh.
            rt::GetList form = std::exchange(rt::getlist(), {});
            // start is the field the form opens on: 2, set after NewExists, puts the cursor on the
            // new CPF. A false READ ends the loop.
            if (!rt::READ(form, start)) break;
            int busy = 0;
            std::string in_use;
            start = 1;
            switch (change_cpf(folder, old_cpf.text(), new_cpf.text(), &busy, &in_use)) {
                case CpfChange::NewExists:
                    common::AVISOSN("CPF novo já existente. Não é possível a troca"_cp, 0);
                    start = 2;
                    break;
                case CpfChange::OldMissing:
                    common::AVISOSN("CPF original não encontrado. Confira o número digitado"_cp, 0);
                    break;
                case CpfChange::Busy:
                    common::AVISOSN(std::vector<std::string>{"O arquivo " + table_name(busy) +
                                                                 ".DBF está sendo usado em algum terminal."_cp,
                                                             "Nenhum CPF foi trocado."},
                                    0);
                    break;
                case CpfChange::InUse:
                    common::AVISOSN(std::vector<std::string>{in_use, "Nenhum CPF foi trocado."}, 0);
                    break;
                case CpfChange::Done:
                    common::FECHAJAN(10);
                    common::AVISOSN("Pronto. CPF Trocado!", 0);
                    old_cpf.set(rt::Value(rt::SPACE(11)));
                    new_cpf.set(rt::Value(rt::SPACE(11)));
                    break;
            }
            tables::MUDADIR(folder);
        }
    }
    common::FECHAJAN(kBoxWindow);
    // After the form's window closes, REORG runs on the folder with 3, and the folder is made
    // current again.
    REORG(folder, 3);
    tables::MUDADIR(folder);
    common::MENS();
}

}  // namespace qv::office
