/*
 * Copies or moves taxpayers' declaration rows from one client folder to another.
 * copy_between_folders gets the folder pair, opens the origin register in area 29 and the
 * destination register in area 9, and asks three questions. walk then lists the origin register's
 * rows and hands each taxpayer to transfer_taxpayer. That function claims the taxpayer in both
 * folders, refuses a protected destination, replaces each table's rows through FAZAPP, copies the
 * register row, and on a move deletes the origin's rows. The answers travel through the globals
 * PARTOT, MOVCOP, MOVPART and SOBREPOE, and the tables through the workspace's numbered areas.
 */
#include "office/folder_copy.hpp"

#include <vector>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/paths.hpp"
#include "common/windows.hpp"
#include "office/folder_pair.hpp"
#include "office/folder_tables.hpp"
#include "office/reorganise.hpp"
#include "office/taxpayer_marks.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/table_error.hpp"
#include "runtime/table/transfer.hpp"
#include "runtime/ui/alert.hpp"
#include "tables/declaration_protection.hpp"
#include "tables/folders.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"
#include "tables/taxpayer_mark.hpp"

namespace qv::office {

using rt::operator""_cp;
namespace tb = rt::table;

namespace {

// The destination register takes the register's own area 9. remove_from_origin opens table code in
// area code + 20, and tables_of never yields kRegister, so that area never reaches 29.
constexpr int kOriginRegister = 29;
constexpr int kDestinationRegister = 9;

struct CopyChoices {
    bool partial = false;   // PARTOT 1
    bool move = false;      // MOVCOP 2
    int part = 1;           // MOVPART: 1 all, 2 income tax, 3 rural
};

// Part 1 gives codes 1..20 without 9 (19 tables). Part 2 gives 1..14 without 9, plus 20. Part 3
// gives 15..19. A part other than 1 stops the loop at 14, and only part 2 adds 20.
std::vector<int> tables_of(int part) {
    std::vector<int> codes;
    if (part == 3) return {15, 16, 17, 18, 19};
    for (int code = kFirstTable; code <= (part == 1 ? kLastTable : 14); ++code)
        if (code != kRegister) codes.push_back(code);
    if (part == 2) codes.push_back(20);
    return codes;
}

// ask_choices treats a 0 answer as a cancel.
int choose(const std::string& text, const std::vector<std::string>& buttons) {
    return rt::ALERT(text, buttons, common::Global("COR_SAY").text());
}

// The globals are set only after all three questions are answered, so a cancel leaves them as they
// were.
std::optional<CopyChoices> ask_choices() {
    CopyChoices c;
    const int partot = choose("PARCIAL - Copia alguns selecionados ; TOTAL  - Copia todos da pasta      ",
                              {"Parcial", "Total "});
    if (partot == 0) return std::nullopt;
    const int movcop = choose("COPIAR - Copia e mantem o original ; MOVER - Copia e APAGA o original  ",
                              {"Copiar", "Mover"});
    if (movcop == 0) return std::nullopt;
    const int movpart = choose("Tudo - Transfere IR e WZK ; SO IR - Transfere só o IR  ;SO WZK Transfere só o WZK"_cp,
                               {"Tudo", "Só Ir"_cp, "Só WZK"_cp});
    if (movpart == 0) return std::nullopt;
    // Answer 1 of the first question is "Parcial" and answer 2 of the second is "Mover". The third
    // answer, 1 to 3, is kept as the part for tables_of.
    c.partial = partot == 1;
    c.move = movcop == 2;
    c.part = movpart;
    common::Global("PARTOT").set(rt::Value(partot));
    common::Global("MOVCOP").set(rt::Value(movcop));
    common::Global("MOVPART").set(rt::Value(movpart));
    return c;
}

// Only a pending ESC counts; INKEY consumes it so it is not read again, and any other key stays in
// the buffer. The walk stops only on an "S" answer.
bool user_stops() {
    if (rt::NEXTKEY() != rt::key::ESC) return false;
    rt::INKEY();
    return common::AVISOSN("Abandona a transferência dos dados?"_cp, 2).as_string() == "S";
}

// A table whose DBF is absent from the origin is skipped both when copying and when removing.
bool holds_table(const std::string& folder, int code) {
    return !tb::find_in_folder(folder, table_name(code) + ".DBF").empty();
}

// The destination register's row of the taxpayer gets every field of the
// origin's row.
bool copy_register_row(tb::Table& from, const std::string& cpf) {
    // The row is found in CPF order, or appended blank when the taxpayer is new. Only fields whose
    // names exist in both registers are copied. A failed lock or append returns false, and the
    // caller reports the register as busy.
    tb::Table& to = tables::ws().current(kDestinationRegister);
    tables::ws().select(kDestinationRegister);
    if (!tables::FIL_LOCK(5)) return false;
    to.set_order(1);
    if (!to.seek(cpf_key(cpf)) && !to.append_blank()) {
        to.unlock();
        return false;
    }
    for (const auto& f : from.fields())
        if (to.field_index(f.name) >= 0) to.put(f.name, from.get(f.name));
    to.commit();
    to.unlock();
    return true;
}

// The origin's rows of the taxpayer go, table by table, once the
// destination holds them.
bool remove_from_origin(const std::vector<int>& codes, const std::string& cpf, const std::string& origin) {
    // Each table is opened exclusively and emptied of the taxpayer in turn. If one cannot be had,
    // the tables before it have already lost their rows.
    for (const int code : codes) {
        if (!holds_table(origin, code)) continue;
        if (!open_folder_table(origin, code, code + 20, true)) return false;
        delete_taxpayer_rows(tables::ws().current(code + 20), cpf_key(cpf));
        tables::ws().close(code + 20);
    }
    return true;
}

void report_busy(const std::string& folder, int code) {
    common::AVISOSN(std::vector<std::string>{"O arquivo " + folder + table_name(code) + ".DBF",
                                             "está sendo usado em algum terminal. Transferência interrompida."_cp},
                    0);
}

// The taxpayer may be copied: no terminal has it open in either folder
// (its save would undo the copy or the move). Otherwise it is said, and
// the taxpayer is left where it is.
bool taxpayer_free(tables::TaxpayerMarks& marks, const std::string& cpf, const std::string& origin,
                   const std::string& destination) {
    // Origin is claimed before destination, and the first refusal ends the loop. The claims stay
    // in the caller's marks object for the whole transfer.
    std::string why;
    for (const std::string* folder : {&origin, &destination}) {
        const tables::MarkClaim claim = marks.take(*folder, cpf);
        if (!claim) why = tables::refusal_text(claim, cpf);
        if (!why.empty()) break;
    }
    // Copied over, a declaration the office protected would change.
    if (why.empty() && tables::register_protects(tables::ws().current(kDestinationRegister), cpf))
        why = tables::protection_text();
    if (why.empty()) return true;
    common::AVISOSN(std::vector<std::string>{why, "Esse contribuinte não foi transferido."_cp}, 0);
    return false;
}

// What became of one taxpayer: copied (or moved), passed over (said
// already), or a table that could not be had, which stops the walk.
enum class Transfer { Done, PassedOver, Stopped };

// The destination is filled completely before anything leaves the origin. A stop during the copy
// therefore leaves the origin untouched.
Transfer transfer_taxpayer(tb::Table& reg, const CopyChoices& c, const std::string& origin,
                           const std::string& destination) {
    // The CPF is trimmed here, and cpf_key pads it back to 11 characters wherever it is used as a
    // key.
    const std::string cpf = rt::TRIM(reg.get("CPF").as_string());
    tables::TaxpayerMarks marks;
    if (!taxpayer_free(marks, cpf, origin, destination)) return Transfer::PassedOver;
    const std::vector<int> codes = tables_of(c.part);
    for (const int code : codes) {
        if (!holds_table(origin, code)) continue;
        if (!FAZAPP(code, cpf, origin, destination)) {
            report_busy(destination, code);
            return Transfer::Stopped;
        }
    }
    if (!copy_register_row(reg, cpf)) {
        report_busy(destination, kRegister);
        return Transfer::Stopped;
    }
    if (!c.move) return Transfer::Done;
    if (!remove_from_origin(codes, cpf, origin)) {
        report_busy(origin, codes.front());
        return Transfer::Stopped;
    }
    // Only a whole move takes the taxpayer out of the origin's register;
    // a partial one leaves the rest of the declaration where it was.
    if (c.part == 1) {
        reg.delete_record();
        reg.commit();
    }
    return Transfer::Done;
}

// The taxpayers copied (or moved).
long walk(tb::Table& reg, const CopyChoices& c, const std::string& origin, const std::string& destination) {
    // SOBREPOE keeps the answer: "S" overwrites taxpayers the destination already has, and
    // anything else skips them.
    const bool overwrite = common::AVISOSN(std::vector<std::string>{"Encontrando CPF iguais ",
                                                                    "Sim - Sobrepõe os dados"_cp,
                                                                    "Não - Salta o CPF      "_cp},
                                           2).as_string() == "S";
    common::Global("SOBREPOE").set(rt::Value(overwrite ? "S" : "N"));
    const std::string word = c.move ? "Movendo" : "Copiando";
    tb::Table& dest = tables::ws().current(kDestinationRegister);
    common::MENS(0, "ESC - Interrompe a transferência"_cp);
    reg.set_order(1);
    // Record numbers are gathered first because each transfer moves the register's pointer and a
    // move deletes rows. In partial mode only rows whose IMPRE is "S" are kept.
    std::vector<std::uint32_t> rows;
    for (reg.go_top(); !reg.eof(); reg.skip(1))
        if (!c.partial || reg.get("IMPRE").as_string() == "S") rows.push_back(reg.recno());
    long copied = 0;
    for (const std::uint32_t row : rows) {
        reg.go_to(row);
        // When not overwriting, a CPF already in the destination register is skipped and its IMPRE
        // is reset to "N".
        if (!overwrite && dest.seek(cpf_key(reg.get("CPF").as_string()))) {
            reg.put("IMPRE", rt::Value("N"));
            reg.commit();
            continue;
        }
        // ESC is checked only between taxpayers. On a stop, the taxpayers already done stay done
        // and are counted.
        if (user_stops()) break;
        common::MENS(13, word + " os dados... " + rt::TRIM(reg.get("NOMECONTR").as_string()));
        const Transfer done = transfer_taxpayer(reg, c, origin, destination);
        // transfer_taxpayer moves the register's pointer, so the row is reselected before the loop
        // goes on.
        reg.go_to(row);
        if (done == Transfer::Stopped) break;
        if (done == Transfer::Done) ++copied;
    }
    common::FECHAJAN(10);
    common::MENS();
    return copied;
}

// The destination becomes the current folder, listed and selected.
void switch_to(const std::string& destination) {
    tables::ABERTURA(50);
    tb::Table* list = tables::ws().table(50);
    if (!list) return;
    const std::string name = common::BAR_FORA(destination);
    tables::ws().select(50);
    if (!list->seek(rt::Value(rt::UPPER(name)))) {
        if (!tables::ADD_REC(5)) return;
        list->put("DIRETOR", rt::Value(name));
        list->unlock();
    }
    tables::TROCASIM(1);
}

// Returns false only when no folder pair is chosen or a register cannot be opened. Cancelling the
// questions closes both registers and returns true.
bool copy_between_folders() {
    if (!ask_folder_pair(PairUse::CopyBetween)) return false;
    const std::string origin = origin_folder();
    const std::string destination = destination_folder();
    tables::ws().close_all();
    // Deleted rows are hidden from then on, so taxpayers removed by a move are not visited again.
    tables::ws().set_deleted(true);
    // The origin register is opened exclusively because a whole move deletes its rows. The
    // destination register is shared and opened under its own alias, since two registers are open
    // at once.
    if (!open_folder_table(origin, kRegister, kOriginRegister, true)) {
        report_busy(origin, kRegister);
        return false;
    }
    if (!open_folder_table(destination, kRegister, kDestinationRegister, false, "DESTINO")) {
        tables::ws().close(kOriginRegister);
        report_busy(destination, kRegister);
        return false;
    }
    const auto choices = ask_choices();
    if (!choices) {
        tables::ws().close(kOriginRegister);
        tables::ws().close(kDestinationRegister);
        return true;
    }
    const common::Global locarq("LOCARQ");
    const std::string current = tables::client_folder();
    // DIRORIG keeps the current client folder, which is set again after the walk.
    common::Global("DIRORIG").set(rt::Value(current));
    tb::Table& reg = tables::ws().current(kOriginRegister);
    // For a rural-only copy, the filter limits the walk to taxpayers whose TEMRURAL is "S". The
    // filter is cleared before the registers close.
    if (choices->part == 3) reg.set_filter([&reg] { return reg.get("TEMRURAL").as_string() == "S"; }, "TEMRURAL = 'S'");
    if (choices->partial) mark_taxpayers(kOriginRegister);
    const long copied = walk(reg, *choices, origin, destination);
    reg.clear_filter();
    tables::ws().close(kOriginRegister);
    tables::ws().close(kDestinationRegister);
    REORG(destination, 3);
    // What was done heads the question that follows it.
    const std::string done = "Pronto. " + (choices->move ? counted(copied, "contribuinte movido.", "contribuintes movidos.")
                                                          : counted(copied, "contribuinte copiado.", "contribuintes copiados."));
    const bool change =
        common::AVISOSN(std::vector<std::string>{done, "Muda para a nova Pasta?"}, 2).as_string() == "S";
    // The previous client folder is restored and tables 9 and 50 are reopened before any switch to
    // the destination.
    tables::set_client_folder(current);
    tables::ABERTURA(9);
    tables::ABERTURA(50);
    if (change) switch_to(destination);
    common::FECHAJAN(10);
    tables::ABERTURA(43);
    tables::ABERTURA(42);
    return true;
}

}  // namespace

// Replaces the taxpayer's rows in destination table `code` with those of the origin's file. The
// destination is opened exclusively in area `code` under alias DESTIN<code>. Its rows are deleted
// first, so running it twice replaces rather than duplicates. Any TableError turns into false, and
// the table is closed in every case.
bool FAZAPP(int code, const std::string& cpf, const std::string& origin, const std::string& destination) {
    if (!open_folder_table(destination, code, code, true, "DESTIN" + std::to_string(code))) return false;
    tb::Table& to = tables::ws().current(code);
    const rt::Value key = cpf_key(cpf);
    bool ok = true;
    try {
        delete_taxpayer_rows(to, key);
        tb::TransferOptions opt;
        // The condition reads the CPF of the workspace's current table and compares it with the
        // padded key.
        opt.for_cond = [key] { return tables::ws().current().get("CPF").as_string() == key.as_string(); };
        tb::append_from(tables::ws(), to, origin + table_name(code), opt);
    } catch (const tb::TableError&) {
        ok = false;
    }
    tables::ws().close(code);
    return ok;
}

// Modes 2 and 3 only ask for a folder pair; any other mode runs the whole copy.
bool TRANOME(int mode) {
    if (mode == 2) return ask_folder_pair(PairUse::CopyTo);
    if (mode == 3) return ask_folder_pair(PairUse::CopyFrom);
    return copy_between_folders();
}

}  // namespace qv::office
