/*
 * Works out one capital gain's figures in two passes. FCALGAN fills per-parcel data: reduction
 * percentage, factors and cost share for real estate, or running quantity and average cost for
 * share movements. compute_gain then runs the chain for the gain's kind: cost, result I,
 * reductions, reinvestment, taxable gain, tax and the sum of instalment tax due. SOMADIFE derives
 * the deferral figures from those results, deleted parcels are skipped throughout, and amounts
 * pass through DESPREZA at each step.
 */
#include "gains/gain_chain.hpp"

#include <algorithm>

#include "common/amounts.hpp"
#include "gains/gain_factors.hpp"
#include "runtime/core/text.hpp"

namespace qv::gains {

namespace {

// Cuts through common::DESPREZA with the argument sets used across this file. cut2 serves money
// amounts, cut6 cost percentages, and round8 ratios such as the exchange share and PER_TRI.
double cut2(double v) { return common::DESPREZA(v, 20); }
double cut6(double v) { return common::DESPREZA(v, 20, 6); }
double round8(double v) { return common::DESPREZA(v, 20, 6, 1); }
// A zero divisor gives 0 instead of infinity or NaN, for example the average cost before any share
// was bought.
double ratio(double a, double b) { return b == 0 ? 0 : a / b; }

// The 20% rate applies only to a participation of type 3; every other gain uses 15%.
double tax_rate(const Gain& g) {
    return g.kind == Participations && g.participation == 3 ? 0.20 : 0.15;
}

// A zero or negative taxable amount pays no tax.
double tax_on(const Gain& g, double taxable) { return taxable > 0 ? cut2(taxable * tax_rate(g)) : 0; }

bool live(const Parcel& p) { return !p.deleted; }

double live_total(const std::vector<Parcel>& parcels) {
    double total = 0;
    for (const auto& p : parcels)
        if (live(p)) total += p.value;
    return total;
}

// Each live parcel takes its reduction percentage and factors at its own date when bought in
// parcels, otherwise at the acquisition date. per_cust is its share of the live total, so 30000 of
// 120000 gives 25. A factor set marked invalid flags the notes, and without parcels the gain takes
// the first parcel's factors.
void real_estate_parcels(Gain& g, std::vector<Parcel>& parcels, ParcelNotes& notes) {
    const double total = live_total(parcels);
    for (auto& p : parcels) {
        if (!live(p)) continue;
        const rt::Date date = g.in_parcels ? p.date : g.acquired;
        p.per_red = FPER_RED(g, date, notes);
        const ReductionFactors f = reduction_factors(date, g.sold);
        if (f.invalid) notes.dated_after_sale = true;
        p.fr1 = f.fr1;
        p.fr2 = f.fr2;
        p.per_cust = cut6(ratio(p.value, total) * 100);
    }
    if (!g.in_parcels && !parcels.empty()) {
        g.fr1 = parcels.front().fr1;
        g.fr2 = parcels.front().fr2;
    }
}

// Every live non-sale adds its quantity and cost and resets the average, while a sale leaves them
// as they stood. For example, buys of 100 for 1000 and 100 for 1500 record an average of 12.5 on
// the second buy and on any later sale.
void share_movements(std::vector<Parcel>& parcels) {
    double quantity = 0, cost = 0, average = 0;
    for (auto& p : parcels) {
        if (!live(p)) continue;
        if (p.operation != Sale) {
            quantity += p.quantity;
            cost += p.value;
            average = ratio(cost, quantity);
        }
        p.running_quantity = quantity;
        p.running_cost = cost;
        p.average_cost = average;
    }
}

// Cost of the shares sold at the average cost of every other movement.
double cost_of_shares_sold(const Gain& g, std::vector<Parcel>& parcels) {
    double bought = 0, bought_quantity = 0, sold_quantity = 0;
    for (auto& p : parcels) {
        if (!live(p)) continue;
        if (p.operation == Sale) {
            sold_quantity += p.quantity;
            // Sale rows are redated to the gain's sale date when it is set, writing into the
            // parcels themselves.
            if (!g.sold.empty()) p.date = g.sold;
        } else {
            bought += p.value;
            bought_quantity += p.quantity;
        }
    }
    // For example, 200 shares bought for 2500 and 50 sold give 12.5 × 50 = 625.
    return cut2(ratio(bought, bought_quantity) * sold_quantity);
}

// Zeroes every reduction and factor, on the gain and on each parcel, before a chain refills the
// ones that apply. This way an exempt or earlier-year gain keeps none from a previous run.
void clear_reductions(Gain& g, std::vector<Parcel>& parcels) {
    g.reduction = g.fator1 = g.fator2 = g.reinvestment = 0;
    for (auto& p : parcels) p.reduction = p.fr1_value = p.fr2_value = 0;
}

// An exempt gain pays nothing and the whole positive result is exempt.
void exempt_result(Gain& g) {
    g.taxable = 0;
    g.tax_cash = 0;
    g.exempt_part = std::max(0.0, g.sale - g.cost);
}

// Instalments received in an earlier year's sale: the taxable share of what
// came in this year is taxed, the reinvested part is exempt.
void earlier_sale(Gain& g) {
    // For example, 10000 received with PER_TRI 40 gives a cost of 6000 and a taxable 4000. With
    // 50% reinvested (real estate only), 2000 is exempt and the tax is 15% of 2000 = 300.
    g.sale = g.received;
    g.cost = cut2((1 - g.per_tri / 100) * g.received);
    g.result_i = g.taxable = g.sale - g.cost;
    g.reinvestment = g.kind == RealEstate ? cut2(g.taxable * g.reinvested_percent / 100) : 0;
    g.tax_cash = tax_on(g, g.taxable - g.reinvestment);
    g.exempt_part = g.reinvestment;
}

void real_estate_chain(Gain& g, std::vector<Parcel>& parcels) {
    const double total = live_total(parcels);
    // Cost is the live parcels' total when bought in parcels, else the typed cost. result_one
    // reads this cost, so it must be set first.
    g.cost = g.in_parcels ? total : g.typed_cost;
    g.result_i = result_one(g);
    clear_reductions(g, parcels);
    if (g.exempt) {
        exempt_result(g);
        return;
    }
    for (auto& p : parcels) {
        if (!live(p)) continue;
        // Applies the percentage reduction to the parcel's share of result I. For example,
        // per_cust 50, result 20000 and per_red 30 give 3000.
        if (p.per_red > 0) p.reduction = cut2((p.per_cust / 100) * g.result_i * (p.per_red / 100.0));
        // gross is the parcel's proportional part of result I, and factors apply only to a
        // non-negative part. FR2 acts on what FR1 left, then both shrink by the share not already
        // reduced. For example, gross 10000, fr1 0.2, fr2 0.1 and per_red 30 give 2000 and 800,
        // then 1400 and 560.
        p.gross = ratio(p.value, total) * g.result_i;
        if (p.gross >= 0) {
            const double keep = (100 - p.per_red) / 100.0;
            p.fr1_value = cut2(p.gross * p.fr1);
            p.fr2_value = cut2((p.gross - p.fr1_value) * p.fr2);
            p.fr1_value = cut2(p.fr1_value * keep);
            p.fr2_value = cut2(p.fr2_value * keep);
        }
        g.reduction += p.reduction;
        g.fator1 += p.fr1_value;
        g.fator2 += p.fr2_value;
    }
    const double result3 = g.result_i - g.reduction - g.fator1;
    // Without parcels, FATOR2 is recomputed from the result after reduction and FATOR1, using the
    // gain's own FR2. This replaces the parcel sum.
    if (!g.in_parcels) g.fator2 = cut2(result3 * g.fr2);
    const double result4 = result3 - g.fator2;
    if (g.reinvested_percent > 0) g.reinvestment = cut2(result4 * g.reinvested_percent / 100);
    g.taxable = g.result_i > 0 ? result4 - g.reinvestment : 0;
    g.exempt_part = std::max(0.0, g.reduction + g.fator1 + g.fator2 + g.reinvestment);
    g.tax_cash = tax_on(g, g.taxable);
    // A single acquisition whose reduction percentage is 100 makes the whole gain exempt,
    // overriding the figures just set.
    const bool before_1970 = !g.in_parcels && !parcels.empty() && parcels.front().per_red == 100;
    if (before_1970) exempt_result(g);
}

// Covers movables, participations and variable income, which get no reductions and are taxed on a
// positive result only. Participations take the cost of the shares sold; the others take the
// parcel total or the typed cost.
void other_chain(Gain& g, std::vector<Parcel>& parcels) {
    if (g.kind == Participations) {
        g.cost = cost_of_shares_sold(g, parcels);
    } else {
        g.cost = g.in_parcels ? live_total(parcels) : g.typed_cost;
    }
    g.result_i = g.sale - g.cost;
    clear_reductions(g, parcels);
    if (g.exempt) {
        exempt_result(g);
        return;
    }
    g.taxable = std::max(0.0, g.result_i);
    g.exempt_part = 0;
    g.tax_cash = tax_on(g, g.taxable);
}

}  // namespace

bool is_exchange_with_payment(const std::string& nature) {
    return rt::UPPER(rt::ALLTRIM(nature)) == "PERMUTA COM TORNA";
}

double result_one(const Gain& g) {
    if (g.kind == RealEstate && is_exchange_with_payment(g.nature)) {
        const double share = round8(ratio(g.sale, g.cost + g.sale));
        return g.sale - cut2(g.cost * share);
    }
    return g.sale - g.cost;
}

int FPER_RED(const Gain& g, rt::Date parcel_date, ParcelNotes& notes) {
    // A parcel dated before the acquisition is reported only when bought in parcels and both dates
    // are set, and it gets 0. Otherwise the percentage comes from the parcel's year.
    if (g.in_parcels && !parcel_date.empty() && !g.acquired.empty() && parcel_date < g.acquired) {
        notes.dated_before_acquisition = true;
        return 0;
    }
    if (g.earlier_sale || parcel_date.empty()) return 0;
    return reduction_percent(parcel_date.year());
}

ParcelNotes FCALGAN(Gain& g, std::vector<Parcel>& parcels) {
    ParcelNotes notes;
    // Without parcels, and for any kind but participations, a first parcel is created or
    // overwritten with the typed cost and acquisition date, so the real-estate step always finds
    // one. Movables and variable income get no further per-parcel work.
    if (!g.in_parcels && g.kind != Participations) {
        if (parcels.empty()) parcels.emplace_back();
        parcels.front().value = g.typed_cost;
        parcels.front().date = g.acquired;
    }
    if (g.kind == RealEstate) {
        real_estate_parcels(g, parcels, notes);
    } else if (g.kind == Participations) {
        share_movements(parcels);
    }
    return notes;
}

void compute_gain(Gain& g, std::vector<Parcel>& parcels) {
    if (g.earlier_sale) {
        clear_reductions(g, parcels);
        earlier_sale(g);
    } else if (g.kind == RealEstate) {
        real_estate_chain(g, parcels);
    } else {
        other_chain(g, parcels);
    }
    // The instalment tax is the sum of the twelve tax_due values. PER_TRI is recomputed only for
    // this year's sales, since an earlier-year sale takes it as input; taxable 4000 on a sale of
    // 10000 gives 40.
    if (g.instalments) {
        g.tax_instalments = 0;
        for (const double t : g.tax_due) g.tax_instalments += t;
        if (!g.earlier_sale) g.per_tri = round8(ratio(g.taxable, g.sale) * 100);
    }
}

Deferral SOMADIFE(Gain& g) {
    Deferral d;
    // Only participations subtract the tax withheld from the tax shown.
    d.cash_tax_shown = g.tax_cash - (g.kind == Participations ? g.withheld : 0);
    // For an earlier-year sale, the earlier and deferred tax are 15% of PER_TRI's share of those
    // values. Otherwise the whole sale counts as this year's and nothing is deferred; on a cash
    // sale tax_deferred is the cash tax less itself, so 0.
    if (g.earlier_sale) {
        g.earlier_tax = cut2(g.earlier_value * g.per_tri / 100 * 0.15);
        g.deferred_tax = cut2(g.deferred_value * g.per_tri / 100 * 0.15);
        d.to_receive = g.deferred_value - g.received;
        d.tax_deferred = g.deferred_tax - g.tax_instalments;
        return d;
    }
    g.earlier_value = g.sale;
    g.earlier_tax = g.tax_cash;
    g.deferred_value = g.deferred_tax = 0;
    d.to_receive = g.sale - g.received;
    d.tax_deferred = g.earlier_tax - (g.instalments ? g.tax_instalments : g.tax_cash);
    return d;
}

}  // namespace qv::gains
