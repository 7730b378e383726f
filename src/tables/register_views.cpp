/*
 * Screen routines for the taxpayer register, all driven by the current row of work area 9.
 * MOSTR_PAG copies that row's CPF and name into the globals and paints them, with the client
 * folder, in window 3. MOS_DETAL paints the row's values in the detail frame opened by MTELAVER 4,
 * at offsets from the window origin held in the ALJA and ACJA arrays. MOS_PEND copies the
 * taxpayer's check findings into a per-terminal table in area 31 and shows it through EDITA.
 * register_register_view_routines() makes the three callable by name, registering them only once.
 */
#include "tables/register_views.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/windows.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/transfer.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::tables {

namespace {

using rt::operator""_cp;
using rt::Value;
namespace tb = rt::table;

constexpr int kRegisterArea = 9;
// The findings table is opened by its code through ABERTURA, while its per-taxpayer copy goes to
// area 31.
constexpr int kFindingsTable = 11;
constexpr int kFindingsArea = 31;   // the area the findings grid shows
constexpr int kDetailWindow = 4;

// Gives null when area 9 is not open or is past its last record.
tb::Table* register_row() {
    tb::Table* t = ws().table(kRegisterArea);
    return t && !t->eof() ? t : nullptr;
}

// Without a picture, text is trimmed and other values go through TRANSFORM with an empty picture
// and are then trimmed. With a picture, the TRANSFORM result is used untrimmed.
std::string shown(tb::Table& t, const char* field, std::string_view picture = {}) {
    const Value v = t.get(field);
    return picture.empty() ? rt::TRIM(v.is_string() ? v.as_string() : rt::TRANSFORM(v, "")) : rt::TRANSFORM(v, picture);
}

// The age in whole years at the end of the base year, as the
// identification page counts it.
std::string age_of(tb::Table& t) {
    // Only the years are subtracted, because the age is taken at the end of the year. Someone born
    // in 1970 gets STR " 41", shown as "41 anos". The result is empty for a missing date, an empty
    // date or a birth after 2011.
    constexpr int kBaseYear = 2011;
    const Value birth = t.get("NASCIMENTO");
    if (!birth.is_date() || birth.as_date().empty() || birth.as_date().year() > kBaseYear) return {};
    return rt::LTRIM(rt::STR(kBaseYear - birth.as_date().year(), 3)) + " anos";
}

// Where each register value falls in the register data frame (MTELAVER 4),
// counted from the frame's top-left corner.
struct DetailValue {
    int row, col, width;
    const char* field;
    const char* picture;
};

// Each value is cut to its width when painted, so a longer value never runs into the next column.
constexpr DetailValue kDetailValues[] = {
    {1, 15, 14, "CPF", "@R 999.999.999-99"},     {1, 40, 10, "SENACESSO", ""},
    {1, 59, 15, "CODACESSO", "@Z 999999999999"}, {2, 15, 60, "NOMECONTR", ""},
    {3, 15, 10, "NASCIMENTO", "@d"},             {3, 47, 1, "TEMRURAL", ""},
    {4, 15, 14, "TITULO", "@r 99999999999-99"},  {5, 15, 14, "CPFCONJU", "@R 999.999.999-99"},
    {5, 43, 1, "CONJUNTA", ""},                  {5, 57, 1, "RETIFICA", ""},
    {6, 15, 12, "NRORECIBO", "@r 999999999999"}, {6, 28, 12, "RECIBOATU", "@r 999999999999"},
    {6, 41, 12, "RECIBOANT", "@r 999999999999"}, {7, 15, 3, "BANCO", "@r ###"},
    {7, 30, 7, "AGENCIA", "@r !!!!!-!"},         {7, 47, 17, "CONTACO", "@r !!!!!!!!!!!!!-!!"},
    {9, 15, 34, "BAIRRO", ""},                   {9, 55, 9, "CEP", "@r 99999-999"},
    {10, 15, 26, "MUNICIPIO", ""},               {10, 46, 2, "UF", ""},
    {10, 56, 3, "CODPAIS", ""},                  {10, 67, 8, "CODEMB", ""},
    {11, 15, 4, "DDDTEL", "@R #999"},            {11, 20, 9, "TELEFO", "@R ##99-9999"},
    {11, 38, 4, "DDDFAX", "@R #999"},            {11, 43, 9, "NROFAX", "@R ##99-9999"},
    {12, 15, 60, "EMAIL", ""},
};
// These two use their own text, not the named field: the age comes from age_of() and the address
// from address_of().
constexpr DetailValue kAge{3, 27, 10, "NASCIMENTO", ""};
constexpr DetailValue kAddress{8, 15, 60, "ENDERECO", ""};

// Reads the element of the named global array at the slot given by NTA, which is counted from 1
// and raised to at least 1. The result is 0 when the global is not an array, the slot is past its
// end, or the element is not a number.
int origin(const char* name) {
    const Value v = common::Global{name}.value();
    const int slot = std::max(common::Global{"NTA"}.integer(1), 1);
    if (!v.is_array() || static_cast<std::size_t>(slot) > v.len()) return 0;
    const Value at = v.at(static_cast<std::size_t>(slot));
    return at.is_number() ? static_cast<int>(at.as_number()) : 0;
}

// Joins street type, street, number and complement with single spaces. An empty part leaves its
// spaces in the middle of the result.
std::string address_of(tb::Table& t) {
    return rt::TRIM(shown(t, "TIPOEND") + " " + shown(t, "ENDERECO") + " " + shown(t, "NUMERO") + " " +
                    shown(t, "COMPLEM"));
}

}  // namespace

void MOSTR_PAG(int mode) {
    const common::Global cpf{"CPF"}, name{"NOMECONTR"};
    // In mode 1, unless LRECUPERA is set, the globals take the CPF and name from the register row.
    if (mode == 1 && !common::Global{"LRECUPERA"}.value().as_bool())
        if (tb::Table* t = register_row()) {
            cpf.set(t->get("CPF"));
            name.set(t->get("NOMECONTR"));
        }
    // In mode 2 only the name is refreshed, and only when the row's CPF matches the CPF already
    // held.
    if (tb::Table* t = register_row(); t && mode == 2 && rt::TRIM(t->get("CPF").as_string()) == rt::TRIM(cpf.text()))
        name.set(t->get("NOMECONTR"));
    // The line belongs to the taxpayer box and the pages: a narrower window 3
    // (the boxes that ask two CPFs) has no room for it, and its name would
    // be painted over the box's edge and on the screen behind.
    constexpr int kNameCol = 19, kNameWidth = 53;
    const common::TextWindow* w = common::find_window(3);
    // For example, with left 0 the name needs 0 + 19 - 1 + 53 = 71 ≤ right. When window 3 is
    // missing or narrower, nothing is painted, although the globals have already been set.
    if (!w || w->left + kNameCol - 1 + kNameWidth > w->right) return;
    common::ESCRLCOL(3, 2, 3, rt::TRANSFORM(cpf.value(), "@R 999.999.999-99"));
    common::ESCRLCOL(3, 2, kNameCol, rt::PADR(rt::TRIM(name.text()), kNameWidth));
    common::ESCRLCOL(3, 4, kNameCol, rt::PADR(client_folder(), kNameWidth));
}

void MOS_DETAL() {
    tb::Table* t = register_row();
    if (!t) return;
    // MTELAVER 4 opens the frame that window 4 closes at the end.
    rt::call_routine("MTELAVER", {Value(4)});
    const int top = origin("ALJA"), left = origin("ACJA");
    const auto put = [top, left](const DetailValue& d, const std::string& text) {
        rt::at_say(top + d.row, left + d.col, rt::LEFT(text, d.width));
    };
    for (const DetailValue& d : kDetailValues) put(d, shown(*t, d.field, d.picture));
    put(kAge, age_of(*t));
    put(kAddress, address_of(*t));
    // The frame stays shown until INKEY(-1) returns, and then window 4 is closed.
    rt::INKEY(-1);
    common::FECHAJAN(kDetailWindow);
}

void MOS_PEND() {
    tb::Table* reg = register_row();
    // Nothing happens when area 31 is already in use, so the grid is never opened twice.
    if (!reg || ws().table(kFindingsArea)) return;
    const std::string cpf = rt::TRIM(reg->get("CPF").as_string());
    // The copy's name carries the terminal, so terminals sharing a client folder do not overwrite
    // each other's copy.
    const std::string copy = in_folder(client_folder(), "TMP_11" + terminal());
    const bool was_open = ws().table(kFindingsTable) != nullptr;
    if (!was_open && !ABERTURA(kFindingsTable)) {
        common::MENS(1, "Terminal com esse nro aberto em outro local");
        ws().select(kRegisterArea);
        return;
    }
    tb::Table& findings = *ws().table(kFindingsTable);
    tb::TransferOptions only_taxpayer;
    // Only undeleted findings whose trimmed CPF equals the taxpayer's are copied.
    only_taxpayer.for_cond = [&findings, &cpf] {
        return !findings.deleted() && rt::TRIM(findings.get("CPF").as_string()) == cpf;
    };
    findings.go_top();
    tb::copy_to(ws(), findings, os_name(copy + ".dbf"), only_taxpayer);
    // The findings table is closed only if this call opened it.
    if (!was_open) ws().close(kFindingsTable);
    tb::OpenOptions own;
    own.exclusive = true;
    tb::Table& shown_copy = ws().use_in(kFindingsArea, os_name(copy + ".dbf"), own);
    // The copy is indexed by rule number, so the grid lists the findings in rule order.
    shown_copy.index_on("CODERR", "CODERR");
    shown_copy.go_top();
    ws().select(kFindingsArea);
    const Value args[] = {Value(11), Value(1)};
    rt::call_function("EDITA", std::span<const Value>(args, 2));
    common::FECHAJAN(6);
    ws().close(kFindingsArea);
    std::error_code ec;
    // Both the copy and the index built on it are deleted once the grid is closed.
    for (const char* ext : {".dbf", ".cdx"}) std::filesystem::remove(tb::resolve_path(copy + ext), ec);
    ws().select(kRegisterArea);
}

void register_register_view_routines() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Args = std::span<const Value>;
        // Called without arguments, MOSTR_PAG runs in mode 1.
        rt::register_function("MOSTR_PAG", [](Args a) {
            MOSTR_PAG(a.empty() ? 1 : static_cast<int>(common::number_of(a[0])));
            return Value();
        });
        rt::register_function("MOS_DETAL", [](Args) {
            MOS_DETAL();
            return Value();
        });
        rt::register_function("MOS_PEND", [](Args) {
            MOS_PEND();
            return Value();
        });
    });
}

}  // namespace qv::tables
