#include "declaration/grids/savings_lines.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/globals.hpp"
#include "common/messages.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/table.hpp"
#include "tables/locks.hpp"
#include "tables/state.hpp"

namespace qv::declaration::grids {

namespace {

constexpr int kSavingsArea = 34;

// Every line the list's totals are carried into, in the order of the list's
// amount columns; the last three carry the
// declaration's description of the line, the others the name of their row.
struct CarriedLine {
    const char* amount;
    const char* field;
    const char* description;   // the declaration's text, or nullptr
    const char* name;          // the row's name when there is no description
};

constexpr std::array<CarriedLine, 6> kCarried = {{{"I3_08", "POUPANCA", nullptr, "Rendimentos de poupança"},
                                                  {"I4_04", "APLICACAO", nullptr, "Aplicações financeiras"},
                                                  {"PREJVEN1", "PREJU", nullptr, "Perdas na venda de bens"},
                                                  {"I3_12", "OUTNT", "I3_12D", ""},
                                                  {"I4_05", "OUTTR", "I4_05D", ""},
                                                  {"I4_09", "OUTDP", "I4_09D", ""}}};

std::string described(const CarriedLine& l) { return rt::TRIM(common::Global{l.description}.text()); }

double column_total(rt::table::Table& t, const char* field) {
    double total = 0;
    for (t.go_top(); !t.eof(); t.skip(1)) total += t.get(field).as_number();
    return total;
}

bool append_row(rt::table::Table& t, const std::string& description, const char* field, double amount) {
    if (!tables::ADD_REC()) return false;
    t.put("CPF", common::Global{"CPF"}.value());
    t.put("DESCRICAO", rt::Value(description));
    t.put(field, rt::Value(amount));
    t.commit();
    t.unlock();
    return true;
}

// The part of a line typed on the pages that no row of the list carries
// becomes a row (the whole line when no row fills its column): the list's
// totals, carried back into the lines when it closes, then give every line
// back as it was typed, and the declaration's line and its list agree.
void carry_typed_lines(rt::table::Table& t) {
    for (const CarriedLine& l : kCarried) {
        const long long rest = std::llround((common::Global{l.amount}.number() - column_total(t, l.field)) * 100);
        if (rest <= 0) continue;
        append_row(t, l.description ? described(l) : rt::utf8_to_cp850(l.name), l.field, static_cast<double>(rest) / 100);
    }
}

}  // namespace

std::vector<std::string> savings_footings() {
    std::array<double, kCarried.size()> totals{};
    if (rt::table::Table* t = tables::ws().table(kSavingsArea)) {
        const std::uint32_t at = t->recno();
        for (t->go_top(); !t->eof(); t->skip(1))
            for (std::size_t i = 0; i < kCarried.size(); ++i) totals[i] += t->get(kCarried[i].field).as_number();
        t->go_to(at);
    }
    std::vector<std::string> out = {"Totais"};
    for (const double total : totals) out.push_back(rt::TRANSFORM(rt::Value(total), "@Ez 99,999,999.99"));
    return out;
}

void prepare_savings_lines() {
    rt::table::Table* t = tables::ws().table(kSavingsArea);
    if (t == nullptr) return;
    rt::table::Workspace::Selected on(tables::ws(), kSavingsArea);
    std::array<bool, kCarried.size()> present{};
    bool mixed = false;
    for (t->go_top(); !t->eof(); t->skip(1)) {
        const std::string row = rt::TRIM(t->get("DESCRICAO").as_string());
        if (t->get("OUTNT").as_number() > 0 && t->get("OUTTR").as_number() > 0) mixed = true;
        if (row.empty()) continue;
        for (std::size_t i = 0; i < kCarried.size(); ++i)
            if (kCarried[i].description && described(kCarried[i]).find(row) != std::string::npos) present[i] = true;
    }
    if (mixed) common::MENS(1, "Use uma linha para o Tributado e outra para o Isento");
    for (std::size_t i = 0; i < kCarried.size(); ++i) {
        const CarriedLine& l = kCarried[i];
        if (!l.description || present[i] || described(l).empty()) continue;
        append_row(*t, described(l), l.field, common::Global{l.amount}.number());
    }
    carry_typed_lines(*t);
    t->go_top();
}

}  // namespace qv::declaration::grids
