/*
 * Rewrites a table that is open exclusively, keeping its records that are neither deleted nor
 * dropped and adding those of another table converted to its layout. prepare_replace writes the
 * result to a scratch file named after the process, rebuilds the structural index's tags on it in
 * a spare work area while a separate thread syncs the data, then holds the file and hands it over
 * as a PreparedReplace. install removes the old index, renames the scratch files over the table's
 * names and syncs the folder. A PreparedReplace that is dropped, destroyed or moved over before
 * install unlinks its scratch files.
 */
#include "runtime/table/replace_records.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/core/clock.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/replace_set.hpp"
#include "runtime/table/share_signal.hpp"
#include "runtime/table/table_error.hpp"
#include "runtime/table/workspace.hpp"

namespace qv::rt::table {

namespace {

// each_record reads kChunk / record_len records at a time: with 100-byte records, that is 10485
// records per read.
constexpr std::size_t kChunk = 1u << 20;   // bytes read or written at a time

// A table file's header as read.
struct Head {
    DbfHeader header;
    std::string bytes;
};

// The fixed 32 bytes are read first because they give header_len; the whole header is then read
// again from offset 0, so that bytes holds the fixed part and the field descriptors that
// parse_fields reads.
Head read_head(int fd, const std::string& path) {
    Head h;
    char fixed[32];
    h.header = parse_fixed_header(std::string_view(fixed, read_at(fd, fixed, 32, 0, path)), path);
    h.bytes.assign(h.header.header_len, '\0');
    if (read_at(fd, h.bytes.data(), h.bytes.size(), 0, path) < h.bytes.size()) fail(path, "truncated table header");
    parse_fields(h.header, h.bytes, path);
    return h;
}

FileHandle open_read(const std::string& path) {
    FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) fail(path, std::string("cannot open: ") + std::strerror(errno));
    return fd;
}

// Calls `fn` with each record of the table, read a chunk at a time.
template <typename Fn>
void each_record(int fd, const Head& h, const std::string& path, Fn fn) {
    // A record length of zero would divide by zero below, so such a table yields no records.
    const std::size_t len = h.header.record_len;
    if (len == 0) return;
    // A record longer than kChunk is still read, one per chunk.
    const std::size_t per_chunk = std::max<std::size_t>(1, kChunk / len);
    std::string chunk(per_chunk * len, '\0');
    for (std::uint32_t first = 0; first < h.header.reccount;) {
        const std::size_t n = std::min<std::size_t>(per_chunk, h.header.reccount - first);
        // The offset is computed in 64 bits because reccount times record_len can pass 2^32.
        // Example: header 97, first 10485, len 100 gives 1048597.
        const std::int64_t off = std::int64_t(h.header.header_len) + std::int64_t(first) * std::int64_t(len);
        if (read_at(fd, chunk.data(), n * len, off, path) < n * len) fail(path, "truncated table");
        for (std::size_t i = 0; i < n; ++i) fn(std::string_view(chunk.data() + i * len, len));
        first += static_cast<std::uint32_t>(n);
    }
}

// Records written one after the other behind the header's place.
class RecordWriter {
public:
    // add flushes as soon as pending reaches kChunk, so the buffer never holds more than kChunk
    // plus one record. The reserve covers records of up to 4096 bytes without regrowing.
    RecordWriter(int fd, std::int64_t at, std::string path) : fd_(fd), at_(at), path_(std::move(path)) {
        pending_.reserve(kChunk + 4096);
    }
    void add(std::string_view record) {
        pending_.append(record);
        if (pending_.size() >= kChunk) flush();
    }
    // No destructor flushes, so the last bytes reach the file only through an explicit flush.
    void flush() {
        write_at(fd_, pending_.data(), pending_.size(), at_, path_);
        at_ += static_cast<std::int64_t>(pending_.size());
        pending_.clear();
    }

private:
    int fd_;
    std::int64_t at_;
    std::string path_;
    std::string pending_;
};

// Layouts match only when record length, field count and each field's name, type, length and
// decimals agree in the same order; raw records can then be copied byte for byte.
bool same_layout(const DbfHeader& a, const DbfHeader& b) {
    if (a.record_len != b.record_len || a.fields.size() != b.fields.size()) return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        const Field& x = a.fields[i];
        const Field& y = b.fields[i];
        if (x.name != y.name || x.type != y.type || x.len != y.len || x.dec != y.dec) return false;
    }
    return true;
}

// The records of table `src` in the layout of `dst`, fields matched by name
// and type; deleted records are left out.
long add_converted(const std::string& src_path, const DbfHeader& dst, const std::string& path, RecordWriter& out) {
    const FileHandle fd = open_read(src_path);
    const Head src = read_head(fd.get(), src_path);
    const bool same = same_layout(src.header, dst);
    // Each destination field is paired with every source field of the same name and type. A
    // destination field that has no pair stays blank.
    std::vector<std::pair<const Field*, const Field*>> pairs;
    if (!same) {
        for (const Field& d : dst.fields)
            for (const Field& s : src.header.fields)
                if (s.name == d.name && s.type == d.type) pairs.emplace_back(&s, &d);
    }
    long n = 0;
    each_record(fd.get(), src, src_path, [&](std::string_view rec) {
        // A first byte of '*' marks a deleted record; such records are neither counted nor
        // written.
        if (rec[0] == '*') return;
        ++n;
        if (same) {
            out.add(rec);
            return;
        }
        // The record starts as all spaces, so the first byte and every unpaired field stay blank.
        std::string blank(dst.record_len, ' ');
        for (const auto& [s, d] : pairs) {
            const Value v = decode_field(*s, rec.substr(std::size_t(s->offset), std::size_t(s->len)));
            encode_field(*d, v, blank.data() + d->offset, path);
        }
        out.add(blank);
    });
    return n;
}

// The new table reaches the disk on a thread of its own while its index is
// built; wait() says whether it got there, error() why not.
class SyncAside {
public:
    // The descriptor is duplicated so that it stays open after the caller closes its own. fd_ and
    // error_ are declared before thread_, so both are set before the thread reads them.
    explicit SyncAside(int fd)
        : fd_(::dup(fd)), error_(fd_ < 0 ? errno : 0), thread_([this] {
              if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
          }) {}
    // Joining before closing keeps the thread from using fd_ after it is closed.
    ~SyncAside() {
        wait();
        if (fd_ >= 0) ::close(fd_);
    }
    SyncAside(const SyncAside&) = delete;
    SyncAside& operator=(const SyncAside&) = delete;
    // wait may be called more than once: only the first call joins, and error_ is read only after
    // the join.
    bool wait() {
        if (thread_.joinable()) thread_.join();
        return error_ == 0;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_;
    std::thread thread_;
};

// Failures to open or sync are ignored here.
void sync_file(const std::string& path) {
    FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// With may_be_gone, a missing source (ENOENT) is not an error.
void rename_or_fail(const std::string& from, const std::string& to, bool may_be_gone = false) {
    keep_permissions(from, to);
    if (::rename(from.c_str(), to.c_str()) != 0 && !(may_be_gone && errno == ENOENT))
        fail(to, std::string("cannot replace the file: ") + std::strerror(errno));
}

// Takes the highest-numbered empty area that is not `other`.
int free_area(Workspace& ws, int other = 0) {
    for (int a = kMaxArea; a >= 1; --a)
        if (!ws.table(a) && a != other) return a;
    throw TableError("no free work area");
}

struct IndexTag {
    std::string key, name;
    IndexOptions options;
};

// Every order must live in the table's own .cdx file; orders without tag info are skipped.
std::vector<IndexTag> structural_tags(Table& t) {
    const std::string structural = resolve_path(with_extension(t.path(), ".cdx"));
    std::vector<IndexTag> tags;
    for (int n = 1; n <= t.order_count(); ++n) {
        if (resolve_path(t.bag_of_order(n)) != structural)
            fail(t.path(), "orders outside the structural index cannot be rewritten");
        const TagInfo* info = t.order_info(n);
        if (!info) continue;
        IndexTag tag{info->key_expr, info->name, {}};
        tag.options.for_expr = info->for_expr;
        tag.options.unique = info->unique;
        tag.options.descending = info->descending;
        tags.push_back(std::move(tag));
    }
    return tags;
}

// Closes a work area however the block ends.
struct AreaCloser {
    Workspace& ws;
    int area;
    // Exceptions are swallowed because a destructor that throws during unwinding would terminate
    // the program.
    ~AreaCloser() {
        try {
            ws.close(area);
        } catch (...) {
        }
    }
};

// Removes the files of a rewrite that did not reach the renames.
struct TempFiles {
    std::string dbf, cdx;
    bool keep = false;
    // keep is set only at the very end of prepare_replace, so every earlier exit unlinks both
    // scratch files.
    ~TempFiles() {
        if (keep) return;
        ::unlink(dbf.c_str());
        ::unlink(cdx.c_str());
    }
};

}  // namespace

PreparedReplace prepare_replace(Workspace& ws, int area, const std::function<bool(std::string_view record)>& drop,
                                const std::string& from) {
    Table& t = ws.current(area);
    // commit runs before the file is read through a separate descriptor, so that the pending
    // changes are in it.
    if (!t.exclusive()) fail(t.path(), "rewriting needs the table opened exclusively");
    t.commit();
    const std::string path = t.path();
    const std::vector<IndexTag> tags = structural_tags(t);
    ReplaceCount count;
    const FileHandle in = open_read(path);
    const Head old = read_head(in.get(), path);
    if (has_memo_fields(old.header)) fail(path, "tables with memo fields cannot be rewritten");

    TempFiles temp;
    // The process id in the name keeps two processes from writing the same scratch file.
    temp.dbf = folder_of(path) + stem_of(path) + "_" + std::to_string(::getpid()) + ".rw~";
    temp.cdx = with_extension(temp.dbf, ".cdx");
    ::unlink(temp.cdx.c_str());
    std::optional<SyncAside> data_sync;
    {
        // This block closes `out` before the file is reopened in a work area; data_sync keeps its
        // own duplicate.
        FileHandle out(::open(temp.dbf.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!out) fail(temp.dbf, std::string("cannot create: ") + std::strerror(errno));
        RecordWriter records(out.get(), old.header.header_len, temp.dbf);
        each_record(in.get(), old, path, [&](std::string_view rec) {
            if (rec[0] == '*' || drop(rec)) return;
            records.add(rec);
            ++count.kept;
        });
        count.added = add_converted(resolve_path(with_default_extension(from, ".dbf")), old.header, path, records);
        // The end-of-file byte follows the last record, before the final flush.
        records.add(std::string_view(&kEndOfFile, 1));
        records.flush();

        DbfHeader h = old.header;
        h.reccount = static_cast<std::uint32_t>(count.kept + count.added);
        h.flags = 0;   // the index is built below, and marks it again
        const Date today = DATE();
        h.year = today.year();
        h.month = today.month();
        h.day = today.day();
        std::string head = old.bytes;
        head.replace(0, 32, serialise_fixed_header(h));
        write_at(out.get(), head.data(), head.size(), 0, temp.dbf);
        // The sync starts only after the header is written, so it covers both the header and the
        // records.
        data_sync.emplace(out.get());
    }

    OpenOptions opt;
    opt.exclusive = true;
    opt.structural_index = false;
    opt.alias = "__REWRITE";
    const int work = free_area(ws);
    {
        Table& fresh = ws.use_in(work, temp.dbf, opt);
        // Declared after use_in, so the area is closed even when index_on throws. The block ends
        // before the syncs below, so the index is closed before it is synced.
        AreaCloser closer{ws, work};
        for (const IndexTag& tag : tags) fresh.index_on(tag.key, tag.name, tag.options);
    }
    // The data sync ran alongside the index build; it is only checked here.
    if (!data_sync->wait()) fail(temp.dbf, std::string("cannot sync: ") + std::strerror(data_sync->error()));
    if (!tags.empty()) sync_file(temp.cdx);
    // The new file stays held while it takes the old one's name, so that
    // nobody opens it before its index is there too.
    FileHandle held(::open(temp.dbf.c_str(), O_RDWR | O_CLOEXEC));
    if (!held || !take_share_signal(held.get(), true)) fail(temp.dbf, "cannot hold the rewritten table");

    PreparedReplace p;
    p.ws_ = &ws;
    p.area_ = area;
    p.path_ = path;
    p.temp_dbf_ = temp.dbf;
    p.temp_cdx_ = temp.cdx;
    p.indexed_ = !tags.empty();
    p.held_ = std::move(held);
    p.count_ = count;
    // From here on the scratch files belong to p: its drop removes them unless install runs.
    temp.keep = true;
    return p;
}

// Delegates to move assignment.
PreparedReplace::PreparedReplace(PreparedReplace&& o) noexcept { *this = std::move(o); }

PreparedReplace& PreparedReplace::operator=(PreparedReplace&& o) noexcept {
    if (this == &o) return *this;
    // This object's own pending rewrite is discarded first. o is left with a null ws_, so o's
    // destructor touches no files.
    drop();
    ws_ = std::exchange(o.ws_, nullptr);
    area_ = o.area_;
    path_ = std::move(o.path_);
    temp_dbf_ = std::move(o.temp_dbf_);
    temp_cdx_ = std::move(o.temp_cdx_);
    indexed_ = o.indexed_;
    held_ = std::move(o.held_);
    count_ = o.count_;
    return *this;
}

PreparedReplace::~PreparedReplace() { drop(); }

void PreparedReplace::drop() noexcept {
    // A null ws_ means the object was installed, moved from or already dropped: there is nothing
    // to remove.
    if (!ws_) return;
    ws_ = nullptr;
    held_.reset();
    ::unlink(temp_dbf_.c_str());
    ::unlink(temp_cdx_.c_str());
}

void PreparedReplace::install() {
    if (!ws_) fail(path_, "no rewrite to put in place");
    Workspace& ws = *ws_;
    // Cleared before any step that may fail, so that drop never unlinks files that may already
    // carry the table's names.
    ws_ = nullptr;   // from here on the files are the table's, not scratch
    const std::string old_cdx = resolve_path(with_extension(path_, ".cdx"));
    ::unlink(old_cdx.c_str());
    struct Release {
        Workspace& ws;
        int area;
        FileHandle& held;
        ~Release() {
            try {
                ws.close(area);
            } catch (...) {
            }
            held.reset();
        }
    } release{ws, area_, held_};
    rename_or_fail(temp_dbf_, path_);
    // An index written aside that is gone (another user rebuilding the
    // folder's indexes removed it): the table is left as a crash between
    // the renames leaves it, and its index is built at the next opening.
    if (indexed_) rename_or_fail(temp_cdx_, old_cdx, true);
    // A table path with no folder syncs ".". The folder sync makes the renames durable.
    sync_file(folder_of(path_).empty() ? "." : folder_of(path_));
}

ReplaceCount replace_records(Workspace& ws, int area, const std::function<bool(std::string_view record)>& drop,
                             const std::string& from) {
    // The count is taken before install, which does not change it.
    PreparedReplace p = prepare_replace(ws, area, drop, from);
    const ReplaceCount count = p.count();
    p.install();
    return count;
}

}  // namespace qv::rt::table
