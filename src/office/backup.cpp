// The archive backup and restore of client folders.
#include "office/backup.hpp"

#include <filesystem>
#include <vector>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/paths.hpp"
#include "common/windows.hpp"
#include "office/archiver.hpp"
#include "office/folder_pair.hpp"
#include "office/folder_tables.hpp"
#include "office/table_files.hpp"
#include "runtime/core/clock.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/table/file_names.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"
#include "tables/taxpayer_mark.hpp"

namespace qv::office {

using rt::operator""_cp;
namespace fs = std::filesystem;

namespace {

// ULTBACK gets the date of the last successful archive, CAN_IMP the answer to abandoning, XDRIVE
// the drive letter of the mirrors, and TAM_DISCO the free space measured before packing.
const common::Global kUltback("ULTBACK");
const common::Global kCanImp("CAN_IMP");
const common::Global kXdrive("XDRIVE");
const common::Global kTamDisco("TAM_DISCO");

// Notices use mode 0, and questions use mode 2, whose answer "S" means yes.
void notice(const std::vector<std::string>& lines) { common::AVISOSN(lines, 0); }
void notice(const std::string& line) { common::AVISOSN(line, 0); }

bool yes(const std::vector<std::string>& lines) { return common::AVISOSN(lines, 2).as_string() == "S"; }

// The archiver of the settings when it exists here; else says so.
bool archiver_available() {
    // Only 7-Zip counts as available; any other chosen archiver gets the notice and a failure.
    if (chosen_archiver() == Archiver::SevenZip) return true;
    notice(std::vector<std::string>{"O programa ICE não existe neste sistema."_cp, "Troque para o 7Z no menu Backup."});
    return false;
}

// The archiver could not be started, or ran and failed.
void report(ArchiverOutcome outcome, const std::string& archive) {
    // NotStarted names the archiver command; any other outcome passed here names the archive.
    if (outcome == ArchiverOutcome::NotStarted)
        notice("Erro! Arquivo "_cp + archiver_command() + " não encontrado"_cp);
    else
        notice("Erro ao criar o arquivo " + archive);
}

struct Pair {
    std::string destination, origin;
};

Pair pair_of(int mode, std::string_view destination, std::string_view origin) {
    // Mode 1 takes the pair the user has just chosen, and any other mode takes the given folders
    // through local_folder.
    if (mode == 1) return {destination_folder(), origin_folder()};
    return {local_folder(destination), local_folder(origin)};
}

// The index files of the restored tables describe the old rows: they go,
// and the next opening builds them again.
void drop_restored_indexes(const std::string& folder) {
    for (const std::string& file : declaration_files(folder)) {
        // The table code is read from the two characters that follow the first three of each
        // declaration file name.
        const int code = std::stoi(file.substr(3, 2));
        remove_index_files(folder, code);
    }
}

}  // namespace

namespace {

// What became of one folder: its archive made (or its tables restored),
// nothing to do or declined, or a failure already said.
enum class Step { Done, Skipped, Failed };

Step pack_one(int mode, std::string_view destination, std::string_view origin) {
    if (mode == 1 && !ask_folder_pair(PairUse::Backup)) return Step::Failed;
    const Pair p = pair_of(mode, destination, origin);
    // The free space is measured before packing and compared with the archive's size once it
    // exists.
    const double free_space = free_space_of(p.destination);
    kTamDisco.set(rt::Value(free_space));
    common::FECHAJAN(3);
    if (same_folder(p.origin, p.destination)) {
        // Mode 2, the automatic walk, words the refusal in terms of the drive.
        if (mode == 2)
            notice(std::vector<std::string>{"ATENÇÃO! O drive não pode ser o mesmo"_cp,
                                            "de onde está a base de Dados. Troque"_cp});
        else
            notice("ATENÇÃO! As pastas origem e destino não podem ser iguais"_cp);
        return Step::Failed;
    }
    // A folder without this table is Skipped rather than Failed, so the automatic walk moves on to
    // the next folder.
    if (rt::table::find_in_folder(p.origin, "IMP0912.DBF").empty()) {
        notice(std::vector<std::string>{"A pasta " + p.origin, "não tem dados do QV2012!"_cp});
        return Step::Skipped;
    }
    if (!yes({"Compacta os dados da pasta ", p.origin})) return Step::Skipped;
    if (!archiver_available()) return Step::Failed;
    // The archive name always comes from 7-Zip and is appended directly to the destination folder.
    const std::string archive = p.destination + archive_file(Archiver::SevenZip);
    const ArchiverOutcome outcome = pack_folder(archive, p.origin, declaration_files(p.origin));
    if (outcome != ArchiverOutcome::Done) {
        report(outcome, archive);
        return Step::Failed;
    }
    // The backup date is recorded as soon as the archiver succeeds, before the size comparison.
    kUltback.set(rt::Value(rt::DATE()));
    std::error_code ec;
    if (static_cast<double>(fs::file_size(common::fs_path(archive), ec)) > free_space) {
        notice("Espaço no Disco Insuficiente"_cp);
        return Step::Failed;
    }
    // Only the manual mode confirms; the automatic walk counts the folders instead.
    if (mode == 1) say_done("Cópia feita em "_cp + archive);
    return Step::Done;
}

Step unpack_one(int mode, std::string_view destination, std::string_view origin) {
    if (mode == 1 && !ask_folder_pair(PairUse::Restore)) return Step::Failed;
    const Pair p = pair_of(mode, destination, origin);
    // The name follows the chosen archiver, but archiver_available below lets only 7-Zip through.
    const std::string name = rt::table::find_in_folder(p.origin, archive_file(chosen_archiver()));
    if (name.empty()) {
        notice("Não existe o arquivo compactado em "_cp + p.origin);
        common::FECHAJAN(3);
        return Step::Failed;
    }
    if (!archiver_available()) return Step::Failed;
    if (!yes({"Recupera os dados em ", p.destination})) return Step::Skipped;
    // A terminal with a declaration of the folder open would write its
    // rows back over the restored ones; none opens one until the end.
    const tables::FolderMark whole(p.destination);
    if (!whole) {
        notice(std::vector<std::string>{tables::refusal_text(whole.claim()), "Recuperação cancelada."_cp});
        return Step::Failed;
    }
    // The tables are replaced whole: none may be in use on another terminal.
    if (const int held = first_table_held(p.destination); held != 0) {
        notice(std::vector<std::string>{"O arquivo " + table_name(held) + ".DBF está sendo usado em algum terminal."_cp,
                                        "Recuperação cancelada."_cp});
        return Step::Failed;
    }
    const std::string archive = p.origin + name;
    const ArchiverOutcome outcome = unpack_into(archive, p.destination);
    // Any outcome other than NotStarted or Failed is taken as unpacked.
    if (outcome == ArchiverOutcome::NotStarted) {
        report(outcome, archive);
        return Step::Failed;
    }
    if (outcome == ArchiverOutcome::Failed) {
        notice("Erro ao descompactar o arquivo " + archive);
        return Step::Failed;
    }
    // Indexes are dropped only after a successful unpack.
    drop_restored_indexes(p.destination);
    if (mode == 1) say_done("Dados recuperados em " + p.destination);
    return Step::Done;
}

}  // namespace

bool BKMANUAL(int mode, std::string_view destination, std::string_view origin) {
    // Done and Skipped both count as success; only Failed gives false.
    return pack_one(mode, destination, origin) != Step::Failed;
}

bool VOMANUAL(int mode, std::string_view destination, std::string_view origin) {
    return unpack_one(mode, destination, origin) != Step::Failed;
}

// Drops a drive prefix, converts the rest to a local path, and strips leading slashes. The
// remainder is placed under the root of `drive`, and an empty folder becomes that root itself.
std::string mirror_folder(std::string_view folder, char drive) {
    std::string path = rt::ALLTRIM(folder);
    if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
    path = common::to_local_path(path.empty() ? "/" : path);
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    return common::BAR_DIR(common::drive_root(drive) + path);
}

bool PAREBAK() {
    bool esc = false;
    // Every pending key is drained. An ESC anywhere among them leads to the question, and the
    // answer stays in CAN_IMP.
    while (rt::NEXTKEY() != 0)
        if (rt::INKEY() == rt::key::ESC) esc = true;
    kCanImp.set(rt::Value(esc && yes({"Abandona a cópia?"_cp})));
    return kCanImp.value().as_bool();
}

namespace {

// Walks the folder list; `each` answers false to stop with failure.
template <typename Each>
bool for_each_listed_folder(Each each) {
    // If the folder list cannot be opened, this returns true as though there were nothing to do.
    common::FECHAJAN(1);
    tables::ws().close_all();
    if (!tables::ABERTURA(50)) return true;
    // With no XDRIVE set, the mirrors go to drive A.
    const char drive = rt::UPPER(kXdrive.text("A")).c_str()[0];
    rt::table::Table* list = tables::ws().table(50);
    for (list->go_top(); !list->eof(); list->skip(1)) {
        const std::string folder = rt::ALLTRIM(list->get("DIRETOR").as_string());
        // Empty entries and folders that do not exist are passed over.
        if (folder.empty() || !common::VERDIR(folder)) continue;
        // A false answer from `each` stops the walk with false, while an abandon in PAREBAK stops
        // it with true.
        if (!each(local_folder(folder), mirror_folder(folder, drive))) return false;
        if (PAREBAK()) break;
    }
    return true;
}

// The drive of the mirrors, as the captions name it.
std::string drive_named() { return rt::UPPER(kXdrive.text("A")).substr(0, 1) + ":"; }

}  // namespace

bool BKAUTOMA() {
    long made = 0;
    const bool ok = for_each_listed_folder([&made](const std::string& folder, const std::string& mirror) {
        std::error_code ec;
        // A mirror that cannot be created stops the whole walk, not just this folder.
        fs::create_directories(common::fs_path(mirror), ec);
        if (!fs::is_directory(common::fs_path(mirror), ec)) {
            notice(std::vector<std::string>{"Problemas na criação da pasta "_cp, mirror});
            common::FECHAJAN(3);
            return false;
        }
        if (pack_one(2, mirror, folder) == Step::Done) ++made;
        return true;
    });
    // The summary appears only when at least one folder was archived; Skipped and Failed folders
    // are not counted.
    if (made > 0) say_done(counted(made, "pasta copiada", "pastas copiadas") + " no drive " + drive_named());
    return ok;
}

bool VOAUTOMA() {
    long made = 0;
    const bool ok = for_each_listed_folder([&made](const std::string& folder, const std::string& mirror) {
        // A missing mirror costs only that folder; the walk goes on.
        if (!common::VERDIR(mirror)) {
            notice("Pasta " + mirror + " não encontrada. Cópia dela cancelada"_cp);
            return true;
        }
        // The listed folder is the destination and its mirror is the source here, the reverse of
        // BKAUTOMA.
        if (unpack_one(2, folder, mirror) == Step::Done) ++made;
        return true;
    });
    if (made > 0) say_done(counted(made, "pasta recuperada", "pastas recuperadas") + " do drive " + drive_named());
    return ok;
}

}  // namespace qv::office
