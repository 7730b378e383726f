/*
 * Computes the declaration summary lines. Each FI function stores its line on cents and returns
 * it, so the next line reads the rounded value. The chain runs from income (08) through pension,
 * dependants and education to the deductions (19) and the taxable base (20). FI13_20 also compares
 * the complete and simplified models' taxes and advises the cheaper one. Then come incentives
 * (22), tax after them (23), the domestic employee's social security (24), tax due (26), taxes
 * paid (35) and the balance split into to-pay and refund. Every line reads global amounts, so
 * callers run the functions in this order after a line they depend on changes.
 */
#include "declaration/calc/summary_lines.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "declaration/calc/declaration_values.hpp"
#include "declaration/calc/summary_page.hpp"
#include "declaration/calc/tax_table.hpp"
#include "runtime/core/text.hpp"

namespace qv::declaration {

namespace {

double sum_of(std::initializer_list<const char*> names) {
    double total = 0.0;
    for (const char* n : names) total += amount(n);
    return total;
}

std::string two_digits(int n) { return rt::STRZERO(n, 2); }

// A line is stored on cents, and the next line is computed from what it
// stores: the balance split in quotas is the balance shown.
double assign(std::string_view line, double value) {
    set_amount(line, to_cents(value));
    return amount(line);
}

}  // namespace

bool simplified_model() { return is("USAPADRAO", 'S'); }

// Income 100,000 gives 20,000, then capped at NDESCPRAD.
double standard_discount() { return std::min(to_cents(amount("I13_08") * 0.20), amount("NDESCPRAD")); }

// Income 50,000 gives a limit of 6,000.
double pension_limit(double income) { return to_cents(income * 0.12); }

void set_model_discount() { set_amount("DESPADRAO", simplified_model() ? standard_discount() : 0.0); }

double FI13_08() {
    return assign("I13_08", sum_of({"I13_01", "I13_02", "I13_03", "I13_04", "I13_05", "I13_06", "I13_07", "I13_49",
                                    "I13_50"}));
}

// The limit is also kept in NLIMPREV. The line is the contribution typed in I13_11T, cut down to
// that limit.
double FI13_11() {
    const double limit = pension_limit(amount("I13_08"));
    set_amount("NLIMPREV", limit);
    return assign("I13_11", std::min(amount("I13_11T"), limit));
}

// Number of dependants times the yearly amount per dependant.
double FI13_12() { return assign("I13_12", amount("N_DEPEN") * amount("NVALDEPANO")); }

// Education expenses are capped per person. Slot 0 is the holder, followed by one slot per
// dependant and one per alimony recipient, with at least one slot. NRODP runs first, when present,
// before those counts are read. Payments with code 1 or 2 add to the slot of person I6_6, and each
// slot stops at NVALESCOL. With a cap of 3,000, payments of 2,000 and 1,500 for one person count
// 3,000. Payments naming a person outside the slots are ignored.
double FI13_13() {
    call_if_present("NRODP");
    const int persons = std::max(1, 1 + static_cast<int>(amount("N_DEPEN")) + static_cast<int>(amount("DESPALIM")));
    const double cap = amount("NVALESCOL");
    std::vector<double> slot(static_cast<std::size_t>(persons), 0.0);
    for_each_row(kPaymentsArea, [&](rt::table::Table& t) {
        const int code = static_cast<int>(field_number(t, "I6_3"));
        if (code != 1 && code != 2) return;
        const int person = static_cast<int>(field_number(t, "I6_6"));
        if (person < 0 || person >= persons) return;
        double& s = slot[static_cast<std::size_t>(person)];
        s = std::min(s + field_number(t, "I6_4"), cap);
    });
    double total = 0.0;
    for (double s : slot) total += s;
    return assign("I13_13", total);
}

double FI13_19() {
    const double total = assign("I13_19", sum_of({"I13_09", "I13_10", "I13_11", "I13_12", "I13_13", "I13_14",
                                                  "I13_15", "I13_16", "I13_17", "I13_18"}));
    // Income left after deductions, never below zero; 40,000 income with 45,000 deductions gives
    // 0.
    set_amount("LIMMAX", std::max(amount("I13_08") - total, 0.0));
    return total;
}

// Works out both models' taxes with the current I13_22 and I13_24. Any USAPADRAO other than 'N'
// takes the simplified branch. The complete model advises the simplified one only outside final or
// exit declarations and when the rural condition holds. The simplified model advises the complete
// one only for positive income and nShow 2, and it deducts nothing when income is zero or less.
bool FI13_20(int nShow) {
    const double discount = standard_discount();
    set_amount("DESPADRAO", discount);
    FI13_19();
    const double income = amount("I13_08");
    const double complete = CALC_IMPOS(kAnnualTable, income - amount("I13_19"), "nCompl", 12) - amount("I13_22") -
                            amount("I13_24");
    const double simple = CALC_IMPOS(kAnnualTable, income - discount, "nSimpl", 12);
    set_amount("NCOMPL", complete);
    set_amount("NSIMPL", simple);
    double deduction = 0.0;
    if (is("USAPADRAO", 'N')) {
        deduction = amount("I13_19");
        const bool special = is("DECFINAL", 'S') || is("DECSAIDA", 'S');
        const bool rural_ok = !is("TEMRURAL", 'S') || (amount("I4R_04") == 0.0 && amount("I4R_07") > 0.0);
        if (simple < complete && !special && rural_ok) advise_simplified_model();
    } else {
        deduction = discount;
        if (simple > complete) {
            if (income > 0.0 && nShow == 2) advise_complete_model();
            if (income <= 0.0) deduction = 0.0;
        }
    }
    set_amount("DESCON", deduction);
    // The base is never negative.
    assign("I13_20", std::max(income - deduction, 0.0));
    return true;
}

double Incentives::total(double tax) const { return std::min(general + culture, tax); }

// Tax 10,000 gives an overall limit of 600. With I13_22T 500, general is 500 and the culture
// sub-limit is min(300, 100) = 100, so culture is min(I13_22C, 100).
Incentives incentives_allowed(double tax) {
    const double overall = to_cents(tax * 0.06);
    const double general = std::min(amount("I13_22T"), overall);
    const double sub_limit = std::min(to_cents(tax * 0.03), overall - general);
    return {general, std::min(amount("I13_22C"), sub_limit)};
}

double total_tax_due(double tax) {
    const double after_incentives = simplified_model() ? tax : tax - incentives_allowed(tax).total(tax);
    double due = after_incentives + amount("I13_25");
    if (is("USAPADRAO", 'N')) {
        const double domestic = std::min({amount("I13_24T"), after_incentives, amount("NMAXINSS")});
        due = std::max(due - domestic, 0.0);
    }
    return due;
}

// Spreads the disallowed part of each incentive over its payment rows, in table order. Each
// code-39 or code-40-to-44 row gets in I6_5 the smaller of its payment and the excess still left.
// With an allowed culture of 100 and I13_22C of 400, the excess is 300, and rows paying 200 and
// 250 get 200 and 100. Rows without I6_5 are skipped. A row is written only when it differs by
// half a cent or more, and the table is left at its top.
double FI13_22() {
    const double tax = amount("I13_21");
    const Incentives allowed = incentives_allowed(tax);
    double excess_39 = amount("I13_22C") - allowed.culture;
    double excess_general = amount("I13_22T") - allowed.general;
    for_each_row(kPaymentsArea, [&](rt::table::Table& t) {
        const int code = static_cast<int>(field_number(t, "I6_3"));
        double* excess = code == 39 ? &excess_39 : (code >= 40 && code <= 44 ? &excess_general : nullptr);
        if (!excess || t.field_index("I6_5") < 0) return;
        const double paid = field_number(t, "I6_4");
        const double part = *excess > paid ? paid : *excess;
        if (std::abs(field_number(t, "I6_5") - part) >= 0.005) t.put("I6_5", rt::Value(no_negative_zero(part)));
        *excess -= part;
    });
    if (auto* t = work_table(kPaymentsArea)) t->go_top();
    return assign("I13_22", allowed.total(tax));
}

double FI13_23() {
    const double tax = amount("I13_21");
    return assign("I13_23", simplified_model() ? tax : tax - amount("I13_22"));
}

double FI13_24() {
    return assign("I13_24", std::min({amount("I13_24T"), amount("I13_23"), amount("NMAXINSS")}));
}

double FI13_26() {
    double due = amount("I13_23") + amount("I13_25");
    if (is("USAPADRAO", 'N')) due = std::max(due - amount("I13_24"), 0.0);
    return assign("I13_26", due);
}

double FI13_35(int /*nShow*/) {
    double paid = sum_of({"I13_27", "I13_28", "I13_29", "I13_30", "I13_31", "I13_33", "I13_34"});
    if (!simplified_model()) paid += amount("I13_32");
    return assign("I13_35", paid);
}

// The balance is due minus paid. 1,200 − 1,500 gives IMPPGRE −300, I13_36 0 and I13_38 300.
double FI13_3526(int /*nShow*/) {
    const double balance = to_cents(amount("I13_26") - amount("I13_35"));
    set_amount("IMPPGRE", balance);
    set_amount("I13_36", balance > 0.0 ? balance : 0.0);
    set_amount("I13_38", balance < 0.0 ? -balance : 0.0);
    return amount("IMPPGRE");
}

double FI13_46() { return amount("I13_46"); }

double FINFO_CONJ() { return assign("INFO_CONJ", amount("I9_2")); }

// Adds I3_01 to I3_16 into I13_44 and I4_01 to I4_09 into I13_45; nShow 1 also paints them.
bool SOMA_TRIBENAO(int nShow) {
    double exempt = 0.0, exclusive = 0.0;
    for (int k = 1; k <= 16; ++k) exempt += amount("I3_" + two_digits(k));
    for (int k = 1; k <= 9; ++k) exclusive += amount("I4_" + two_digits(k));
    set_amount("I13_44", exempt);
    set_amount("I13_45", exclusive);
    if (nShow == 1) show_exempt_totals();
    return true;
}

}  // namespace qv::declaration
