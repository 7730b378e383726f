#include "declaration/entry/spouse_data.hpp"

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/avisosn.hpp"
#include "common/globals.hpp"
#include "common/messages.hpp"
#include "common/paths.hpp"
#include "common/windows.hpp"
#include "declaration/entry/form_runner.hpp"
#include "declaration/entry/page_fields.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/functions.hpp"
#include "runtime/core/text.hpp"
#include "runtime/core/varstore.hpp"
#include "runtime/screen/keys.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/ui/read.hpp"
#include "runtime/core/picture.hpp"
#include "tables/folders.hpp"
#include "tables/locks.hpp"
#include "tables/opening.hpp"
#include "tables/pick_lists.hpp"
#include "tables/state.hpp"
#include "tables/taxpayer_mark.hpp"

namespace qv::declaration {

namespace {

using rt::operator""_cp;
using rt::Value;
using Args = std::span<const Value>;
namespace tb = rt::table;

constexpr const char* kAmounts[] = {"I13_1C", "I13_4C", "I13_2C", "I13_3C", "I13_5C"};
// Where the other folder for the spouse's search is typed.
constexpr int kFolderRow = 18, kFolderCol = 12, kFolderWidth = 54;

double num(const char* name) { return common::Global(name).number(); }
std::string flag(const char* name) { return rt::TRIM(common::Global(name).text()); }
void set(const char* name, const Value& v) { rt::variables().set(name, v); }

void recompute() {
    set("I9_2", Value(num("I13_1C") + num("I13_2C") + num("I13_3C") + num("I13_5C") - num("I13_4C")));
}

// MOSTRA_CONJUGE: the five amounts and the result on the spouse form.
void show_spouse(int mode) {
    if (mode == 1) {
        // The spouse's sub-page is painted on page 5, whose origin it uses.
        constexpr int kPage = 5;
        static const PageField result{9, 25, "I9_2", "@Ez 999,999,999.99"};
        show_fields(kPage, page_form(56).subspan(3));
        show_fields(kPage, std::span<const PageField>(&result, 1));
    }
    set("I13_43", Value(num("I9_2")));
}

void clear_values() {
    for (const char* f : kAmounts) set(f, Value(0.0));
    for (const char* f : {"I9_2", "I9_3", "I13_43"}) set(f, Value(0.0));
}

bool asked_yes(std::string_view text) { return common::AVISOSN(text, 1).as_number() == 1; }

// The spouse's own fetch mark is taken off under its record lock. Not
// while another terminal has the spouse's declaration open (said): its
// save would put the mark back, and both would fetch the other's values.
bool clear_spouse_mark(tb::Table& reg) {
    const std::string cpf = reg.get("CPF").as_string();
    tables::TaxpayerMarks marks;
    if (const std::string why = tables::refusal_text(marks.take(tables::client_folder(), cpf), cpf); !why.empty()) {
        common::AVISOSN(why, 0);
        return false;
    }
    if (!tables::REC_LOCK()) return true;
    reg.put("I9_4", Value("N"));
    for (const char* f : kAmounts) reg.put(f, Value(0.0));
    reg.put("I9_2", Value(0.0));
    reg.put("I9_3", Value(0.0));
    reg.commit();
    reg.unlock();
    return true;
}

// The folder of this declaration is noted on the spouse's record, so the
// spouse's declaration finds this one at once next time.
void note_folder(tb::Table& reg, const std::string& folder) {
    if (!tables::REC_LOCK()) return;
    reg.put("DIRCONJU", Value(folder));
    reg.commit();
    reg.unlock();
}

// Back to the declaration's own folder and register record.
void return_home(const std::string& home, std::uint32_t record) {
    if (rt::ALLTRIM(tables::client_folder()) != rt::ALLTRIM(home)) {
        tables::MUDADIR(home);
        tables::set_client_folder(home);
    }
    tables::ws().select(9);
    if (tb::Table* reg = tables::ws().table(9)) {
        reg->set_order(1);
        if (record) reg->go_to(record);
    }
}

bool fetch_found(tb::Table& reg) {
    if (!TRAZVALCONJ(reg)) set("I9_4", Value("N"));
    return true;
}

// The spouse found in `folder` (the register open there): the values
// fetched, the spouse's record told where this declaration lies, and this
// one where the spouse's lies.
void fetched_from(const std::string& folder, const std::string& home, std::uint32_t record) {
    fetch_found(*tables::ws().table(9));
    note_folder(*tables::ws().table(9), home);
    return_home(home, record);
    set("DIRCONJU", Value(rt::PADR(folder, 80)));
}

// Another folder named by the clerk for the spouse's declaration, the
// notice standing above it; F1 lists the names of the register open, F2
// the folders. Empty when the clerk gives up with Esc.
std::string ask_spouse_folder() {
    // The notice's own line breaks (its text runs on across them).
    const std::vector<std::string> notice = {"ATENÇÃO!CPF do conjuge não localizado nenhuma Pasta."_cp,
                                             "Informe uma nova pasta para a busca ou Tecle ESC para",
                                             "desistir. Use F1 p/ ver os nomes nessa pasta ou F2 para ",
                                             "ver as pastas existentes e pesquisadas ."};
    common::MensArgs box;
    box.row = 12;
    box.col = Value("C");
    box.lines = static_cast<int>(notice.size());
    common::MENS(13, common::lines_text(notice), box);
    const std::string under_field = rt::SAVESCREEN(kFolderRow, kFolderCol, kFolderRow, kFolderCol + kFolderWidth - 1);
    const rt::KeyHandler f1 = rt::SETKEY(rt::key::F1, [] { tables::GERAL(); });
    const rt::KeyHandler f2 = rt::SETKEY(rt::key::F2, [] { tables::GERAL3(); });
    set("DIRCONJU", Value(rt::PADR(common::Global("DIRCONJU").text(), 80)));
    // The folder keeps the case it is typed in: names of this system's
    // folders are told apart by it.
    rt::at_get(kFolderRow, kFolderCol, "M->DIRCONJU", "@s" + std::to_string(kFolderWidth)).valid([] {
        return common::ESPCIF(common::Global("DIRCONJU").text());
    });
    const bool typed = rt::READ();
    rt::SETKEY(rt::key::F1, f1);
    rt::SETKEY(rt::key::F2, f2);
    common::FECHAJAN(box.window);
    rt::RESTSCREEN(kFolderRow, kFolderCol, kFolderRow, kFolderCol + kFolderWidth - 1, under_field);
    return typed ? rt::ALLTRIM(common::Global("DIRCONJU").text()) : std::string();
}

// The spouse sought in the folders the clerk names until found there or
// given up. True when found (this declaration's folder and record back).
bool search_named_folders(const std::string& cpf, const std::string& home, std::uint32_t record) {
    for (;;) {
        const std::string folder = ask_spouse_folder();
        if (folder.empty()) {
            set("DIRCONJU", Value(rt::SPACE(40)));
            return false;
        }
        if (!common::VERDIR(folder)) {
            common::AVISOSN("Drive e/ou Diretório "_cp + folder + " inexistente !!", 0);
            continue;
        }
        // A folder without a register holds no declaration: asked again.
        const std::string named = tables::with_separator(folder);
        if (!tb::file_exists(tables::os_name(named + "IMP0912.DBF")) || !tables::MUDADIR(named)) continue;
        tables::set_client_folder(named);
        tb::Table* reg = tables::ws().table(9);
        reg->set_order(1);
        if (reg->seek(Value(rt::PADR(cpf, 11)))) {
            fetched_from(named, home, record);
            return true;
        }
        return_home(home, record);
    }
}

// Values typed by hand are for the declaration holding the couple's common
// assets only, and never with a joint declaration.
bool PRENC_MANU(const std::string& typed) {
    if (typed == "S") {
        if (flag("CONJUNTA") == "S") {
            if (!asked_yes("Na página de cadastro está marcado que a declaração é conjunta ;"
                           "portanto não é permitido adicionar valores como fosse ela seja ;"
                           "em separado. Deseja que o programa retire a marca? "_cp)) {
                set("I9_5", Value("N"));
                return true;
            }
            set("CONJUNTA", Value("N"));
        }
        common::AVISOSN("Atenção! Somente deve-se marcar valores aqui se essa    ;"
                        "declaração for a que contiver os bens em comuns do casal.;"
                        "Isso feito errado é motivo para glosar uma declaração!   "_cp);
        set("CONJPAD", Value("S"));
    } else if (typed == "N") {
        clear_values();
        show_spouse(1);
    }
    return true;
}

}  // namespace

bool TRAZVALCONJ(tb::Table& reg) {
    set("CONJPAD", reg.get("USAPADRAO"));
    set("I9_3", reg.get("SALDO"));
    if (rt::TRIM(reg.get("I9_4").as_string()) == "S") {
        if (!asked_yes("Na declaração do conjugue já está marcada para buscar;"
                       "essas informações. Somente na declaração daquele que ;"
                       "estiver declarado os bens em comum pode estar marcado;"
                       "Deseja que o programa retire a marca da outra declaração?"_cp) ||
            !clear_spouse_mark(reg)) {
            set("I9_5", Value("N"));
            clear_values();
            show_spouse(1);
            return false;
        }
    }
    const std::string model = rt::TRIM(reg.get("USAPADRAO").as_string());
    if (model.empty()) {
        common::AVISOSN("A declaração do conjuge não foi feita ou ainda ;"
                        "não foi definido o tipo do formulário.Verique!"_cp);
        for (const char* f : kAmounts) set(f, Value(0.0));
        set("I9_2", Value(0.0));
        return true;
    }
    const auto amount = [&reg](const char* f) { return reg.get(f).as_number(); };
    set("I13_4C", Value(model == "S" ? amount("I13_27") + amount("I13_28") : amount("I13_35") - amount("I13_24")));
    set("I13_1C", reg.get("I13_20"));
    set("I13_2C", reg.get("I13_44"));
    set("I13_3C", reg.get("I13_45"));
    set("I13_5C", reg.get("EXGSUSP"));
    recompute();
    return true;
}

bool INFO_CONJU(int mode) {
    const std::string cpf = rt::ALLTRIM(common::Global("CPFCONJU").text());
    if (cpf.empty() || (flag("I9_4") == "N" && flag("I9_5") == "N")) {
        clear_values();
        set("I9_4", Value("N"));
        show_spouse(mode);
        return false;
    }
    if (flag("I9_5") == "S") {
        if (flag("I9_4") != "S") return true;
        set("I9_5", Value("N"));
        clear_values();
        show_spouse(mode);
    }
    if (flag("CONJUNTA") == "S") {
        if (!asked_yes(" Na tela F6 está marcado que a declaração é conjunta ;"
                       "portanto não é permitido adicionar valores como fosse;"
                       "em separado. Deseja que o programa retire a marca?"_cp)) {
            set("I9_4", Value("N"));
            return true;
        }
        set("CONJUNTA", Value("N"));
    }
    const std::string home = tables::client_folder();
    const int back = tables::ws().selected();
    if (!tables::ws().table(9)) tables::ABERTURA(9);
    tb::Table* reg = tables::ws().table(9);
    if (!reg) return false;
    const std::uint32_t record = reg->recno();
    const std::string spouse_folder = rt::ALLTRIM(common::Global("DIRCONJU").text());
    if (!spouse_folder.empty() && spouse_folder != rt::ALLTRIM(home) && tables::MUDADIR(spouse_folder))
        tables::set_client_folder(spouse_folder);
    tables::ws().select(9);
    reg = tables::ws().table(9);
    reg->set_order(1);
    if (reg->seek(Value(rt::PADR(cpf, 11)))) {
        fetch_found(*reg);
    } else if (tables::BUSCA_OUTRO("M->CPFCONJU", 1, 0)) {
        fetched_from(tables::client_folder(), home, record);
    } else if (!search_named_folders(cpf, home, record)) {
        // Given up: nothing fetched.
        set("I9_4", Value("N"));
    }
    return_home(home, record);
    tables::ws().select(back);
    show_spouse(mode);
    return true;
}

void register_spouse_routines() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto mode_of = [](Args a, std::size_t i, int fallback) {
            return i < a.size() ? static_cast<int>(common::number_of(a[i], fallback)) : fallback;
        };
        rt::register_function("INFO_CONJU", [mode_of](Args a) { return Value(INFO_CONJU(mode_of(a, 0, 1))); });
        rt::register_function("MOSTRA_CONJUGE", [mode_of](Args a) {
            show_spouse(mode_of(a, 0, 1));
            return Value(true);
        });
        rt::register_function("SOMA_CONJ", [](Args) {
            recompute();
            set("I9_3", Value(num("I9_2")));
            show_spouse(1);
            return Value(true);
        });
        rt::register_function("PRENC_MANU", [](Args a) { return Value(PRENC_MANU(a.empty() ? flag("I9_5") : rt::TRIM(a[0].as_string()))); });
        rt::register_function("TRAZVALCONJ", [](Args) {
            tb::Table* reg = tables::ws().table(9);
            return Value(reg && !reg->eof() && TRAZVALCONJ(*reg));
        });
        rt::register_function("BUSCA_CONJU", [mode_of](Args a) {
            const std::string v = rt::TRIM(a.empty() ? flag("I9_4") : a[0].as_string());
            if (v == "S" || v == "N") {
                set("I9_4", Value(v));
                INFO_CONJU(mode_of(a, 1, a.empty() ? 2 : 1));
                return Value(true);
            }
            common::AVISOSN("Digite (S)im ou (N)ão caso deseje transportar automáticamente os;"
                            "valores da declaração do Conjuge. Lembre-se que só deve ser res-;"
                            "pondido com S na declaração do conjuge contiver bens em comum. "_cp);
            return Value(false);
        });
    });
}

}  // namespace qv::declaration
