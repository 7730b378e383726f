/*
 * Lets the gain form's scripts call the gain calculations by name. Each routine builds a Gain from
 * the form's variables, runs the overload of the same name that takes that Gain, and writes the
 * results back into variables and into the parcel rows stored under BEM_NRO. CHECK_VAL decides the
 * exemption from the sale value, asking the user where a limit applies. It then recalculates
 * through CALC_LUCRO, and for real estate goes on to AVISO_ART31, which refuses or asks about the
 * reinvestment exemption kept in ART31. CHECK_PARTE turns a reinvested value into PERART31 and
 * recalculates. register_gain_routines registers every routine under its script name.
 */
#include "gains/gain_routines.hpp"

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/amounts.hpp"
#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "gains/gain_factors.hpp"
#include "gains/gain_rows.hpp"
#include "gains/gain_totals.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/picture.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/table.hpp"
#include "tables/state.hpp"

namespace qv::gains {

using rt::operator""_cp;

namespace {

constexpr const char* kBeforeAcquisition = "Data informada errada. Menor que a lancada como aquisicao!";
constexpr const char* kAfterSale = "Data invalida. Posterior ao mes da venda";

constexpr double kSharesLimit = 20000.00;
constexpr double kSmallValueLimit = 35000.00;
constexpr double kSingleHomeLimit = 440000.00;

// The gain number under which the parcel rows are read and written back.
int gain_number() { return common::Global{"BEM_NRO"}.integer(1); }

// Both notices can appear, one after the other, each needing only an acknowledgement.
void tell(const ParcelNotes& notes) {
    if (notes.dated_before_acquisition) common::AVISOSN(kBeforeAcquisition, 0);
    if (notes.dated_after_sale) common::AVISOSN(kAfterSale, 0);
}

// Only an answer of exactly "S" counts as yes; anything else is no.
bool asked_yes(const std::vector<std::string>& lines) {
    return common::AVISOSN(lines, 2).as_string() == "S";
}

// The @E picture swaps the separators and ALLTRIM drops the padding, so 35000 becomes "35.000,00".
std::string amount_text(double v) { return rt::ALLTRIM(rt::TRANSFORM(rt::Value(v), "@E 999,999.99")); }

// Real-estate assets (codes 11 to 19) in the taxpayer's assets list.
int real_estate_assets() {
    rt::table::Table* t = tables::ws().table(24);
    if (!t) return 0;
    int count = 0;
    // The record pointer is saved and restored so the caller keeps its place; a saved number of 0
    // means there is nothing to return to.
    const std::uint32_t saved = t->recno();
    for (t->go_top(); !t->eof(); t->skip()) {
        if (t->deleted()) continue;
        const rt::Value code = t->get("I7_5");
        // A code that is not a number counts as 0 and so falls outside the range.
        const double c = code.is_number() ? code.as_number() : 0;
        if (c >= 11 && c <= 19) ++count;
    }
    if (saved) t->go_to(saved);
    return count;
}

void set_exempt(bool exempt) { common::Global{"PEQ_VALOR"}.set(rt::Value(exempt ? "S" : "N")); }

void single_home_question(const Gain& g) {
    const rt::Date last = date_variable("ULTIMOV");
    // Asks when no earlier sale is recorded, when it is this same sale, or when its year is five
    // or more before this one. Only years are compared: a last sale in year 10 asks for a sale in
    // year 15 but not in year 14.
    if (last.empty() || last == g.sold || last.year() + 5 <= g.sold.year()) {
        set_exempt(asked_yes({"ATENÇÃO! Se esse for o único imóvel e não "_cp,
                              "houve nenhuma outra alienação nos últimos "_cp,
                              "5 anos êle está livre de tributação, pois "_cp,
                              "a alienação é menor que R$ 440.000,00"_cp,
                              "Se for o caso responda Sim ou Não    "_cp}));
        return;
    }
    // The exemption is cleared before the notice, so a yes given earlier does not survive.
    set_exempt(false);
    common::AVISOSN(std::vector<std::string>{"ATENÇÃO! Embora sendo o único imóvel existe    "_cp,
                                             "o registro de outra alienação a menos de 5 anos"_cp,
                                             "logo ele não estará livre de tributação."_cp},
                    0);
}

// The choice, its percent and the reinvested value are cleared together, so no partial
// reinvestment is left for the next calculation.
void reinvestment_off() {
    common::Global{"ART31"}.set(rt::Value("N"));
    common::Global{"PERART31"}.set(rt::Value(0.0));
    common::Global{"VAL_PARTE"}.set(rt::Value(0.0));
}

using Args = std::span<const rt::Value>;

// A missing or non-date argument becomes an empty date.
rt::Value date_arg(Args a, std::size_t i) {
    return i < a.size() && a[i].is_date() ? a[i] : rt::Value(rt::Date{});
}

}  // namespace

int FPER_RED(rt::Date parcel_date) {
    const Gain g = gain_from_variables();
    ParcelNotes notes;
    // An empty parcel date falls back to the acquisition date.
    const int percent = FPER_RED(g, parcel_date.empty() ? g.acquired : parcel_date, notes);
    tell(notes);
    return percent;
}

// FR1 and FR2 are stored even when the dates are invalid; the false result is the only sign of the
// rejection besides the notice.
bool CALC_RED() {
    const Gain g = gain_from_variables();
    const ReductionFactors f = reduction_factors(g.acquired, g.sold);
    common::Global{"FR1"}.set(rt::Value(f.fr1));
    common::Global{"FR2"}.set(rt::Value(f.fr2));
    if (f.invalid) common::AVISOSN(kAfterSale, 0);
    return !f.invalid;
}

void FCALGAN() {
    Gain g = gain_from_variables();
    std::vector<Parcel> parcels = read_parcels(gain_number());
    const ParcelNotes notes = FCALGAN(g, parcels);
    // The parcels the overload adjusted are saved under the same gain number before the factors
    // are published.
    write_parcels(gain_number(), parcels);
    common::Global{"FR1"}.set(rt::Value(g.fr1));
    common::Global{"FR2"}.set(rt::Value(g.fr2));
    tell(notes);
}

// Runs the same steps as CALC_LUCRO but saves nothing except CUS_ATUAL.
double FCUS_TOT() {
    Gain g = gain_from_variables();
    std::vector<Parcel> parcels = read_parcels(gain_number());
    FCALGAN(g, parcels);
    compute_gain(g, parcels);
    common::Global{"CUS_ATUAL"}.set(rt::Value(g.cost));
    return g.cost;
}

// The parcels are brought up to date before compute_gain, which reads them.
void CALC_LUCRO() {
    Gain g = gain_from_variables();
    std::vector<Parcel> parcels = read_parcels(gain_number());
    FCALGAN(g, parcels);
    compute_gain(g, parcels);
    write_parcels(gain_number(), parcels);
    gain_to_variables(g);
}

Deferral SOMADIFE() {
    Gain g = gain_from_variables();
    // The overload may change g, so g is written back as well as the returned totals.
    const Deferral d = SOMADIFE(g);
    gain_to_variables(g);
    return d;
}

Deferral ESCR_TELA() {
    // SOMADIFE reads the variables that CALC_LUCRO has just written, so the order matters.
    CALC_LUCRO();
    return SOMADIFE();
}

void CHECK_VAL() {
    const Gain g = gain_from_variables();
    // Participations of type 1 use the 20,000 limit, and every other case uses 35,000. A
    // participation of type 1 sold for 30,000 is therefore past its limit and goes on to the other
    // branches.
    const double limit = g.kind == Participations && g.participation == 1 ? kSharesLimit : kSmallValueLimit;
    if (g.sale <= limit) {
        set_exempt(asked_yes({"ATENÇÃO! Esse bem está livre de tributação pois o valor"_cp,
                              "da alienação é menor que o limite de "_cp + " R$ " + amount_text(limit),
                              "Porém, havendo outras alienações da mesma natureza no  "_cp,
                              "mesmo mês,verifique se a soma ultrapassa o limite acima"_cp,
                              "A soma sendo menor responda (S)im caso contrário (N)ão"_cp}));
    } else if (g.kind == RealEstate && g.sale <= kSingleHomeLimit && real_estate_assets() < 3) {
        // Reached by real estate sold above 35,000 and up to 440,000 when fewer than three
        // real-estate assets are listed.
        single_home_question(g);
    } else {
        // Above every limit: an exemption answered while the value was
        // still lower (or not yet typed) no longer holds.
        set_exempt(false);
    }
    // The recalculation follows every branch, so the new exemption flag reaches the result.
    CALC_LUCRO();
    if (g.kind == RealEstate) AVISO_ART31();
}

void AVISO_ART31() {
    const Gain g = gain_from_variables();
    // Only dated real-estate sales from the cutoff in the code onward are considered.
    if (g.kind != RealEstate || g.sold.empty() || g.sold < rt::Date::from_ymd(2005, 6, 15)) return;
    // A sale with no positive result has nothing to reinvest.
    if (common::Global{"RESUL_I"}.number() <= 0) return;
    const rt::Date last = date_variable("ULTRESI");
    // The exemption is granted once in five years; a sale within 180 days
    // of the last one still belongs to that same reinvestment.
    if (!last.empty() && last != g.sold && last.year() + 5 > g.sold.year() && g.sold - last > 180) {
        // The refusal fires when the last recorded sale is in a year less than five before this
        // sale and more than 180 days before it. A sale 200 days after the last one is refused,
        // while one 100 days after it goes on to the question.
        common::AVISOSN(std::vector<std::string>{
                            "A lei 11.119 não pode ser usada nesse imóvel."_cp,
                            "Esse recurso ou parte dele, só pode ser usado"_cp,
                            "a cada 5 anos. Outros poderiam serem vendidos"_cp,
                            "até "_cp + rt::DTOC(last + 180) + " pois consta venda em " + rt::DTOC(last),
                            "Só podera ser usado novamente no ano de "_cp + std::to_string(last.year() + 5)},
                        0);
        // Any reinvestment answered before is undone along with the refusal.
        reinvestment_off();
        return;
    }
    // No question when the answer is already yes or when the gain is already exempt.
    if (rt::ALLTRIM(common::Global{"ART31"}.text()) == "S" || g.exempt) return;
    const bool yes = asked_yes({"Se o recurso ou parte dele obtido na venda desse imóvel,  "_cp,
                                "sendo a única vez nos últimos 5 anos e se em até 180 dias ele"_cp,
                                "for usado na aquisição de outro imóvel residencial ele será "_cp,
                                "isento de imposto ou tributado proporcionalmente ao valor.  "_cp,
                                "Art. 39 da lei 11.196. Vai ser usado ?"});
    // A no answer also overwrites an earlier choice.
    common::Global{"ART31"}.set(rt::Value(yes ? "S" : "N"));
}

bool CHECK_PARTE(double value) {
    const double sale = common::Global{"VAL_ALI"}.number();
    if (value > sale) {
        common::AVISOSN("O valor nao pode ser maior do que o da alienaçao!"_cp, 0);
        return false;
    }
    // Kept at the six decimals of its field, so that a reload gives the same tax.
    const double percent = sale == 0 ? 0 : common::DESPREZA(value / sale * 100, 20, 4, 1);
    common::Global{"PERART31"}.set(rt::Value(percent));
    // On refusal the function returns before this point, leaving PERART31 and the totals as they
    // were.
    CALC_LUCRO();
    return true;
}

void register_gain_routines() {
    static std::once_flag once;
    // call_once keeps repeated calls from registering the names twice.
    std::call_once(once, [] {
        rt::register_function("FPER_RED", [](Args a) { return rt::Value(FPER_RED(date_arg(a, 0).as_date())); });
        rt::register_function("DIF_MESES", [](Args a) {
            return rt::Value(DIF_MESES(date_arg(a, 0).as_date(), date_arg(a, 1).as_date()));
        });
        rt::register_function("CALC_RED", [](Args) { return rt::Value(CALC_RED()); });
        rt::register_function("FCALGAN", [](Args) { FCALGAN(); return rt::Value(); });
        rt::register_function("FCUS_TOT", [](Args) { return rt::Value(FCUS_TOT()); });
        rt::register_function("CALC_LUCRO", [](Args) { CALC_LUCRO(); return rt::Value(); });
        rt::register_function("ESCR_TELA", [](Args) { ESCR_TELA(); return rt::Value(); });
        rt::register_function("SOMADIFE", [](Args) { SOMADIFE(); return rt::Value(); });
        // These two always report true to the script, whatever the outcome of their questions.
        rt::register_function("CHECK_VAL", [](Args) { CHECK_VAL(); return rt::Value(true); });
        rt::register_function("AVISO_ART31", [](Args) { AVISO_ART31(); return rt::Value(true); });
        rt::register_function("CHECK_PARTE", [](Args a) {
            // A missing argument is taken as a value of 0.
            return rt::Value(CHECK_PARTE(a.empty() ? 0 : a[0].as_number()));
        });
        rt::register_function("SOMA_NTRIB", [](Args) { SOMA_NTRIB(); return rt::Value(); });
    });
}

}  // namespace qv::gains
