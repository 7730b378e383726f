/*
 * Prints the capital-gains statement for stored gain rows. IMPGANHO either prints every gain or
 * asks on screen for one number, seeks it and calls IMPRGAN. IMPRGAN copies the current gain row
 * into globals and prints a header, the asset data, the questions and the buyer. It then prints a
 * computation section chosen by TIPO_BEM (1 real estate, 2 movable goods, otherwise a
 * participation), followed by instalment or cash tax and, when needed, a consolidation. All
 * helpers read the globals that record_to_globals fills, and TESTA_QUEBRA checks the room left on
 * the page, reprinting the title and a table heading after each break.
 */
#include "printing/gains_statement.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/amounts.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "gains/gain_chain.hpp"
#include "gains/gain_factors.hpp"
#include "printing/page_layout.hpp"
#include "printing/print_target.hpp"
#include "printing/report_support.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/ui/get.hpp"
#include "runtime/ui/read.hpp"

namespace qv::printing {

using common::Global;
using common::DESPREZA;
using rt::operator""_cp;

namespace {

// Work area of the gain rows, visited by print_all_gains and read by IMPRGAN.
constexpr int kGains = 27;
// Work area of the cost-part and share-movement rows, tied to a gain by BEM_NRO.
constexpr int kParts = 28;
// Last usable line; TESTA_QUEBRA breaks the page when QLIN() plus the lines asked for goes past
// it.
constexpr int kPageEnd = 60;
constexpr int kValueCol = 60;
constexpr std::string_view kCoefficient = "@Z 9.999999";
constexpr std::string_view kPercentSix = "@Z 999.999999";
constexpr std::string_view kQuantity = "@Ez 9,999,999";
constexpr std::string_view kUnitCost = "@Ez 9,999,999.9999";

// Picks the heading CABEC_GAN prints; NoTable prints none, so TESTA_QUEBRA with it only breaks the
// page and reprints the title.
enum Table { NoTable = 0, PartsTable = 1, GainsTable = 2, SharesTable = 3, InstalmentsTable = 4 };

double g(std::string_view name) { return number(name); }
rt::Date date_of(std::string_view name) {
    // Gives an empty Date when the global holds no date, so callers can test empty() as
    // real_estate_gain does.
    const rt::Value v = Global{name}.value();
    return v.is_date() ? v.as_date() : rt::Date{};
}
// Only a value equal to "S" counts as yes; an empty or any other value is no.
bool yes_field(std::string_view name) { return text(name) == "S"; }
std::string sim_nao(bool b) { return b ? "Sim" : "Nao"; }

void value_row(std::string_view label, double value) {
    put(2, label);
    line(kValueCol, shown(value));
}

// A cost part of a real-estate gain.
struct CostPart {
    rt::Date date;
    double cost = 0, reduction = 0, fr1 = 0, fr2 = 0;
    int percent = 0;
};

// A sale of shares or quotas.
struct ShareSale {
    double quantity = 0, average = 0;
};

// Visits every stored kParts row in storage order and calls fn only where BEM_NRO, truncated to
// int, equals number.
template <class Fn>
void rows_of_gain(int number, Fn fn) {
    for_stored_rows(kParts, [&](rt::table::Table& t) {
        if (static_cast<int>(field_number(t, "BEM_NRO")) == number) fn(t);
    });
}

std::vector<CostPart> cost_parts(int number) {
    std::vector<CostPart> parts;
    rows_of_gain(number, [&](rt::table::Table& t) {
        // PER_RED is truncated to an int percent; the two reduction factors stay as stored
        // fractions.
        parts.push_back({t.get("DATA_CUST").as_date(), field_number(t, "VALOR_CUST"), field_number(t, "VALOR_REDU"),
                         field_number(t, "PER_RED1"), field_number(t, "PER_RED2"),
                         static_cast<int>(field_number(t, "PER_RED"))});
    });
    return parts;
}

std::vector<ShareSale> share_sales(int number) {
    std::vector<ShareSale> sales;
    rows_of_gain(number, [&](rt::table::Table& t) {
        // A sale's quantity is kept as typed, positive; a movement kept
        // as negative (an earlier version's) is the same quantity sold.
        if (static_cast<int>(field_number(t, "TIPO_OPER")) == 3)
            sales.push_back({std::abs(field_number(t, "MOV_ACAO")), field_number(t, "CM_PONDER")});
    });
    return sales;
}

int kind() { return Global{"TIPO_BEM"}.integer(1); }

// The company of a participation is named in the gain's own description,
// as its form and list show it; a row an earlier edition kept may name it
// apart.
std::string company_name() {
    // NOME_SOCIE is used only when ESPC_BEM is empty; either name is cut to 57 characters.
    const std::string named = text("ESPC_BEM");
    return rt::LEFT(named.empty() ? text("NOME_SOCIE") : named, 57);
}

void asset_data() {
    const std::string spec = text("ESPC_BEM");
    // A participation prints its own block and returns, so the specification and address lines
    // below are for kinds 1 and 2 only.
    if (kind() == 3) {
        line(0, "DADOS DA PARTICIPACAO");
        line(2, "Nome da Sociedade: " + company_name());
        line(2, "CNPJ: " + rt::TRANSFORM(rt::Value(text("CGC_SOCIE")), "@R 99.999.999/9999-99"));
        line(2, "Cidade: " + text("CID_SOCIE") + "  UF: " + text("EST_SOCIE"));
        const int part = Global{"TIPOPART"}.integer(1);
        // TIPOPART 2 prints Quotas, 3 the real-estate fund, and any other value Acoes.
        line(2, std::string("Tipo: ") + (part == 2 ? "Quotas" : part == 3 ? "Fundo I.Imobiliario" : "Acoes"));
        value_row("Valor da alienacao", g("VAL_ALI"));
        value_row("Custo de aquisicao", g("CUS_ATUAL"));
        return;
    }
    if (kind() == 1) {
        line(0, "DADOS DO IMOVEL");
        line(2, "Especificacao e endereco");
    } else {
        line(0, "DADOS DO MOVEL");
        line(2, "Especificacao");
    }
    line(2, rt::LEFT(spec, 76));
    // A long specification goes onto a second line: with 100 characters, the first line holds
    // characters 1–76 and the second holds 77–100. Anything past 152 characters is not printed.
    if (spec.size() > 76) line(2, rt::SUBSTR(spec, 77, 76));
    if (kind() == 1) {
        line(2, rt::ALLTRIM(text("RUAIMO") + " " + text("ENDEIMO") + " " + text("NUMIMO") + " " + text("COMPIMO") + " " +
                            text("BAIRIMO") + " " + text("MUNICIMO") + " " + text("UFIMO")));
        line(2, "CEP: " + rt::TRANSFORM(rt::Value(text("CEPIMO")), "@R 99999-999"));
    }
    line(2, "Natureza da Operacao   Data de aquisicao  Data de alienacao  Valor da alienacao");
    put(2, rt::LEFT(text("NATUOPER"), 20));
    put(25, rt::DTOC(date_of("DATA_ADQ")));
    put(44, rt::DTOC(date_of("DATA_ALI")));
    line(58, shown(g("VAL_ALI")));
}

void questions() {
    line(0, "PERGUNTAS");
    const auto ask = [](std::string_view q, bool answer) {
        put(2, q);
        line(76, sim_nao(answer));
    };
    ask("A alienacao foi a prazo/prestacao", yes_field("VEN_PRAZO"));
    // Kinds other than 1 get only the instalment question.
    if (kind() != 1) return;
    ask("Houve edificacao, ampliacao, reforma ou adquirido em datas diferentes", yes_field("PARCOMPRA"));
    // The conditions of the small-value exemption, met when it was claimed.
    if (yes_field("PEQ_VALOR")) {
        // Which exemption conditions are listed depends on the sale value against 35000; each is
        // answered Nao, since the exemption was claimed.
        if (g("VAL_ALI") <= 35000.0) {
            ask("Houve alienacao de bens da mesma natureza no mes acima de R$35.000,00", false);
        } else {
            ask("Possui outro imovel", false);
            ask("Houve outra alienacao de imovel nos ultimos cinco anos", false);
        }
    }
    ask("Foi adquirido outro imovel no prazo de 180 dias conforme lei 11.196", g("PERART31") > 0);
}

void buyer() {
    line(0, "IDENTIFICACAO DO ADQUIRENTE");
    line(2, "Cpf/Cnpj do adquirente  Nome do adquirente");
    put(2, text("CPFADQ"));
    line(26, text("NOME_ADQ"));
}

// The cost parts with their coefficients; the summed cost.
double print_cost_parts(const std::vector<CostPart>& parts) {
    double total = 0;
    for (const auto& p : parts) total += p.cost;
    // Prints the parts heading, breaking first if fewer than 3 lines remain.
    TESTA_QUEBRA(PartsTable, kind(), true, 3);
    for (const auto& p : parts) {
        if (QLIN() > 57) TESTA_QUEBRA(PartsTable, kind(), true, kPageEnd);
        put(2, rt::STRZERO(p.date.year(), 4) + "/" + rt::STRZERO(p.date.month(), 2));
        put(14, shown(p.cost));
        line(36, shown(total > 0 ? p.cost / total : 0.0, kCoefficient));
    }
    put(2, "Total........");
    line(14, shown(total));
    return total;
}

// The sale and cost the gain's figures start from. A sale made in an
// earlier year counts what was received in 2011, whose cost is the part not
// taxed (PER_TRI is the taxable percent of each amount received).
struct SaleAndCost {
    double sale = 0, cost = 0;
};

// Without VENDAANT the caller's cost is kept. Otherwise that cost is ignored: with 100000 received
// and PER_TRI 40, the cost is DESPREZA of 60000. VAL_ALI stands in for the amount received when
// VAL_RECOL is not positive.
SaleAndCost sale_and_cost(double cost) {
    if (!yes_field("VENDAANT")) return {g("VAL_ALI"), cost};
    const double received = g("VAL_RECOL") > 0 ? g("VAL_RECOL") : g("VAL_ALI");
    return {received, DESPREZA((1 - g("PER_TRI") / 100) * received)};
}

void cost_block(double sale, double cost, double result1) {
    line(0, "CUSTO DE AQUISICAO");
    value_row("Valor da alienacao", sale);
    value_row("Custo de aquisicao", cost);
    value_row("Ganho de capital - Resultado 1", result1);
}

// The reductions of each part; their sum.
double print_part_gains(const std::vector<CostPart>& parts, double total, double result1) {
    double reductions = 0;
    // Asks for room for the heading plus one line per part, so the table is not split when it fits
    // on a fresh page.
    TESTA_QUEBRA(GainsTable, kind(), true, 3 + static_cast<int>(parts.size()));
    for (const auto& p : parts) {
        const double coefficient = total > 0 ? p.cost / total : 0.0;
        put(2, shown(coefficient, kCoefficient));
        put(14, shown(DESPREZA(result1 * coefficient)));
        put(34, shown(p.percent, "@Z 999"));
        put(40, shown(p.reduction));
        // FR1 and FR2 are stored as fractions and shown as percents.
        put(60, shown(p.fr1 * 100, kPercentSix));
        line(74, shown(p.fr2 * 100, kPercentSix));
        reductions += p.reduction;
    }
    return reductions;
}

void factor_row(std::string_view label, double value, double percent) {
    put(2, label);
    put(40, shown(percent, kPercentSix) + "%");
    line(kValueCol, shown(value));
}

// Gathers the globals into a RealEstateInput; whether the operation is an exchange with payment is
// judged from the NATUOPER text.
RealEstateFigures figures_of_row(const SaleAndCost& sold, double reduction) {
    RealEstateInput in;
    in.sale = sold.sale;
    in.cost = sold.cost;
    in.reduction = reduction;
    in.fr1_value = g("FATOR1");
    in.fr2_value = g("FATOR2");
    in.reinvested_percent = g("PERART31");
    in.stored_exempt = g("VAL_NAOTRI");
    in.exchange = gains::is_exchange_with_payment(text("NATUOPER"));
    in.small_value = yes_field("PEQ_VALOR");
    return real_estate_figures(in);
}

// Results 1 to 5 of a real-estate gain.
void real_estate_gain(const RealEstateFigures& f, double reduction, bool in_parts) {
    // Needs 12 lines for the whole block, or it starts on a new page.
    TESTA_QUEBRA(NoTable, kind(), false, 12);
    line(0, "APURACAO DO GANHO DE CAPITAL");
    value_row("Ganho de capital - Resultado 1", f.result1);
    put(2, "Fator de Reducao lei 7.713");
    // The single reduction percent is shown only for a purchase not split into parts and with an
    // acquisition date; split purchases show a percent per part in the gains table.
    if (const rt::Date bought = date_of("DATA_ADQ"); !in_parts && !bought.empty())
        put(40, shown(gains::reduction_percent(bought.year()), "@Z 999") + "%");
    line(kValueCol, shown(reduction));
    value_row("Ganho de capital - Resultado 2", f.result2);
    factor_row("Fator de Reducao 1   (FR1)", g("FATOR1"), f.fr1_percent);
    value_row("Ganho de capital - Resultado 3", f.result3);
    factor_row("Fator de Reducao 2   (FR2)", g("FATOR2"), f.fr2_percent);
    value_row("Ganho de capital - Resultado 4", f.result4);
    put(2, "Valor Aplicado na aquisicao imovel residencial");
    line(kValueCol - 12, shown(g("PERART31"), kPercent) + "%");
    // Result 5 prints the stored VAL_TRIBU, not a value from f.
    value_row("Ganho de Capital resultado 5", g("VAL_TRIBU"));
}

void shares_table() {
    // Lists the sale movements of the current gain, each priced as quantity times weighted
    // average.
    const auto sales = share_sales(Global{"BEM_NRO"}.integer());
    TESTA_QUEBRA(SharesTable, kind(), true, 4 + static_cast<int>(sales.size()));
    double quantity = 0, average = 0;
    for (const auto& s : sales) {
        put(2, shown(s.quantity, kQuantity));
        put(16, shown(s.average, kUnitCost));
        line(36, shown(DESPREZA(s.quantity * s.average)));
        quantity += s.quantity;
        // Keeps the last row's average for the total line; it is not a mean of the rows.
        average = s.average;
    }
    // A total line appears only for two or more sales, and its cost is the stored CUS_ATUAL rather
    // than the sum of the rows.
    if (sales.size() > 1) {
        line(0, Global{"LIN_DIV1"}.text());
        put(2, shown(quantity, kQuantity));
        put(16, shown(average, kUnitCost));
        line(36, shown(g("CUS_ATUAL")));
    }
    value_row("Valor da alienacao", g("VAL_ALI"));
    value_row("Ganho de capital - Resultado 1", g("VAL_TRIBU"));
}

bool shares() { return kind() == 3 && Global{"TIPOPART"}.integer(1) == 1; }

void cash_tax(double tax, double exempt) {
    TESTA_QUEBRA(NoTable, kind(), false, 8);
    line(0, "CALCULO DO IMPOSTO");
    value_row(kind() == 1 ? "Ganho de Capital resultado 5" : "Ganho de Capital resultado 1", g("VAL_TRIBU"));
    put(2, "Imposto devido ");
    // A tax of exactly zero prints an explanation in place of the rate. The rate label is text
    // only, since the tax arrives already computed.
    if (tax == 0) put(20, "(Zero devido aos dados digitados)");
    else put(20, Global{"TIPOPART"}.integer() == 3 && kind() == 3 ? "20%" : "15%");
    line(kValueCol, shown(tax));
    // Only shares deduct the withheld tax, and the difference printed is not clamped at zero.
    if (shares()) {
        value_row("Imposto Renda retido (lei 11.033)", g("VAL_PARTE"));
        value_row("Imposto devido apos compensacao", tax - g("VAL_PARTE"));
    }
    value_row("Imposto pago", g("IMPPAGO"));
    value_row("Rendimento isento e nao-tributavel", exempt);
}

void instalments() {
    std::vector<int> months;
    // Collects the months with a positive receipt first, so the page check can reserve 4 lines
    // plus one per month: receipts in months 03 and 07 reserve 6 lines.
    for (int m = 1; m <= 12; ++m)
        if (g("REC_MES" + rt::STRZERO(m, 2)) > 0) months.push_back(m);
    TESTA_QUEBRA(InstalmentsTable, kind(), true, 4 + static_cast<int>(months.size()));
    for (const int m : months) {
        const std::string mm = rt::STRZERO(m, 2);
        put(2, mm);
        put(6, shown(g("REC_MES" + mm)));
        put(26, shown(g("PER_TRI"), kPercentSix));
        put(40, shown(g("VAL_TRI" + mm)));
        put(60, shown(g("IMP_DEV" + mm)));
        line(80, shown(g("IMP_PAG" + mm)));
    }
}

void consolidation(double total_tax) {
    const bool earlier = yes_field("VENDAANT");
    // An instalment sale takes the stored VAL_IMPOSP as the year's tax. Otherwise the year's tax
    // is the total tax less the withheld tax for shares.
    const double year_tax = yes_field("VEN_PRAZO") ? g("VAL_IMPOSP") : total_tax - (shares() ? g("VAL_PARTE") : 0.0);
    TESTA_QUEBRA(NoTable, kind(), false, 6);
    line(0, "CONSOLIDACAO");
    line(40, "Alienacao           Imposto");
    // The tax column is clamped at zero; the sale column is not.
    const auto row = [](std::string_view label, double sale, double tax) {
        put(2, label);
        put(34, shown(sale));
        line(54, shown(std::max(tax, 0.0)));
    };
    row("Valores Totais", g("VAL_ALI"), total_tax);
    // What an earlier year's sale still deferred (VAL_DIFE, as its form
    // shows it); a sale of 2011 keeps it at nought.
    row("Diferido anterior", g("VAL_DIFE"), g("IMP_DIFE"));
    row("Valores  em 2011", g("VAL_RECOL"), year_tax);
    // With a sale of 200000 and 50000 received, the amount deferred to the next year is 150000;
    // for an earlier-year sale it is what stayed deferred minus this year's receipt.
    if (earlier) row("Diferido p/ 2012", g("VAL_DIFE") - g("VAL_RECOL"), g("IMP_DIFE") - year_tax);
    else row("Diferido p/ 2012", g("VAL_ALI") - g("VAL_RECOL"), total_tax - year_tax);
}

// The gain number to print, asked on the screen; nullopt for Esc.
std::optional<int> ask_gain_number() {
    // Switches output to the screen and saves it, and restores both before returning, so the print
    // device the caller had is kept.
    const Device before = device();
    set_device(Device::Screen);
    const std::string saved = rt::SAVESCREEN();
    // Starts the field at 0, which the prompt offers as "all".
    Global{"NRO_GANHO"}.set(rt::Value(0));
    const std::string prompt = "Nro. do ganho de capital a ser impresso (0 todos)";
    rt::at_say(22, 2, prompt);
    rt::GetList gets;
    gets.emplace_back(22, 3 + static_cast<int>(prompt.size()), "M->NRO_GANHO", "99");
    const bool read = rt::READ(gets);
    rt::RESTSCREEN(saved);
    set_device(before);
    // Returns nullopt only when the read failed and Esc was the last key; otherwise the typed
    // number is returned.
    if (!read && rt::LASTKEY() == rt::key::ESC) return std::nullopt;
    return Global{"NRO_GANHO"}.integer();
}

void print_all_gains() {
    for_stored_rows(kGains, [](rt::table::Table& t) {
        // Skips rows with TIPO_BEM above 3 and rows with a nonzero RVAR_NRO; IMPRGAN prints
        // whichever gain row is current.
        if (field_number(t, "TIPO_BEM") > 3 || field_number(t, "RVAR_NRO") != 0) return;
        IMPRGAN(1);
        new_page();
    });
}

}  // namespace

// Pure computation of results 1–5, tax and exempt amount from the input, shared by the printing
// above.
RealEstateFigures real_estate_figures(const RealEstateInput& in) {
    RealEstateFigures f;
    f.cost = in.cost;
    if (in.exchange && in.cost + in.sale > 0) {
        // In an exchange, the cost is scaled by the sale's share of cost plus sale, truncated to 4
        // decimals. A cost of 100000 and a sale of 300000 give a share of 0.75, a cost of 75000
        // and a result 1 of 225000.
        f.share = rt::truncate_to(in.sale / (in.cost + in.sale), 4);
        f.cost = in.cost * f.share;
    }
    f.result1 = in.sale - f.cost;
    f.result2 = in.small_value ? 0.0 : f.result1 - in.reduction;
    // Each factor percent is the factor over the result before it; a zero result gives 0 rather
    // than a division by zero.
    f.fr1_percent = f.result2 != 0 ? in.fr1_value / f.result2 * 100 : 0.0;
    f.result3 = in.small_value ? 0.0 : f.result2 - in.fr1_value;
    f.fr2_percent = f.result3 != 0 ? in.fr2_value / f.result3 * 100 : 0.0;
    f.result4 = f.result3 - in.fr2_value;
    const double after_factors = f.result1 - in.reduction - (in.fr1_value + in.fr2_value);
    // The reinvested part applies to what remains after the reduction and both factors. With
    // 100000 remaining and 40 percent reinvested, 40000 is proportional, 60000 is taxable and the
    // tax is 9000.
    f.proportional = DESPREZA(after_factors * in.reinvested_percent / 100);
    // A loss is no gain: nothing taxed, no tax.
    f.taxable = f.result1 > 0 ? std::max(after_factors - f.proportional, 0.0) : 0.0;
    f.tax = DESPREZA(f.taxable * 0.15);
    const double exempt = in.reduction + in.fr1_value + in.fr2_value + f.proportional;
    f.exempt = exempt > 0 ? exempt : 0.0;
    // A small-value gain pays no tax, and its exempt amount is the stored one instead of the
    // computed one.
    if (in.small_value) {
        f.tax = 0;
        f.exempt = in.stored_exempt;
    }
    return f;
}

void IMP_TITULO(int asset_kind) {
    separator();
    put(0, "Nome: " + text("NOMECONTR"));
    line(56, "GANHOS DE CAPITAL");
    put(0, "CPF: " + rt::TRANSFORM(rt::Value(text("CPF")), kCpfPicture));
    line(56, "Ano-Calendario 2011");
    separator();
    // Two-digit gain number, for example 05.
    line(0, "DEMONSTRATIVO DA APURACAO DOS GANHOS DE CAPITAL N." + rt::STRZERO(Global{"BEM_NRO"}.integer(), 2));
    line(0, asset_kind == 1 ? "BENS IMOVEIS" : asset_kind == 2 ? "BENS MOVEIS" : "PARTICIPACAO SOCIETARIA");
    separator();
}

// NoTable and any unknown value print nothing.
void CABEC_GAN(int table) {
    switch (table) {
        case PartsTable:
            line(0, "DESDOBRAMENTO DO CUSTO DE AQUISICAO");
            line(2, "Ano/Mes              Custo   Coeficiente");
            break;
        case GainsTable:
            line(0, "APURACAO DE GANHOS");
            line(2, "Coeficiente  Resultado 1     %Red.  Reducao lei 7.713     FR1(%)        FR2(%)");
            break;
        case SharesTable:
            line(0, "    APURACAO DO CUSTO AQUISICAO                  APURACAO DO GANHO DE");
            line(2, "Quantidade   Custo medio ponderado     Custo total de aquisicao");
            break;
        case InstalmentsTable:
            line(0, "CALCULO DO IMPOSTO A PRAZO           CODIGO RECOLHIMENTO - 4600");
            line(2, "Mes  Valor recebido      % diferido    Ganho de capital    Imposto devido      Imposto pago");
            break;
        default:
            break;
    }
}

// With QLIN() at 55 and 8 lines asked for, 63 exceeds 60, so the page breaks and the title and
// heading are reprinted even when first is false. Without a break, the heading prints only when
// first is true.
void TESTA_QUEBRA(int table, int asset_kind, bool first, int lines) {
    if (QLIN() + lines > kPageEnd) {
        separator();
        new_page();
        IMP_TITULO(asset_kind);
        CABEC_GAN(table);
        return;
    }
    if (first) CABEC_GAN(table);
}

void IMPRGAN(int /*mode*/) {
    auto* row = tables::ws().table(kGains);
    // Prints nothing when the gain table is missing or at its end.
    if (!row || row->eof()) return;
    // Must run before any helper, since all of them read the row through globals.
    record_to_globals(*row);
    IMP_TITULO(kind());
    asset_data();
    questions();
    buyer();
    // A tax is never below nought: a loss is taxed nothing.
    double total_tax = std::max(g("VAL_IMPOSV"), 0.0);
    double exempt = g("VAL_NAOTRI");
    // Real estate recomputes its tax and exempt amount, replacing the stored VAL_IMPOSV and
    // VAL_NAOTRI.
    if (kind() == 1) {
        const bool in_parts = yes_field("PARCOMPRA");
        double reduction = g("REDUCAO");
        RealEstateFigures f;
        // The first figures use the stored REDUCAO for the cost block. The parts' summed
        // reductions then replace it and the figures are recomputed, so results 2–5 use them while
        // result 1 is unchanged.
        if (in_parts) {
            const auto parts = cost_parts(Global{"BEM_NRO"}.integer());
            const SaleAndCost sold = sale_and_cost(print_cost_parts(parts));
            f = figures_of_row(sold, reduction);
            cost_block(sold.sale, f.cost, f.result1);
            reduction = print_part_gains(parts, sold.cost, f.result1);
            f = figures_of_row(sold, reduction);
        } else {
            const SaleAndCost sold = sale_and_cost(g("CUS_ATUAL"));
            f = figures_of_row(sold, reduction);
            cost_block(sold.sale, f.cost, f.result1);
        }
        real_estate_gain(f, reduction, in_parts);
        total_tax = f.tax;
        exempt = f.exempt;
    } else if (kind() == 2) {
        const SaleAndCost sold = sale_and_cost(g("CUS_ATUAL"));
        line(0, "APURACAO DO GANHO DE CAPITAL");
        value_row("Valor da alienacao", sold.sale);
        value_row("Custo de aquisicao", sold.cost);
        value_row("Ganho de capital - Resultado 1", sold.sale - sold.cost);
    } else {
        shares_table();
    }
    // Instalment sales print the monthly table in place of the cash tax block.
    if (yes_field("VEN_PRAZO")) instalments();
    else cash_tax(total_tax, exempt);
    if (yes_field("VEN_PRAZO") || yes_field("VENDAANT")) consolidation(total_tax);
}

void IMPGANHO() {
    // QUECON other than 1 prints every gain without asking.
    if (Global{"QUECON"}.integer(1) != 1) {
        print_all_gains();
        return;
    }
    for (;;) {
        const auto number = ask_gain_number();
        if (!number) return;
        if (*number == 0) {
            print_all_gains();
            return;
        }
        auto* t = tables::ws().table(kGains);
        // Seeks by the two-digit number followed by "00": 5 seeks "0500". An unknown number shows
        // a message and asks again, and the loop ends only on Esc or 0.
        if (!t || !t->seek(rt::Value(rt::STRZERO(*number, 2) + "00"))) {
            common::MENS(11, "Ganho de capital com esse número não existente"_cp);
            continue;
        }
        IMPRGAN(1);
        new_page();
    }
}

}  // namespace qv::printing
