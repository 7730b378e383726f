/*
 * Imports a folder's declaration files in two stages over the pick list of work area 70. First,
 * list_taxpayers reads each file's first two lines into one row per usable taxpayer. After the
 * user's editing, convert_marked hands each row with "S" in IMPRE to convert_file. ABRE_DISCO runs
 * the stages in order: it opens and empties the list before filling it, reports the files left out
 * before the list, and reports the conversion afterwards. An Esc between files can end the run.
 */
#include "converter/disk_import.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/paths.hpp"
#include "common/report_box.hpp"
#include "common/windows.hpp"
#include "converter/converter_screens.hpp"
#include "converter/declaration_file.hpp"
#include "converter/destination_tables.hpp"
#include "converter/file_conversion.hpp"
#include "converter/folder_form.hpp"
#include "converter/name_grid.hpp"
#include "converter/record_fields.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::converter {

namespace {

using common::Global;
using rt::operator""_cp;
using rt::Value;
namespace fs = std::filesystem;
namespace tb = rt::table;

constexpr int kPickList = 70;

// The files and records not taken, each line wrapped in the box (a
// file's name and its reason seldom fit in one line).
void show_report(const std::vector<std::string>& report) {
    common::show_report("Arquivos e registros não convertidos:"_cp, report);
}

}  // namespace

bool stop_asked() {
    // NEXTKEY only looks ahead, so the Esc is then taken with INKEY and is not seen again; any
    // other pending key stays queued.
    if (rt::NEXTKEY() != rt::key::ESC) return false;
    rt::INKEY();
    return common::AVISOSN("Abandona a conversão dos dados? S/N"_cp, 2).as_string() == "S";
}

void show_counters(const Counters& c) {
    show_counter(1, c.to_convert);
    show_counter(2, c.converted);
    show_counter(3, c.existing);
    show_counter(4, c.refused);
    show_counter(5, c.left);
}

std::vector<std::string> declaration_files(const std::string& folder, std::vector<std::string>* passed_over) {
    std::vector<std::string> out;
    std::error_code ec;
    // There is one directory pass per extension, so every .DBK file comes before any .DEC or .BAK
    // whatever their names. A folder that cannot be opened gives no entries rather than throwing.
    for (const char* ext : {".DBK", ".DEC", ".BAK"}) {
        std::vector<std::string> group;
        for (const auto& e : fs::directory_iterator(common::fs_path(folder), ec)) {
            if (!e.is_regular_file(ec) || rt::UPPER(e.path().extension().string()) != ext) continue;
            const std::string name = e.path().filename().string();
            const std::string letters = rt::utf8_to_cp850(name);
            // A name is kept only if it converts to the program's letters and back unchanged, and
            // kept paths are stored in those letters.
            if (rt::cp850_to_utf8(letters) == name) group.push_back(rt::utf8_to_cp850(e.path().string()));
            else if (passed_over) passed_over->push_back(letters + ": " + "nome do arquivo ilegível"_cp);
        }
        std::sort(group.begin(), group.end());
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

namespace {

// The header and the record 16 of a file, without their line ends and
// control characters; the reason when the file gives no taxpayer.
struct FileStart {
    std::string first, second;
    std::optional<Header> header;
    std::string passed_over;
};

FileStart read_start(const std::string& path) {
    FileStart f;
    std::ifstream in(common::fs_path(path), std::ios::binary);
    if (!in) {
        f.passed_over = "Erro de leitura";
        return f;
    }
    // Only two lines are read: getline drops the LF, and the loop below drops a CR or NUL left
    // before it.
    const bool any = static_cast<bool>(std::getline(in, f.first));
    const bool more = static_cast<bool>(std::getline(in, f.second));
    for (std::string* line : {&f.first, &f.second}) {
        while (!line->empty() && (line->back() == '\r' || line->back() == '\0')) line->pop_back();
        blank_control_bytes(*line);
    }
    f.header = read_header(f.first);
    // The first reason that applies wins, so an empty file is never reported as a wrong year.
    if (!any) f.passed_over = "arquivo vazio";
    else if (!f.header) f.passed_over = "não é uma declaração de 2011 ou 2012"_cp;
    else if (!more || rt::EMPTY_TEXT(f.second)) f.passed_over = "só o cabeçalho, sem o registro 16"_cp;
    else if (Line(f.second).type() != "16") f.passed_over = "Leiaute diferente do esperado.Não é possível converter"_cp;
    return f;
}

}  // namespace

int list_taxpayers(const std::vector<std::string>& files, std::vector<std::string>* passed_over) {
    tb::Table& list = tables::ws().current(kPickList);
    int found = 0;
    int n = 0;
    for (const std::string& path : files) {
        ++n;
        const FileStart f = read_start(path);
        const std::string name = common::TIRA_DIR(path);
        // found counts every file with a 2011 or 2012 header, including those then left out for a
        // missing or wrong record 16.
        if (f.header) {
            ++found;
            common::MENS(0, "Verificando " + std::to_string(n) + " de " + std::to_string(files.size()) + " declaracoes!");
        }
        if (!f.passed_over.empty()) {
            if (passed_over) passed_over->push_back(name + ": " + f.passed_over);
            continue;
        }
        const Line id(f.second);
        tables::ws().select(kPickList);
        // The pick list's area is selected before each row is added, and a file whose row cannot
        // be added is dropped without being named in passed_over.
        if (!tables::ADD_REC(2)) continue;
        list.put("NOMEARQ", Value(name));
        list.put("TIPO", Value(Line(f.first).raw(1, 12)));
        // ORIGEM joins the header's first four columns, five characters of the file name from its
        // 28th, and the year's last two digits, e.g. " 12" for 2012.
        list.put("ORIGEM", Value(Line(f.first).raw(1, 4) + rt::SUBSTR(name, 28, 5) + (f.header->year == 2011 ? " 11" : " 12")));
        list.put("CPF", Value(id.raw(3, 13)));
        list.put("NOMECONTR", Value(id.text(14, 66)));
        list.commit();
    }
    list.go_top();
    return found;
}

Counters convert_marked(int kind, const std::string& folder, std::vector<std::string>& report) {
    tb::Table& list = tables::ws().current(kPickList);
    list.set_order(1);
    Counters c;
    // A first pass counts the marked rows, so to_convert and left are known before any file is
    // converted.
    for (list.go_top(); !list.eof(); list.skip(1)) c.to_convert += list.get("IMPRE").as_string() == "S";
    c.left = c.to_convert;
    if (common::find_window(kCounterWindow)) show_counters(c);
    for (list.go_top(); !list.eof(); list.skip(1)) {
        if (list.get("IMPRE").as_string() != "S") continue;
        const std::string path = common::BAR_DIR(folder) + rt::RTRIM(list.get("NOMEARQ").as_string());
        if (common::find_window(kFormWindow)) show_taxpayer(list.get("CPF").as_string(), list.get("NOMECONTR").as_string());
        switch (convert_file(kind, path, report)) {
            case FileOutcome::Converted: ++c.converted; break;
            case FileOutcome::Existing: ++c.existing; break;
            case FileOutcome::Refused: ++c.refused; break;
        }
        // left drops once per marked file whatever the outcome, so after an Esc it holds the
        // marked files never tried.
        --c.left;
        if (common::find_window(kCounterWindow)) show_counters(c);
        // Esc is checked only after a file's conversion has returned, so a stop never cuts into a
        // file.
        if (stop_asked()) break;
    }
    return c;
}

void CONVDISCO(int kind) {
    tables::set_show_messages(false);
    ABRE_DISCO(kind);
}

void ABRE_DISCO(int kind) {
    if (!PEGAOSDIR(3)) return;
    common::MENS(0, "Processando...");
    if (!CRIA_BASE()) return;
    const std::string folder = Global{"ARQORIG"}.text();
    std::vector<std::string> passed_over;
    const std::vector<std::string> files = declaration_files(folder, &passed_over);
    // A folder holding only names that cannot be read still goes on, so that those names get
    // reported.
    if (files.empty() && passed_over.empty()) {
        common::AVISOSN("O local escolhido não contém a informação pedida da Receita"_cp, 0);
        return;
    }
    if (!tables::ABERTURA(kPickList)) return;
    tables::ws().current(kPickList).zap();
    const int found = list_taxpayers(files, &passed_over);
    // Said once, before the list: the files the list will not show.
    common::MENS();
    common::show_report("Arquivos da pasta deixados de fora da lista:"_cp, passed_over);
    if (found == 0) {
        common::AVISOSN("Na pasta existem "_cp + std::to_string(files.size()) + " declarações, mas não de 2011 ou 2012"_cp, 0);
        return;
    }
    EDITA(1);
    MTELA1(4);
    MTELA3(3);
    std::vector<std::string> report;
    const Counters c = convert_marked(kind, folder, report);
    common::MENS();
    if (c.to_convert == 0)
        common::AVISOSN(std::vector<std::string>{"Nenhum contribuinte foi marcado para a conversão."_cp,
                                                 "Marque com S (sim) nos que deseja converter.    "},
                        0);
    // NOVIN is set only when at least one file was converted; existing or refused files leave it
    // as it was.
    if (c.converted > 0) Global{"NOVIN"}.set(Value(true));
    show_report(report);
    common::FECHAJAN(kFormWindow);
}

}  // namespace qv::converter
