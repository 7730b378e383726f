/*
 * Rebuilds the index files of client folders and packs the program folder's own tables. REORG
 * works on one folder in a fixed order. It holds the folder's tables, refuses when one is in use,
 * the folder is unwritable or another terminal runs on the program folder, deletes the .CDX files,
 * releases the tables and reopens every declaration table so the indexes are made again. REINDEXA
 * asks first, then runs REORG in mode 4 over every folder in the list table of area 50. Each
 * failure text goes into one static string, which reorganise_failure hands to the caller.
 */
#include "office/reorganise.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/paths.hpp"
#include "common/windows.hpp"
#include "office/folder_tables.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/table_error.hpp"
#include "runtime/table/workspace.hpp"
#include "tables/folders.hpp"
#include "tables/open_failure.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::office {

using rt::operator""_cp;
namespace fs = std::filesystem;
namespace tb = rt::table;

namespace {

// Packed in this order, and packing stops at the first name with no .DBF in the folder, so any
// later names are then left unpacked.
constexpr const char* kProgramTables[] = {
    "PRINTS",  "CONFIG", "DEFINE",   "HELPTXT",  "HELPATXT", "CODBENS", "CODABENS", "CODEPEN", "CODDIVI",  "DESPESA",
    "UFIRM",   "AUXBENS", "AUXPAG",  "LISERRO",  "BANCOS",   "CORES",   "CONFIMP",  "OCUPACAO", "OCUPACAB", "CODNATUR",
    "TABPAIS", "STATUS", "TABEMBA",  "TABMUNI",  "TABLOGR",  "CONTAS",  "FOLHAPG",  "BOLETO"};
// Work area that each program table is opened in to be packed; it is closed again after every
// table.
constexpr int kPackArea = 80;

// The extension is upper-cased before it is compared, so "x.cdx" matches ".CDX" as well.
bool has_extension(const fs::path& p, std::string_view ext) { return rt::UPPER(p.extension().string()) == ext; }

// Shared by fails and reorganise_failure; REORG clears it on entry, so it only holds the reason
// from the last call.
std::string& failure() {
    static std::string text;
    return text;
}

// Lets each refusal in REORG be a single return statement that records its reason.
bool fails(std::string why) {
    failure() = std::move(why);
    return false;
}

// Counts only the files actually removed. With the error_code overloads, an unreadable folder or a
// file that cannot be deleted adds nothing instead of throwing.
int remove_index_files_of(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(common::fs_path(folder), ec)) {
        if (!e.is_regular_file(ec) || !has_extension(e.path(), ".CDX")) continue;
        if (fs::remove(e.path(), ec)) ++n;
    }
    return n;
}

// Another terminal that runs on this program folder (it holds the program
// tables and their index files open); empty when none does.
std::string other_terminal_running() {
    // Each terminal leaves a "DIRET<terminal>.DBF" in the program folder. substr(5) drops the five
    // letters of "DIRET", so "DIRET03.DBF" gives terminal "03". This terminal's own file is
    // skipped, and the first other one found running is returned.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(common::fs_path(tables::program_folder()), ec)) {
        const std::string stem = rt::UPPER(e.path().stem().string());
        if (stem.rfind("DIRET", 0) != 0 || !has_extension(e.path(), ".DBF")) continue;
        const std::string terminal = stem.substr(5);
        if (terminal != tables::terminal() && terminal_running(terminal)) return terminal;
    }
    return {};
}

// A pack that throws leaves that table unpacked but does not stop the loop.
void pack_program_tables(const std::string& folder) {
    for (const char* name : kProgramTables) {
        if (tb::find_in_folder(folder, std::string(name) + ".DBF").empty()) break;
        if (!tables::ABREARQ(kPackArea, true, folder + name)) continue;
        try {
            tables::ws().current(kPackArea).pack();
        } catch (const tb::TableError&) {
            // Left as it was; the next reorganisation tries again.
        }
        tables::ws().close(kPackArea);
    }
}

// Mode 4 of REORG leaves the list table of area 50 open and positioned on the folder just handled,
// so a caller walking that list keeps its place.
void reopen_list_on(const std::string& folder) {
    if (!tables::ABERTURA(50)) return;
    tb::Table* list = tables::ws().table(50);
    list->seek(rt::Value(rt::UPPER(common::BAR_FORA(folder))));
}

// Only non-empty DIRETOR entries that common::VERDIR accepts are kept. If area 50 cannot be
// opened, the list is empty.
std::vector<std::string> listed_folders() {
    std::vector<std::string> folders;
    if (!tables::ABERTURA(50)) return folders;
    tb::Table* list = tables::ws().table(50);
    for (list->go_top(); !list->eof(); list->skip(1)) {
        const std::string f = rt::ALLTRIM(list->get("DIRETOR").as_string());
        if (!f.empty() && common::VERDIR(f)) folders.push_back(f);
    }
    return folders;
}

}  // namespace

// A terminal counts as running only when its DIRET file exists and held_elsewhere reports it open.
// A terminal with no DIRET file is never running.
bool terminal_running(const std::string& terminal) {
    const std::string name = tb::find_in_folder(tables::program_folder(), "DIRET" + terminal + ".DBF");
    return !name.empty() && held_elsewhere(tables::program_folder() + name);
}

// The work file's terminal is the stem from its seventh character on: "TMP_0501" names table 05
// and terminal "01". Files of running terminals are kept, and stems shorter than eight characters
// are ignored.
int remove_idle_work_files(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(common::fs_path(folder), ec)) {
        const std::string stem = rt::UPPER(e.path().stem().string());
        // "TMP_" + two digits of the table + the terminal.
        if (!e.is_regular_file(ec) || stem.rfind("TMP_", 0) != 0 || stem.size() < 8) continue;
        if (terminal_running(stem.substr(6))) continue;
        if (fs::remove(e.path(), ec)) ++n;
    }
    return n;
}

namespace {

// A declaration table of the folder without its index file (another step
// may have deleted them all already: the program folder's files go first
// when it holds the client tables too).
bool indexes_missing(const std::string& folder) {
    // For the register table, the two extra index files IMP0912B.CDX and IMP0912C.CDX must also be
    // there. A table with no .DBF in the folder is not checked.
    for (int code = kFirstTable; code <= kLastTable; ++code) {
        if (tb::find_in_folder(folder, table_name(code) + ".DBF").empty()) continue;
        if (tb::find_in_folder(folder, table_name(code) + ".CDX").empty()) return true;
        if (code == kRegister && (tb::find_in_folder(folder, "IMP0912B.CDX").empty() ||
                                  tb::find_in_folder(folder, "IMP0912C.CDX").empty()))
            return true;
    }
    return false;
}

}  // namespace

std::string reorganise_failure() { return failure(); }

namespace {

// The second argument 0 to AVISOSN is the form used for plain notices. The questions in these
// files pass 2 and read the answer back.
void not_rebuilt(const std::string& folder, const std::string& why) {
    common::AVISOSN(std::vector<std::string>{"Os índices da pasta "_cp + folder + " não foram refeitos:"_cp, why}, 0);
}

}  // namespace

// Modes: 3 closes every table and returns before packing; 4 packs and then leaves the list table
// on this folder; 1 packs, closes all and switches to the folder through ABERTURA(0) and MUDADIR.
// Any other mode only packs. Packing happens only for the program folder. The function returns
// false, with reorganise_failure set, at the first refusal or table that fails to open.
bool REORG(std::string_view folder_name, int mode) {
    failure().clear();
    const std::string folder = local_folder(folder_name);
    const bool program_folder = same_folder(folder, tables::program_folder());
    // Index files are never deleted under a terminal that has them open:
    // the tables are held until theirs are gone, so that none is opened (or
    // written aside by a save) in between.
    auto held = std::make_unique<FolderTablesHeld>(folder);
    // busy() gives the code of the first table another terminal holds, or 0 when it holds none.
    if (held->busy() != 0)
        return fails("O arquivo "_cp + table_name(held->busy()) + ".DBF está sendo usado em algum terminal."_cp);
    // A folder that may not be written keeps its index files: none could
    // be made again.
    if (std::string text = tables::unwritable_folder_text(tables::without_separator(folder)); !text.empty())
        return fails(std::move(text));
    if (program_folder) {
        if (const std::string other = other_terminal_running(); !other.empty())
            return fails("O programa QV2012 no terminal " + other + " está em uso"_cp);
    }
    // Whether anything was deleted decides the rebuild, but indexes_missing also catches a folder
    // whose index files another step has already removed.
    const bool removed = remove_index_files_of(folder) > 0;
    // The tables are released only after the files are gone, so the reopening below is what makes
    // the indexes again.
    held.reset();
    if (removed || indexes_missing(folder)) {
        for (int code = kFirstTable; code <= kLastTable; ++code) {
            // Each table is closed right after it opens, so the first table that cannot be opened
            // ends the whole call and the rest are not rebuilt.
            if (!open_folder_table(folder, code, code, false)) {
                std::string why = tables::open_failure_text();
                // Used when open_folder_table leaves no text of its own.
                if (why.empty()) why = "O arquivo "_cp + table_name(code) + ".DBF não pôde ser aberto."_cp;
                return fails(std::move(why));
            }
            tables::ws().close(code);
        }
    }
    if (mode == 3) {
        tables::ws().close_all();
        return true;
    }
    if (program_folder) pack_program_tables(folder);
    if (mode == 4) {
        reopen_list_on(folder);
        return true;
    }
    if (mode == 1) {
        tables::ws().close_all();
        tables::ABERTURA(0);
        tables::MUDADIR(folder);
    }
    return true;
}

void REINDEXA() {
    const std::vector<std::string> question{"Esta opção refará todos arquivos índices (CDX)."_cp,
                                            "Operação recomendada a ser feita após uma queda"_cp,
                                            "da energia ou quando arquivos forem copiados de",
                                            "um equipamento para outro. Se em rede saia do  ",
                                            "programa em todos os terminais."};
    // Only the answer "S" goes on; any other answer leaves every index file in place.
    if (common::AVISOSN(question, 2).as_string() != "S") return;
    const std::string current = tables::client_folder();
    // The folder list is read before close_all, since reading it needs the list table of area 50
    // open.
    const std::vector<std::string> folders = listed_folders();
    tables::ws().close_all();
    // Temporary work files live in the LOCTRAB folder, which defaults to the program folder. Files
    // of terminals that are not running are removed before any index.
    remove_idle_work_files(local_folder(common::Global("LOCTRAB").text(tables::program_folder())));
    const std::string other = other_terminal_running();
    const bool program_listed = std::any_of(folders.begin(), folders.end(), [](const std::string& f) {
        return same_folder(local_folder(f), tables::program_folder());
    });
    bool all_rebuilt = true;
    // With no other terminal running, the program folder's indexes are deleted here, before the
    // listed folders. This is why indexes_missing must catch a folder whose indexes are already
    // gone. If the program folder is listed while another terminal runs, REORG reports the refusal
    // for it instead of this warning.
    if (other.empty()) {
        remove_index_files_of(tables::program_folder());
    } else if (!program_listed) {
        not_rebuilt(tables::without_separator(tables::program_folder()),
                    "O programa QV2012 no terminal " + other + " está em uso"_cp);
        all_rebuilt = false;
    }
    for (const std::string& folder : folders) {
        // REORG opens the tables through the client folder, so that folder is set to each listed
        // folder in turn and restored afterwards.
        tables::set_client_folder(local_folder(folder));
        if (REORG(folder, 4)) continue;
        not_rebuilt(folder, reorganise_failure());
        all_rebuilt = false;
    }
    tables::set_client_folder(current);
    tables::ABERTURA(0);
    tables::MUDADIR(current);
    common::FECHAJAN(10);
    // The closing message appears only when no folder was refused.
    if (all_rebuilt) say_done("Índices refeitos!"_cp);
}

}  // namespace qv::office
