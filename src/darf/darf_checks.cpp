/*
 * Checks the DARF slip dialog's date fields and its quota and month numbers against the memory
 * globals, and writes the quota due dates and the dollar rate into the settings table. VALI_DATA
 * and first_workday_check run as a field's valid clause; each date they accept recomputes the
 * charges with CALCJU(1, 1). When a quota's due date is accepted, keep_quota_due_date copies it
 * into the DAT_VENC array and calls store_due_dates. store_due_dates opens area 43 only if it was
 * closed, locks the first record, writes the VCTOn and VAL_DOLAR fields, and then restores the
 * caller's selected area and open state.
 */
#include "darf/darf_checks.hpp"

#include <string>

#include "common/messages.hpp"
#include "common/globals.hpp"
#include "darf/darf_charges.hpp"
#include "darf/darf_dates.hpp"
#include "darf/darf_form.hpp"
#include "darf/darf_state.hpp"
#include "declaration/calc/due_dates.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/core/picture.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::darf {

using rt::operator""_cp;

namespace {

// Year whose month-end dates VE_MPAG sets as the due date.
constexpr int kBaseYear = 2011;
constexpr int kSettingsArea = 43;
// Count of quota due dates held in DAT_VENC and written as the fields VCTO1 to VCTO8.
constexpr int kQuotaDates = 8;
// The dow() values that weekday_payment refuses as weekend days.
constexpr int kSunday = 1;
constexpr int kSaturday = 7;

void refuse(std::string_view text) { common::MENS(11, text); }

// Shows a message naming Sunday or Saturday and returns false for either; any other day passes
// without a message.
bool weekday_payment() {
    const int dow = date("DF_PGTO").dow();
    if (dow == kSunday) refuse("Dia lançado para pagamento é um Domingo"_cp);
    if (dow == kSaturday) refuse("Dia lançado para pagamento é um Sabado"_cp);
    return dow != kSunday && dow != kSaturday;
}

// n is the 1-based quota number. A DAT_VENC that is not an array is first replaced by eight empty
// entries, so the first change has a slot. An n outside the array, such as 0 or 9 with eight
// dates, leaves DAT_VENC and the table untouched.
void keep_quota_due_date(int n) {
    rt::Value dates = common::Global{"DAT_VENC"}.value();
    if (!dates.is_array()) dates = rt::Value::array(kQuotaDates);
    if (n < 1 || n > static_cast<int>(dates.as_array()->size())) return;
    (*dates.as_array())[std::size_t(n - 1)] = rt::Value(date("DF_VCTO"));
    set("DAT_VENC", dates);
    // Writes the whole array to the settings record at once; the result is not checked here.
    store_due_dates();
}

}  // namespace

// Returns false when the area cannot be opened, or when its first record is missing or cannot be
// locked. Only the first record is written. Entries that are not dates, and VCTOn fields the table
// lacks, are skipped.
bool store_due_dates() {
    auto& ws = tables::ws();
    const int previous = ws.selected();
    // Remembers whether the area was already open, so that only an area opened here is closed
    // again.
    const bool was_open = ws.table(kSettingsArea) != nullptr;
    if (!was_open && !tables::ABERTURA(kSettingsArea)) return false;
    rt::table::Table& t = *ws.table(kSettingsArea);
    ws.select(kSettingsArea);
    t.go_top();
    bool stored = false;
    if (!t.eof() && tables::REC_LOCK()) {
        const rt::Value dates = common::Global{"DAT_VENC"}.value();
        // Stops at the shorter of eight and the array's size. Nothing is written when DAT_VENC is
        // not an array.
        for (int k = 1; dates.is_array() && k <= kQuotaDates && k <= static_cast<int>(dates.as_array()->size()); ++k) {
            const rt::Value& d = (*dates.as_array())[std::size_t(k - 1)];
            if (d.is_date() && t.field_index("VCTO" + std::to_string(k)) >= 0) t.put("VCTO" + std::to_string(k), d);
        }
        if (t.field_index("VAL_DOLAR") >= 0) t.put("VAL_DOLAR", rt::Value(number("NVALDOLAR")));
        t.commit();
        t.unlock();
        stored = true;
    }
    if (!was_open) ws.close(kSettingsArea);
    // Gives the caller back the work area it had selected.
    ws.select(previous);
    return stored;
}

// For the due date (nField 1), PROX_DIA's day is stored in DDATAUTIL and shown at once. For the
// payment date, a payment after the due date but before that day is refused. Example: due on the
// 10th and PROX_DIA the 13th; a payment on the 11th is refused, while the 13th or later, or any
// day up to the 10th, passes.
bool VALI_DATA(int nQuota, int nField) {
    const rt::Date due = date("DF_VCTO"), paid = date("DF_PGTO");
    if (nField == 1) {
        const rt::Date first_day = declaration::PROX_DIA(due);
        set("DDATAUTIL", rt::Value(first_day));
        rt::at_say(kWorkdayRow, kValueCol, rt::DTOC(first_day));
        if (kind() == kQuota) keep_quota_due_date(nQuota);
    } else {
        const rt::Date first_day = declaration::PROX_DIA(due);
        if (paid > due && paid < first_day) {
            refuse("O dia p/ pagamento deve ser maior ou igual a " + rt::DTOC(first_day));
            return false;
        }
    }
    // Both fields then face the weekend check, and the charges are recomputed only for an accepted
    // date.
    if (!weekday_payment()) return false;
    CALCJU(1, 1);
    return true;
}

// The working-day field's when clause, so that field can be edited only for a late payment.
bool VEATRASO() {
    const rt::Date due = date("DF_VCTO"), paid = date("DF_PGTO");
    return paid.year() > due.year() || paid > due;
}

bool first_workday_check() {
    const rt::Date due = date("DF_VCTO"), day = date("DDATAUTIL");
    // An empty day is refused, as is one on or before the due date.
    if (day.empty() || day <= due) {
        refuse("O 1o dia útil deve ser maior que "_cp + rt::DTOC(due));
        return false;
    }
    CALCJU(1, 1);
    return true;
}

// Accepts months 1 to 12 and, as a side effect of validating, sets DF_VCTO to that month's last
// day in kBaseYear.
bool VE_MPAG(int nMonth) {
    if (nMonth < 1 || nMonth > 12) return false;
    set("DF_VCTO", rt::Value(ULTIMO_DIA(nMonth, kBaseYear)));
    return true;
}

// The last month must lie in 1..12 and not before the first; for example, first 3 and last 2
// fails.
bool VE_MPG2(int nFirst, int nLast) { return nLast >= 1 && nLast <= 12 && nLast >= nFirst; }

// The last quota may equal the first, which gives a single slip.
bool CONF_QUOT() { return integer("ULT_QUOTA") >= integer("QUE_QUOTA"); }

}  // namespace qv::darf
