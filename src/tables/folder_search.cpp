/*
 * Searches the registers of the folders in the folder list. FolderKept records the current client
 * folder and, on destruction, switches back to it and restores it, so every search ends where it
 * began. `each_folder` takes a live FolderKept, walks the list in area 50 and enters each folder
 * that holds IMP0912.DBF. It hands that folder's register in area 9 to a visitor, which returns
 * true to stop the walk. `for_each_register` visits them all; `with_taxpayer` tries the current
 * folder first.
 */
#include "tables/folder_search.hpp"

#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/file_names.hpp"
#include "tables/folders.hpp"
#include "tables/open_failure.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::tables {

namespace {

using rt::operator""_cp;

constexpr int kRegisterArea = 9, kFolderListArea = 50;

// Puts the current folder and its register back when the search ends.
class FolderKept {
public:
    FolderKept() : origin_(client_folder()) {}
    ~FolderKept() {
        MUDADIR(origin_);
        set_client_folder(origin_);
    }
    FolderKept(const FolderKept&) = delete;
    FolderKept& operator=(const FolderKept&) = delete;
    const std::string& origin() const { return origin_; }

private:
    std::string origin_;
};

// `unread` is called for a listed folder whose register is there but could
// not be opened.
template <class Visit>
void each_folder(const FolderKept&, Visit visit, const std::function<void(const std::string&)>& unread = {}) {
    // When the folder list cannot be opened, no folder is visited and no failure reaches `unread`.
    if (!ABERTURA(kFolderListArea)) return;
    rt::table::Table& list = *ws().table(kFolderListArea);
    for (list.go_top(); !list.eof(); list.skip()) {
        const std::string folder = with_separator(rt::ALLTRIM(list.get("DIRETOR").as_string()));
        if (!rt::table::file_exists(folder + "IMP0912.DBF")) continue;
        // A folder that has the register file but cannot be entered goes to `unread`, and the walk
        // goes on.
        if (!MUDADIR(folder)) {
            if (unread) unread(folder);
            continue;
        }
        rt::table::Table* reg = ws().table(kRegisterArea);
        // With no register open in area 9 after the switch, the folder is passed over silently.
        if (reg && visit(folder, *reg)) return;
    }
}

}  // namespace

void for_each_register(const std::function<void(rt::table::Table&)>& visit) {
    const FolderKept kept;
    each_folder(kept, [&](const std::string&, rt::table::Table& reg) {
        visit(reg);
        return false;
    });
}

bool with_taxpayer(const std::string& cpf, const std::function<void(rt::table::Table&)>& found, std::string* unread) {
    const FolderKept kept;
    const auto look = [&](rt::table::Table& reg) {
        reg.set_order(1);
        if (!reg.seek(rt::Value(cpf))) return false;
        found(reg);
        return true;
    };
    const auto not_read = [&](const std::string& folder) {
        // Only the first failure is kept; later ones leave the text alone.
        if (unread == nullptr || !unread->empty()) return;
        *unread = open_failure_text();
        // When the system gave no reason, a message naming the folder's register file is used.
        if (unread->empty()) *unread = "Arquivo " + folder + "IMP0912 não pôde ser aberto"_cp;
    };
    if (ABERTURA(kRegisterArea)) {
        if (look(*ws().table(kRegisterArea))) return true;
    } else {
        not_read(kept.origin());
    }
    bool hit = false;
    each_folder(
        kept, [&](const std::string& folder, rt::table::Table& reg) { return folder != kept.origin() && (hit = look(reg)); },
        not_read);
    // A taxpayer found elsewhere makes any earlier failure irrelevant, so its text is dropped.
    if (hit && unread != nullptr) unread->clear();
    return hit;
}

}  // namespace qv::tables
