/*
 * Configures the terminal's printer and asks how a report should cover the months. CONFIMP loops
 * over a framed two-item list and calls printer_type or output_port. Each edits global variables
 * through get fields and then writes them into this terminal's row of the printer table, found by
 * NUSU. printer_type also keeps a single row of the printer types marked, copies that row's name
 * and sequences into the record, and recompiles STRING0 to STRING4 through CRIA_SEQ. ESCOLHE_COMO
 * sets MES_INIC, MES_FINAL and the report flags, switching the device to the screen while it asks.
 */
#include "printing/printer_dialog.hpp"

#include <string>
#include <vector>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "declaration/loop/declaration_variables.hpp"
#include "printing/print_target.hpp"
#include "printing/printer_record.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/table/table.hpp"
#include "runtime/ui/achoice.hpp"
#include "runtime/ui/get.hpp"
#include "runtime/ui/read.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/printer_types.hpp"
#include "tables/state.hpp"

namespace qv::printing {

using common::Global;
using rt::operator""_cp;

namespace {

// A framed list in the middle of the screen; 0 on Esc. With help lines,
// the status line shows the one of the item the bar stands on.
int pick(int top, int left, const std::vector<std::string>& items, int initial = 1,
         const std::vector<std::string>& help = {}) {
    // The box is two rows taller than the list and three columns wider than the longest item. Two
    // items at top 5 give bottom 8; a 14-byte item at left 30 gives right 47 and list columns 32
    // to 45.
    std::size_t width = 0;
    for (const auto& s : items) width = std::max(width, s.size());
    const int bottom = top + static_cast<int>(items.size()) + 1, right = left + static_cast<int>(width) + 3;
    // The screen under the box is saved first and restored after the choice, so the menu leaves
    // nothing behind.
    const std::string saved = rt::SAVESCREEN(top, left, bottom, right);
    rt::DISPBOX(top, left, bottom, right, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    rt::AchoiceFunction helped;
    if (!help.empty()) {
        // The callback holds help by reference, which stays valid because it is only called inside
        // ACHOICE below. The index wraps, so a list with fewer help lines than items reuses them
        // from the first.
        helped = [&help](int mode, int current, int) {
            if (mode == rt::AC_IDLE) {
                common::MENS(0, help[static_cast<std::size_t>(current - 1) % help.size()]);
                return static_cast<int>(rt::AC_CONT);
            }
            // On an exception key, Enter selects and Esc or the side arrows abort, which makes the
            // result 0. Any other key is handed back as AC_GOTO.
            if (mode != rt::AC_EXCEPT) return static_cast<int>(rt::AC_CONT);
            const int key = rt::LASTKEY();
            if (key == rt::key::ENTER) return static_cast<int>(rt::AC_SELECT);
            if (key == rt::key::ESC || key == rt::key::LEFT || key == rt::key::RIGHT) return static_cast<int>(rt::AC_ABORT);
            return static_cast<int>(rt::AC_GOTO);
        };
    }
    // Without help lines, helped stays empty and ACHOICE gets no callback.
    const int chosen = rt::ACHOICE(top + 1, left + 2, bottom - 1, right - 2, items, {}, helped, initial);
    rt::RESTSCREEN(top, left, bottom, right, saved);
    return chosen;
}

// Null when the area cannot be opened or has no row for this terminal's NUSU, which is read as
// "00" when it has no value.
rt::table::Table* terminal_record() {
    if (!tables::ABERTURA(kPrinterArea)) return nullptr;
    rt::table::Table* t = tables::ws().table(kPrinterArea);
    if (t && !t->seek(rt::Value(Global{"NUSU"}.text("00")))) return nullptr;
    return t;
}

// The row of the printer types marked "S": the first one from the top, the
// others unmarked; the first row when none is.
std::optional<std::uint32_t> unique_mark(rt::table::Table& types) {
    // A second or later marked row is unmarked only if its lock is taken; a row that cannot be
    // locked keeps its mark. When no row is marked, the first row is still chosen even if its mark
    // could not be written. An empty table gives no row.
    std::optional<std::uint32_t> chosen;
    for (types.go_top(); !types.eof(); types.skip()) {
        if (rt::ALLTRIM(types.get("CONFIM").as_string()) != "S") continue;
        if (!chosen) {
            chosen = types.recno();
        } else if (types.rlock()) {
            types.put("CONFIM", rt::Value("N"));
            types.commit();
            types.unlock();
        }
    }
    if (!chosen && types.lastrec() > 0) {
        types.go_top();
        if (types.rlock()) {
            types.put("CONFIM", rt::Value("S"));
            types.commit();
            types.unlock();
        }
        chosen = types.recno();
    }
    return chosen;
}

// A catalogue that an earlier version left empty gets the shipped types.
void seed_printer_types(rt::table::Table& types) {
    // Any row that is not deleted ends the check, so seeding happens only when the table is empty
    // or every row is deleted. A failed ADD_REC stops seeding partway, and each added row is
    // committed and unlocked at once.
    for (types.go_top(); !types.eof(); types.skip())
        if (!types.deleted()) return;
    for (const tables::PrinterType& p : tables::shipped_printer_types()) {
        if (!tables::ADD_REC(5)) return;
        tables::put_printer_type(types, p);
        types.commit();
        types.unlock();
    }
}

// The printer type asked in its field; its check opens the grid of the
// printer types, where the clerk marks one. False on Esc.
bool ask_printer_type() {
    const std::string saved = rt::SAVESCREEN(8, 20, 10, 60);
    rt::DISPBOX(8, 20, 10, 60, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    rt::at_say(9, 22, "Impressora: ");
    // The field is padded to 15 so the get has its full width; the value is trimmed again when the
    // box closes.
    Global{"NOMEIMP"}.set(rt::Value(rt::PADR(Global{"NOMEIMP"}.text(), 15)));
    // Esc in the field leaves without its check; the grid ends with Esc.
    bool opened = false;
    rt::GetList gets;
    // The check selects the types area first so that EDITA works on that table. opened becomes
    // true only when the check runs, so leaving the field with Esc returns false.
    gets.emplace_back(9, 34, "M->NOMEIMP", "@!").valid([&opened] {
        tables::ws().select(kPrinterTypesArea);
        declaration::call_named("EDITA", {rt::Value(33)});
        opened = true;
        return true;
    });
    rt::READ(gets);
    rt::RESTSCREEN(8, 20, 10, 60, saved);
    Global{"NOMEIMP"}.set(rt::Value(rt::ALLTRIM(Global{"NOMEIMP"}.text())));
    return opened;
}

void printer_type() {
    if (!tables::ABERTURA(kPrinterTypesArea)) return;
    rt::table::Table* types = tables::ws().table(kPrinterTypesArea);
    if (!types) return;
    tables::ws().select(kPrinterTypesArea);
    seed_printer_types(*types);
    if (!ask_printer_type()) return;
    // The area is looked up again after the grid instead of reusing the pointer taken before it.
    types = tables::ws().table(kPrinterTypesArea);
    if (!types) return;
    const auto row = unique_mark(*types);
    rt::table::Table* record = terminal_record();
    // The record is written only when a marked row, the record and its lock are all present;
    // otherwise NOMEIMP keeps what was typed. CRIA_SEQ runs in every case and rebuilds the strings
    // from whatever the record holds.
    if (row && record && tables::REC_LOCK()) {
        types->go_to(*row);
        for (const char* f : {"NOMEIMP", "SEQ0", "SEQ1", "SEQ2", "SEQ3"}) record->put(f, types->get(f));
        record->commit();
        record->unlock();
        Global{"NOMEIMP"}.set(rt::Value(rt::ALLTRIM(types->get("NOMEIMP").as_string())));
    }
    Global{"TEM_LASER"}.set(rt::Value(0));
    CRIA_SEQ();
}

// "no Local" or "na Rede " beside the field, for the letter it holds.
void show_location() {
    const std::string where = rt::ALLTRIM(Global{"LOCIMPR"}.text());
    // Each text is eight characters wide, so switching letters overwrites the old word completely.
    rt::at_say(8, 38, where == "L" ? "no Local" : where == "R" ? "na Rede " : "        ");
}

bool valid_location() {
    const std::string where = rt::ALLTRIM(Global{"LOCIMPR"}.text());
    if (where == "L" || where == "R") {
        show_location();
        return true;
    }
    common::AVISOSN("Digite R de Rede ou L de Local", 0);
    return false;
}

bool valid_parallel() {
    // Ports are exclusive: a parallel port number clears the serial one. valid_serial does the
    // reverse and also refuses numbers above 4.
    if (Global{"NROLPT"}.integer() > 0) Global{"NROCOM"}.set(rt::Value(0));
    return true;
}

bool valid_serial() {
    const int com = Global{"NROCOM"}.integer();
    if (com > 4) {
        common::AVISOSN("O maior número de porta serial possível é 4"_cp, 0);
        return false;
    }
    if (com > 0) Global{"NROLPT"}.set(rt::Value(0));
    return true;
}

void output_port() {
    rt::table::Table* record = terminal_record();
    const std::string saved = rt::SAVESCREEN(6, 10, 15, 70);
    rt::DISPBOX(6, 10, 15, 70, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
    Global{"SAIDAPR"}.set(rt::Value(rt::PADR(Global{"SAIDAPR"}.text(), 8)));
    Global{"LOCIMPR"}.set(rt::Value(rt::PADR(Global{"LOCIMPR"}.text("L"), 1)));
    // Only Esc ends the loop. Leaving the last field any other way redraws the form and starts
    // editing again, so Esc here means done and keeps the edits.
    for (;;) {
        rt::at_say(8, 12, "Impressora (L/R) ");
        rt::at_say(9, 12, "Porta paralela   ");
        rt::at_say(10, 12, "Porta serial     ");
        rt::at_say(11, 12, "Arquivo de saída "_cp);
        rt::at_say(13, 12, "Nome da Impressora Padrão: "_cp);
        rt::at_say(13, 40, rt::PADR(rt::SUBSTR(Global{"NOMEREDE"}.text(), 1, 26), 26));
        show_location();
        rt::GetList gets;
        gets.emplace_back(8, 30, "M->LOCIMPR", "@!").valid([] { return valid_location(); });
        gets.emplace_back(9, 30, "M->NROLPT", "@z 9").valid([] { return valid_parallel(); });
        gets.emplace_back(10, 30, "M->NROCOM", "@z 9").valid([] { return valid_serial(); });
        // The output file can be edited only when both port numbers are zero, the same case in
        // which print_target_name chooses a file.
        gets.emplace_back(11, 30, "M->SAIDAPR")
            .when([] { return Global{"NROLPT"}.integer() == 0 && Global{"NROCOM"}.integer() == 0; })
            .valid([] {
                if (valid_output_file_name(Global{"SAIDAPR"}.text())) return true;
                common::AVISOSN("Informe só o nome do arquivo: ele fica na pasta de trabalho"_cp, 0);
                return false;
            });
        rt::READ(gets);
        if (rt::LASTKEY() == rt::key::ESC) break;
    }
    rt::RESTSCREEN(6, 10, 15, 70, saved);
    // Without the record or its lock, the edits stay in the globals for this session only.
    if (!record || !tables::REC_LOCK()) return;
    // NOMEREDE is stored with the other fields even though the form only shows it.
    for (const char* f : {"LOCIMPR", "NROLPT", "NROCOM", "SAIDAPR", "NOMEREDE"}) record->put(f, Global{f}.value());
    record->commit();
    record->unlock();
}

// Returns 0 only when READ fails with Esc; values out of range ask again. With first 3, 2 and 13
// are refused and 12 is returned.
int ask_month(int row, const std::string& prompt, int first) {
    Global{"MES_ASK"}.set(rt::Value(first));
    for (;;) {
        rt::at_say(row, 20, prompt);
        rt::GetList gets;
        gets.emplace_back(row, 20 + static_cast<int>(prompt.size()), "M->MES_ASK", "99");
        if (!rt::READ(gets) && rt::LASTKEY() == rt::key::ESC) return 0;
        const int m = Global{"MES_ASK"}.integer();
        if (m >= first && m <= 12) return m;
    }
}

bool yes(const std::string& question) { return common::AVISOSN(question, 2).as_string() == "S"; }

}  // namespace

void CONFIMP() {
    const std::vector<std::string> items{"Impressora", "Porta de saída"_cp};
    const std::vector<std::string> help{"Informa ou modifica o nome e tipo da impressora",
                                        "Informa ou modifica a porta de comunicação da impressora"_cp};
    // chosen carries over between rounds, so the bar comes back on the item used last.
    for (int chosen = 1;;) {
        chosen = pick(5, 30, items, chosen, help);
        common::MENS();
        if (chosen == 0) return;
        if (chosen == 1) printer_type();
        else output_port();
    }
}

bool ESCOLHE_COMO(int kind) {
    // The full year is set before asking, so a cancelled choice leaves MES_INIC and MES_FINAL at 1
    // and 12.
    Global{"MES_INIC"}.set(rt::Value(1));
    Global{"MES_FINAL"}.set(rt::Value(12));
    const Device before = device();
    set_device(Device::Screen);
    const std::string saved = rt::SAVESCREEN();
    // On a range, a cancelled first month skips the second question and leaves both at 0.
    const int how = pick(8, 25, {"Todos os meses", "Somente o Mês "_cp, "Faixa de meses"});
    int first = 1, last = 12;
    if (how == 2) {
        first = last = ask_month(14, "Qual o mês ? "_cp, 1);
    } else if (how == 3) {
        first = ask_month(14, "Do mês  "_cp, 1);
        last = first ? ask_month(15, "Até o mês "_cp, first) : 0;
    }
    rt::RESTSCREEN(saved);
    // The device saved before the questions is restored on both the cancel path and the success
    // path.
    if (how == 0 || first == 0 || last == 0) {
        set_device(before);
        return false;
    }
    Global{"MES_INIC"}.set(rt::Value(first));
    Global{"MES_FINAL"}.set(rt::Value(last));
    // A single month never asks about page breaks and takes S; starting in January takes N for the
    // previous balance without asking.
    Global{"AVANCA_PAG"}.set(rt::Value(first == last ? "S" : (yes("Avança página em cada mês ?"_cp) ? "S" : "N")));
    Global{"CALC_SALD"}.set(rt::Value(first == 1 ? "N" : (yes("Calcula e Imprime saldo anterior ?") ? "S" : "N")));
    if (kind == 2) Global{"IMPR_RESU"}.set(rt::Value(yes("Deseja imprimir o Resumo de Todos os meses?") ? "S" : "N"));
    set_device(before);
    return true;
}

}  // namespace qv::printing
