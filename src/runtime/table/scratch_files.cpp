#include "runtime/table/scratch_files.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <fcntl.h>

#include "runtime/table/file_lock.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/replace_set.hpp"
#include "runtime/table/share_signal.hpp"
#include "runtime/table/table_error.hpp"

namespace qv::rt::table {

namespace {

// A folder changed less than this before it was looked at may change again
// within the same tick of the file system's clock, unseen.
constexpr std::time_t kSettled = 2;

bool starts_ignoring_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_ignoring_case(a, b);
}

// Digits, at least one, from `from` up to `to` (exclusive).
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A leftover's name: the stem of the table it belongs to, and whether it
// is one only when no table is named like it (an index "<stem>_<pid>.cdx"
// may be the structural index of a table "<stem>_<pid>.dbf").
struct ScratchName {
    std::string stem;
    std::string table_named_like;   // such a table makes it no leftover
};

// What `entry` is a leftover of; an empty stem when it is none.
ScratchName scratch_name(std::string_view entry) {
    if (entry.size() > 5 && equal_ignoring_case(entry.substr(entry.size() - 5), ".rp~~"))
        return {std::string(entry.substr(0, entry.size() - 5)), {}};
    const std::size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = entry.substr(dot);
    const std::string_view head = entry.substr(0, dot);
    if (equal_ignoring_case(ext, ".rw~") || equal_ignoring_case(ext, ".cdx")) {
        // "<stem>_<pid>": the table and its index written aside
        const std::size_t bar = head.rfind('_');
        if (bar == std::string_view::npos || bar == 0 || !digits(head.substr(bar + 1))) return {};
        return {std::string(head.substr(0, bar)), equal_ignoring_case(ext, ".cdx") ? std::string(head) : std::string()};
    }
    const bool pack_or_bag = equal_ignoring_case(ext, ".pk~") || equal_ignoring_case(ext, ".pm~") ||
                             equal_ignoring_case(ext, ".cx~") || equal_ignoring_case(ext, ".cr~") ||
                             (ext.size() >= 4 && (ext[1] == 'c' || ext[1] == 'C') && ext.back() == '~' &&
                              digits(ext.substr(2, ext.size() - 3)));
    if (!pack_or_bag) return {};
    // "<stem>.<pid>"
    const std::size_t point = head.rfind('.');
    if (point == std::string_view::npos || point == 0 || !digits(head.substr(point + 1))) return {};
    return {std::string(head.substr(0, point)), {}};
}

// What the last look at a folder found.
struct Look {
    struct timespec mtime {};
    struct Leftover {
        ScratchName name;
        std::string file;
    };
    std::vector<Leftover> leftovers;
};

std::mutex& looks_mutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, Look>& looks() {
    static std::map<std::string, Look> m;
    return m;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Look look_at(const std::string& dir) {
    Look look;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return look;
    while (dirent* e = ::readdir(d.get()))
        if (ScratchName name = scratch_name(e->d_name); !name.stem.empty())
            look.leftovers.push_back({std::move(name), e->d_name});
    return look;
}

// The entry of `dir` named `name` in whatever case; empty when none.
std::string entry_named(const std::string& dir, std::string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return {};
    while (dirent* e = ::readdir(d.get()))
        if (equal_ignoring_case(e->d_name, name)) return e->d_name;
    return {};
}

}  // namespace

int remove_dead_scratch(const std::string& table_path) {
    const std::string folder = folder_of(table_path);
    const std::string dir = folder.empty() ? std::string(".") : folder;
    const std::string stem = stem_of(table_path);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return 0;
    std::lock_guard<std::mutex> guard(looks_mutex());
    auto it = looks().find(dir);
    if (it == looks().end() || !same_time(it->second.mtime, st.st_mtim)) {
        Look look = look_at(dir);
        // A folder changed in this very tick may change again unseen: such
        // a look is not kept.
        look.mtime = std::time(nullptr) - st.st_mtim.tv_sec >= kSettled ? st.st_mtim : timespec{};
        it = looks().insert_or_assign(dir, std::move(look)).first;
    }
    int removed = 0;
    auto& leftovers = it->second.leftovers;
    for (auto l = leftovers.begin(); l != leftovers.end();) {
        if (!equal_ignoring_case(l->name.stem, stem)) {
            ++l;
            continue;
        }
        const std::string& like = l->name.table_named_like;
        if (!like.empty() && (exists(folder + like + ".dbf") || exists(folder + like + ".DBF"))) {
            l = leftovers.erase(l);   // the index of a table of that very name
            continue;
        }
        if (::unlink((folder + l->file).c_str()) == 0) ++removed;
        l = leftovers.erase(l);
    }
    // The removals changed the folder: the next open looks again.
    if (removed > 0) it->second.mtime = {};
    return removed;
}

FileHandle open_held_aside(const std::string& temp) {
    for (;;) {
        FileHandle fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!fd) return fd;
        // A starting program holds the byte only for as long as it takes
        // to remove the file: waiting for it is short.
        if (!lock_range(fd.get(), kAsideHeldByte, 1, true, true)) return fd;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || st.st_nlink > 0) return fd;
    }
}

int remove_dead_leftovers(const std::string& folder) {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // Upper-cased stem: the leftovers, and a list of renames to finish.
    std::map<std::string, std::vector<std::string>> files_of;
    auto group = [&files_of](std::string stem) -> std::vector<std::string>& {
        for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return files_of[stem];
    };
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    while (dirent* e = d ? ::readdir(d.get()) : nullptr) {
        const std::string_view name = e->d_name;
        if (ScratchName n = scratch_name(name); !n.stem.empty()) group(n.stem).push_back(e->d_name);
        else if (name.size() > 4 && equal_ignoring_case(name.substr(name.size() - 4), ".rp~"))
            group(std::string(name.substr(0, name.size() - 4)));
    }
    d.reset();
    int removed = 0;
    for (const auto& [stem, files] : files_of) {
        const std::string table = entry_named(dir, stem + ".DBF");
        if (table.empty()) {
            // Written aside for a table that was never made: its writer
            // holds the file as long as it lives.
            for (const std::string& f : files) {
                const std::string path = prefix + f;
                FileHandle fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
                if (fd && lock_range(fd.get(), kAsideHeldByte, 1, true, false) && ::unlink(path.c_str()) == 0)
                    ++removed;
            }
            continue;
        }
        const std::string path = prefix + table;
        FileHandle fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        if (!fd || !take_share_signal(fd.get(), true)) continue;   // in use
        try {
            finish_replacing(path);
        } catch (const TableError&) {
            continue;   // the next opening tries again and says why
        }
        removed += remove_dead_scratch(path);
    }
    return removed;
}

}  // namespace qv::rt::table
