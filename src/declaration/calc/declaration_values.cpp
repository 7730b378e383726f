/*
 * Gives the tax arithmetic typed access to runtime variables by name. Every read goes through a
 * cached handle, and a variable that is missing or of another type reads as zero, empty text,
 * false or a default date instead of failing. Writes go to the existing variable if there is one,
 * else to a declaration-scoped variable while a declaration is open, else to a program global. The
 * file also supplies guarded division and cent rounding, a walk over a work area's records that
 * restores its position and selection, and a call to a routine by name.
 */
#include "declaration/calc/declaration_values.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/globals.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "tables/state.hpp"

namespace qv::declaration {

namespace {

// is_transparent, together with std::equal_to<> on the map, lets find() take a string_view without
// building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The recalculation reads the same few hundred names over and over: each
// name as written is interned once (handles outlive the variables).
rt::VarHandle handle_of(std::string_view name) {
    // The key is the name exactly as written, so each distinct spelling gets its own entry.
    // Entries are never removed.
    static std::unordered_map<std::string, rt::VarHandle, NameHash, std::equal_to<>> handles;
    if (const auto it = handles.find(name); it != handles.end()) return it->second;
    // The variable store is asked to intern a name only on a cache miss. Later lookups of that
    // spelling never reach it.
    const rt::VarHandle h = rt::variables().intern(name);
    handles.emplace(std::string(name), h);
    return h;
}

const rt::Value& value_of(std::string_view name) {
    // Names with no variable get this shared default value by reference. The readers below test
    // its type and fall back to their own defaults.
    static const rt::Value nil;
    const rt::Value* v = rt::variables().find(handle_of(name));
    return v ? *v : nil;
}

}  // namespace

double amount(std::string_view name) { return common::number_of(value_of(name)); }

// -0.0, for example from 0 * -1, is stored as +0.0.
void set_amount(std::string_view name, double value) { set_value(name, rt::Value(no_negative_zero(value))); }

std::string text(std::string_view name) {
    const rt::Value& v = value_of(name);
    return v.is_string() ? v.as_string() : std::string();
}

// The test is case-insensitive only when `letter` is uppercase. For example, is(n, 'S') accepts
// both "Sim" and "sim".
bool is(std::string_view name, char letter) {
    const rt::Value& v = value_of(name);
    if (!v.is_string() || v.as_string().empty()) return false;
    const char first = v.as_string()[0];
    return first == letter || first == letter + ('a' - 'A');
}

bool logical(std::string_view name) {
    const rt::Value& v = value_of(name);
    // Only a logical true counts. The text "S" or a nonzero number reads as false.
    return v.is_logical() && v.as_bool();
}

rt::Date date(std::string_view name) {
    const rt::Value& v = value_of(name);
    return v.is_date() ? v.as_date() : rt::Date{};
}

// A value the declaration did not bring goes with the declaration when one
// is open, so nothing of one taxpayer outlives it; outside one it lives for
// the program, as the program's own globals do.
void set_value(std::string_view name, rt::Value v) {
    auto& vars = rt::variables();
    const rt::VarHandle h = handle_of(name);
    // An existing variable is always overwritten in place, whatever its scope. Only a new name is
    // placed by whether a declaration is open.
    if (vars.exists(h)) {
        vars.set(h, std::move(v));
    } else if (vars.in_declaration()) {
        vars.declare_declaration(name, std::move(v));
    } else {
        common::Global{name}.set(std::move(v));
    }
}

double element(std::string_view name, int index) {
    const rt::Value& v = value_of(name);
    // Indexes are 1-based. Index 0, a negative index, one past len(), or a variable that is not an
    // array all give 0.
    if (!v.is_array() || index < 1 || static_cast<std::size_t>(index) > v.len()) return 0.0;
    return common::number_of(v.at(static_cast<std::size_t>(index)));
}

// For example, divide(5, 0) is 0 rather than infinity.
double divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// -0.0 == 0.0 is true, so either zero comes back as the literal +0.0. Every other value passes
// unchanged.
double no_negative_zero(double v) { return v == 0.0 ? 0.0 : v; }

// Example: -0.004 rounds to a zero of either sign at two places, and no_negative_zero turns it
// into +0.0.
double to_cents(double v) { return no_negative_zero(rt::ROUND(v, 2)); }

void for_each_row(int area, const std::function<void(rt::table::Table&)>& visit) {
    auto& ws = tables::ws();
    rt::table::Table* t = ws.table(area);
    if (!t) return;
    // The guard restores the workspace's selected area when the function returns.
    const rt::table::Workspace::Selected keep_selection(ws, area);
    // The saved record is restored only if it is still between 1 and lastrec(). A position beyond
    // that falls back to the top.
    const std::uint32_t position = t->recno();
    // Deleted records are visited too. Callers that need to skip them test t.deleted() themselves.
    for (t->go_top(); !t->eof(); t->skip()) visit(*t);
    if (position >= 1 && position <= t->lastrec()) t->go_to(position);
    else t->go_top();
}

rt::table::Table* work_table(int area) { return tables::ws().table(area); }

double field_number(rt::table::Table& t, std::string_view field) {
    // A table without the field reads 0, so callers can use one field list across table layouts.
    if (t.field_index(field) < 0) return 0.0;
    return common::number_of(t.get(field));
}

rt::Value call_if_present(std::string_view name, std::initializer_list<rt::Value> args) {
    // The call goes straight to rt::call_routine with no check here. What happens for an unknown
    // name is decided there.
    return rt::call_routine(name, args);
}

}  // namespace qv::declaration
