/*
 * Builds and opens per-table work copies in a work folder. work_folder and work_file name a copy's
 * file, and copy_taxpayer_rows writes one taxpayer's rows (and, for tables split by activity, one
 * activity's) from an open table into it. open_work_copy reopens that copy exclusively in its
 * area, with a fresh index whose key work_index_key picks by area. open_waiting retries a table
 * open that fails because the table is in use, either through the hook stored by
 * set_exclusive_wait or through an alert that keeps retrying while it is shown.
 */
#include "declaration/loop/work_tables.hpp"

#include <filesystem>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/table_error.hpp"
#include "runtime/table/workspace.hpp"
#include "runtime/table/transfer.hpp"
#include "tables/catalogue.hpp"
#include "tables/open_failure.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::declaration {

namespace {

namespace tb = rt::table;

// A function-local static, so the hook exists on first use. It stays empty until
// set_exclusive_wait stores one, and an empty hook makes open_waiting fall back to its alert box.
std::function<void(std::string_view)>& wait_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

// A field's bytes in a raw record ("" when the table has no such field).
struct FieldBytes {
    // An offset of -1 marks a field the table lacks, and of() then yields an empty view. That view
    // never equals an 11-character padded CPF, so a table without CPF matches no row.
    int offset = -1, len = 0;
    std::string_view of(std::string_view record) const {
        return offset < 0 ? std::string_view() : record.substr(std::size_t(offset), std::size_t(len));
    }
};

// The field is looked up by name once, so a filter built from it reads bytes at a fixed offset
// instead of searching on every record.
FieldBytes field_bytes(const tb::Table& t, std::string_view name) {
    const int i = t.field_index(name);
    if (i < 0) return {};
    const tb::Field& f = t.fields()[std::size_t(i)];
    return {f.offset, f.len};
}

}  // namespace

// The LOCTRAB global wins when it has any non-blank text; otherwise the tables' default folder is
// used. Either way it is trimmed and ends with a separator, so work_file can append a name
// directly.
std::string work_folder() {
    std::string folder = common::Global("LOCTRAB").text();
    if (rt::ALLTRIM(folder).empty()) folder = tables::default_folder();
    return tables::with_separator(rt::ALLTRIM(folder));
}

std::string work_file(int table) { return work_file(work_folder(), table); }

// Names carry no extension; callers add .dbf or .cdx. For example, table 7 gives the folder plus
// TMP_07 plus the text of tables::terminal().
std::string work_file(std::string_view folder, int table) {
    return std::string(folder) + "TMP_" + rt::STRZERO(table, 2) + tables::terminal();
}

// Gives the index expression for a work copy opened in this area. Areas 35 and 36 share one key,
// and every area not listed is indexed on cpf alone.
std::string_view work_index_key(int area) {
    switch (area) {
        case 24: return "I7_0";
        case 25: return "I8_0";
        case 27: return "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)+DAY_TRADE";
        case 28: return "STRZERO(BEM_NRO,2)+STRZERO(RVAR_NRO,2)";
        case 30: return "coddesp";
        case 31: return "codERR";
        case 35: case 36: return "cpf+ATV_BRASIL";
        case 37: return "I8R_0";
        case 38: return "I9R_0";
        default: return "cpf";
    }
}

// Returns false when there is no copy file or when opening or indexing throws, and in both cases
// the area is left closed. On success the copy is the selected area, at its first key.
bool open_work_copy(int table) {
    const int area = work_area(table);
    const std::string file = tb::resolve_path(work_file(table) + ".dbf");
    // The area is closed first, so a copy left open there is released before its file and index
    // are touched.
    tables::ws().close(area);
    if (!tb::file_exists(file)) return false;
    // The index is always built anew: one left from an earlier copy would
    // not describe this one.
    std::error_code ec;
    std::filesystem::remove(tb::resolve_path(tb::with_extension(file, ".cdx")), ec);
    // The copy is opened exclusively and without the structural index, because that index was just
    // removed and is built again below under the file's own stem.
    tb::OpenOptions opt;
    opt.exclusive = true;
    opt.structural_index = false;
    try {
        tb::Table& copy = tables::ws().use_in(area, file, opt);
        copy.index_on(std::string(work_index_key(area)), tb::stem_of(file));
        copy.go_top();
    } catch (const tb::TableError&) {
        // A failure while opening or indexing leaves the area closed rather than holding a
        // half-built copy.
        tables::ws().close(area);
        return false;
    }
    tables::ws().select(area);
    return true;
}

// Loops until tables::ABERTURA succeeds; any failure other than the table being in use throws
// TableUnavailable with the open-failure text. With a hook set, the hook gets the message and the
// open is retried as soon as it returns. Otherwise an alert shows the message, and a choice of 0
// throws TableUnavailable with empty text.
void open_waiting(int table, bool exclusive, std::string_view message) {
    while (!tables::ABERTURA(table, exclusive)) {
        if (!tables::failed_in_use()) throw TableUnavailable(tables::open_failure_text());
        if (wait_hook()) {
            wait_hook()(message);
            continue;
        }
        // Keys typed before the box showed (an Esc pressed after the one
        // that ended the editing) are no answer to it.
        rt::CLEAR_TYPEAHEAD();
        bool opened = false;
        // The callback retries the open while the alert is up and ends the alert on success or on
        // a failure of another kind. opened then tells the two apart, and the second one throws on
        // the next loop test.
        const int chosen = common::wait_alert({std::string(message)}, {"Ok"}, [&] {
            opened = tables::ABERTURA(table, exclusive);
            return opened || !tables::failed_in_use();
        });
        if (opened) return;
        if (chosen == 0) throw TableUnavailable("");
    }
}

void set_exclusive_wait(std::function<void(std::string_view)> wait) { wait_hook() = std::move(wait); }

// Builds the seek key of a taxpayer: the CPF padded to 11, plus one activity character for tables
// split by activity. For example, 123 with activity A gives a 12-character key, with the A at
// position 12.
std::string taxpayer_key(int table, std::string_view cpf, std::string_view activity) {
    std::string key = rt::PADR(std::string(cpf), 11);
    if (by_activity(table)) key += rt::PADR(std::string(activity), 1);
    return key;
}

// Builds a predicate over raw records of the current table in area. The padded CPF and activity
// are captured by value, so the lambda outlives the views passed in. Activity is compared only
// when the table is split by activity and has an ATV_BRASIL field.
std::function<bool(std::string_view)> taxpayer_rows(int area, int table, std::string_view cpf,
                                                    std::string_view activity) {
    const tb::Table& t = tables::ws().current(area);
    const FieldBytes cpf_field = field_bytes(t, "CPF");
    const FieldBytes activity_field = by_activity(table) ? field_bytes(t, "ATV_BRASIL") : FieldBytes{};
    return [cpf_field, activity_field, cpf = rt::PADR(std::string(cpf), 11),
            activity = rt::PADR(std::string(activity), 1)](std::string_view record) {
        if (cpf_field.of(record) != cpf) return false;
        return activity_field.offset < 0 || activity_field.of(record) == activity;
    };
}

// Copies rows from the current record onward, keeping non-deleted ones, while the record still
// belongs to the taxpayer. The table must therefore already sit on the taxpayer's first row in key
// order. key splits back into CPF (first 11 characters) and activity (the rest), and an empty file
// means the table's own work file.
long copy_taxpayer_rows(int area, int table, const std::string& key, const std::string& file) {
    tb::Table& t = tables::ws().current(area);
    const auto belongs = taxpayer_rows(area, table, key.substr(0, 11), key.size() > 11 ? key.substr(11) : "");
    tb::TransferOptions opt;
    opt.rest = true;
    opt.while_cond = [&t, belongs] { return belongs(t.raw_record()); };
    opt.for_cond = [&t] { return !t.deleted(); };
    return tb::copy_to(tables::ws(), t, file.empty() ? work_file(table) : file, opt);
}

}  // namespace qv::declaration
