// The delivered code tables, built from the CSV lists (UTF-8, one header
// row, RFC 4180 quoting) into CP850 DBF files. Texts longer than the field
// that receives them in the register are cut to that width, so that a value
// chosen from a list is the value stored.
#include "tables/reference_tables.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "common/paths.hpp"
#include "runtime/core/cp850.hpp"
#include "runtime/core/text.hpp"
#include "runtime/table/file_names.hpp"
#include "runtime/table/table_error.hpp"
#include "runtime/table/workspace.hpp"
#include "tables/catalogue.hpp"
#include "tables/help_texts.hpp"
#include "tables/opening.hpp"
#include "tables/printer_types.hpp"
#include "tables/state.hpp"

namespace qv::tables {
namespace {

using namespace rt::literals;
namespace fs = std::filesystem;
namespace tb = rt::table;

using Row = std::vector<std::string>;

// Lets each entry of the reference list spell its layout inline, as braced field specs, instead of
// building a Structure by hand.
Structure fields(std::initializer_list<FieldSpec> f) { return Structure(f); }

// One CSV file: rows of fields, the header row left out.
std::vector<Row> read_csv(const std::string& path) {
    // The file is read whole and in binary. A file that cannot be opened gives no rows, so its
    // table is created empty.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<Row> rows;
    Row row;
    std::string field;
    // `quoted` marks the inside of a quoted part. `any` records that the current line had a quote,
    // a comma or text, so a line holding only `""` or `,` still becomes a row while a truly blank
    // line does not.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, so `"a""b"` gives a"b. Commas,
            // CR and newlines inside quotes stay in the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                // A lone quote only closes the quoted part. Any text after it, up to the next
                // comma, is still appended to the same field.
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote outside a quoted part opens quoting even in the middle of a field.
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n') {
            // Rows are not padded to a column count, so a short line gives a short row; col()
            // covers the columns it lacks.
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
        } else if (c != '\r') {
            field += c;
            any = true;
        }
    }
    // The last line is still taken when the file does not end with a newline.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    // The first row is always dropped as the header, so a file holding only a header yields
    // nothing.
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
}

std::string cp(const std::string& utf8) { return rt::utf8_to_cp850(utf8); }
// A column the row lacks reads as empty text, so the field it feeds gets the value built from an
// empty string.
std::string col(const Row& r, std::size_t i) { return i < r.size() ? r[i] : std::string(); }

// The states, in the order the state pick list shows them, as rows of the
// municipality table with an empty state column.
const std::vector<std::pair<const char*, const char*>>& states() {
    // There are 28 pairs with EX last, so TABMUNI numbers them 0001 to 0028.
    static const std::vector<std::pair<const char*, const char*>> s{
        {"AC", "Acre"}, {"AL", "Alagoas"}, {"AP", "Amapá"}, {"AM", "Amazonas"}, {"BA", "Bahia"},
        {"CE", "Ceará"}, {"DF", "Distrito Federal"}, {"ES", "Espírito Santo"}, {"GO", "Goiás"},
        {"MA", "Maranhão"}, {"MT", "Mato Grosso"}, {"MS", "Mato Grosso do Sul"}, {"MG", "Minas Gerais"},
        {"PA", "Pará"}, {"PB", "Paraíba"}, {"PR", "Paraná"}, {"PE", "Pernambuco"}, {"PI", "Piauí"},
        {"RN", "Rio Grande do Norte"}, {"RS", "Rio Grande do Sul"}, {"RJ", "Rio de Janeiro"},
        {"RO", "Rondônia"}, {"RR", "Roraima"}, {"SC", "Santa Catarina"}, {"SP", "São Paulo"},
        {"SE", "Sergipe"}, {"TO", "Tocantins"}, {"EX", "Exterior"}};
    return s;
}

// Wraps the table being filled. row() appends a blank record and then puts each named value, so
// every field not named keeps its blank value.
struct Filler {
    tb::Table& t;
    void row(std::initializer_list<std::pair<const char*, rt::Value>> values) {
        t.append_blank();
        for (const auto& [name, v] : values) t.put(name, v);
    }
};

using Builder = std::function<void(Filler&, const std::string& data)>;

// Column 0 goes through VAL for a numeric code field, and column 1 is converted to CP850. For
// example, a line `12,Casa` gives code 12 with text "Casa".
void fill_codes(Filler& f, const std::string& data, const char* csv, const char* code, const char* text) {
    for (const Row& r : read_csv(data + csv))
        f.row({{code, rt::Value(rt::VAL(col(r, 0)))}, {text, rt::Value(cp(col(r, 1)))}});
}

// The code is stored as the raw column text, so a code such as "010" keeps its leading zero; only
// the description is converted to CP850.
void fill_text_codes(Filler& f, const std::string& data, const char* csv, const char* code, const char* text) {
    for (const Row& r : read_csv(data + csv))
        f.row({{code, rt::Value(col(r, 0))}, {text, rt::Value(cp(col(r, 1)))}});
}

// `code` is the table code looked up by find(). `file` is the upper-case DBF stem compared in
// reference_code_of(). `fill` receives the data folder ending in a separator, or an empty string
// for the tables built without lists.
struct Reference {
    int code;
    const char* file;
    Structure schema;
    Builder fill;
};

// The list is built once on first use; its order is the order in which install_reference_tables()
// tries the tables.
const std::vector<Reference>& references() {
    static const std::vector<Reference> refs{
        {41, "PRINTS", *schema_of(41),
         [](Filler& f, const std::string&) {
             // Printer rows come from the program itself rather than a CSV, and each one is
             // written field by field by put_printer_type().
             for (const PrinterType& p : shipped_printer_types()) {
                 f.t.append_blank();
                 put_printer_type(f.t, p);
             }
         }},
        {46, "CODBENS", fields({{"CODBEM", 'N', 3, 0}, {"DESCBENS", 'C', 120, 0}, {"DESPBEM", 'C', 1, 0}}),
         [](Filler& f, const std::string& d) { fill_codes(f, d, "bens.csv", "CODBEM", "DESCBENS"); }},
        {47, "CODEPEN", fields({{"CODDEP", 'N', 3, 0}, {"DESCRICAO", 'C', 240, 0}}),
         [](Filler& f, const std::string& d) { fill_codes(f, d, "dependentes.csv", "CODDEP", "DESCRICAO"); }},
        {48, "CODDIVI", fields({{"CODDIV", 'N', 3, 0}, {"DESCDIV", 'C', 60, 0}}),
         [](Filler& f, const std::string& d) { fill_codes(f, d, "dividas.csv", "CODDIV", "DESCDIV"); }},
        {49, "DESPESA", fields({{"CODDES", 'N', 2, 0}, {"DESCDOA", 'C', 80, 0}}),
         [](Filler& f, const std::string& d) { fill_codes(f, d, "pagamentos.csv", "CODDES", "DESCDOA"); }},
        {51, "UFIRM",
         fields({{"ANOMES", 'C', 6, 0}, {"TJM", 'N', 6, 2}, {"MULTIPL", 'N', 12, 6}, {"SIMB_MOED", 'C', 4, 0}}),
         [](Filler& f, const std::string& d) {
             // The CSV columns are year-month (kept as text) and the rate read by VAL. MULTIPL is
             // never set and stays blank, and every row gets the same 4-character currency symbol.
             for (const Row& r : read_csv(d + "selic.csv"))
                 f.row({{"ANOMES", rt::Value(col(r, 0))},
                        {"TJM", rt::Value(rt::VAL(col(r, 1)))},
                        {"SIMB_MOED", rt::Value("R$  ")}});
         }},
        // The rules of the declaration check: number, grade (1 error, 2 danger,
        // 3 warning), the page where the finding is corrected, and its text.
        {54, "LISERRO",
         fields({{"coderr", 'N', 2, 0}, {"DESCRI", 'C', 60, 0}, {"GRAU", 'N', 1, 0}, {"PAGINA", 'N', 2, 0}}),
         [](Filler& f, const std::string& d) {
             // The CSV column order (number, grade, page, text) differs from the field order; only
             // the text is converted to CP850.
             for (const Row& r : read_csv(d + "erros.csv"))
                 f.row({{"coderr", rt::Value(rt::VAL(col(r, 0)))}, {"GRAU", rt::Value(rt::VAL(col(r, 1)))},
                        {"PAGINA", rt::Value(rt::VAL(col(r, 2)))}, {"DESCRI", rt::Value(cp(col(r, 3)))}});
         }},
        {55, "BANCOS", fields({{"NUMBAN", 'C', 3, 0}, {"NOMEBAN", 'C', 120, 0}, {"OK", 'C', 1, 0}}),
         [](Filler& f, const std::string& d) {
             for (const Row& r : read_csv(d + "bancos.csv")) {
                 // The flag is trimmed and cut to its first character in lower case, so " S " is
                 // stored as "s". An empty flag becomes a single space.
                 const std::string ok = rt::ALLTRIM(col(r, 2));
                 f.row({{"NUMBAN", rt::Value(col(r, 0))},
                        {"NOMEBAN", rt::Value(cp(col(r, 1)))},
                        {"OK", rt::Value(ok.empty() ? std::string(" ") : rt::LOWER(ok.substr(0, 1)))}});
             }
         }},
        {58, "OCUPACAO", fields({{"CDPRO", 'C', 3, 0}, {"OCUPACAO", 'C', 69, 0}}),
         [](Filler& f, const std::string& d) { fill_text_codes(f, d, "ocupacoes.csv", "CDPRO", "OCUPACAO"); }},
        {59, "CODNATUR", fields({{"CODAT", 'C', 2, 0}, {"DESCRAT", 'C', 58, 0}}),
         [](Filler& f, const std::string& d) {
             // The code stays as raw text and only the description is converted.
             fill_text_codes(f, d, "natureza_ocupacao.csv", "CODAT", "DESCRAT");
         }},
        {60, "TABPAIS", fields({{"CODPAIS", 'C', 3, 0}, {"NOMPAIS", 'C', 50, 0}}),
         [](Filler& f, const std::string& d) { fill_text_codes(f, d, "paises.csv", "CODPAIS", "NOMPAIS"); }},
        {61, "TABEMBA",
         fields({{"CD_EX", 'C', 3, 0}, {"CIDADE", 'C', 30, 0}, {"NOMPAIS", 'C', 50, 0}, {"REPRESENTA", 'C', 30, 0}}),
         [](Filler&, const std::string&) {}},
        {62, "CONTAS",
         fields({{"CDCONTA", 'C', 4, 0}, {"NMDESCRICA", 'C', 60, 0}, {"PAGINA", 'N', 2, 0}, {"LINHA", 'N', 2, 0},
                 {"TEMCPF", 'C', 1, 0}, {"TEMCGC", 'C', 1, 0}, {"LIVROCX", 'C', 1, 0}, {"TEMDESCR", 'C', 1, 0},
                 {"CDSTATUS", 'C', 1, 0}}),
         // A starter chart: titles ("N") and detailed accounts ("S") whose
         // page and line pairs feed fields of the declaration tables.
         [](Filler& f, const std::string& d) {
             // Only the description is converted. The five flag columns are stored as given, and
             // page and line go through VAL.
             for (const Row& r : read_csv(d + "contas.csv"))
                 f.row({{"CDCONTA", rt::Value(col(r, 0))}, {"NMDESCRICA", rt::Value(cp(col(r, 1)))},
                        {"PAGINA", rt::Value(rt::VAL(col(r, 2)))}, {"LINHA", rt::Value(rt::VAL(col(r, 3)))},
                        {"TEMCPF", rt::Value(col(r, 4))}, {"TEMCGC", rt::Value(col(r, 5))},
                        {"LIVROCX", rt::Value(col(r, 6))}, {"TEMDESCR", rt::Value(col(r, 7))},
                        {"CDSTATUS", rt::Value(col(r, 8))}});
         }},
        {64, "TABMUNI", fields({{"NOMEMUNI", 'C', 30, 0}, {"NROMUNI", 'C', 4, 0}, {"UNIFED", 'C', 2, 0}}),
         [](Filler& f, const std::string& d) {
             // The states go in first as pseudo-municipalities such as "AC - Acre", numbered 0001
             // upward with UNIFED left blank. The municipalities follow with the CSV columns in
             // the order code, name, state.
             int n = 0;
             for (const auto& [uf, name] : states())
                 f.row({{"NOMEMUNI", rt::Value(std::string(uf) + " - " + cp(name))},
                        {"NROMUNI", rt::Value(rt::STRZERO(++n, 4))}});
             for (const Row& r : read_csv(d + "municipios.csv"))
                 f.row({{"NOMEMUNI", rt::Value(cp(col(r, 1)))},
                        {"NROMUNI", rt::Value(col(r, 0))},
                        {"UNIFED", rt::Value(col(r, 2))}});
         }},
        {65, "TABLOGR", fields({{"NOMELOGRA", 'C', 11, 0}}),
         [](Filler& f, const std::string& d) {
             // Each name is cut to 11 CP850 characters and then trimmed. Duplicates are compared
             // in upper case, so "Rua" followed by "RUA" keeps only the first spelling. Empty
             // names are skipped.
             std::set<std::string> seen;
             for (const Row& r : read_csv(d + "logradouros.csv")) {
                 const std::string name = rt::TRIM(rt::LEFT(cp(col(r, 0)), 11));
                 if (name.empty() || !seen.insert(rt::UPPER(name)).second) continue;
                 f.row({{"NOMELOGRA", rt::Value(name)}});
             }
         }},
        {66, "STATUS", fields({{"COD", 'N', 2, 0}, {"DESCRICAO", 'C', 13, 0}}),
         [](Filler& f, const std::string&) {
             // The codes 1, 2, 4, 7 and 9 are fixed here, with no CSV, so this table builds even
             // without a data folder.
             const std::pair<int, const char*> rows[] = {
                 {1, "Importada"}, {2, "Em digitação"}, {4, "Livro caixa"}, {7, "Transmitida"}, {9, "Pronta"}};
             for (const auto& [code, text] : rows)
                 f.row({{"COD", rt::Value(code)}, {"DESCRICAO", rt::Value(rt::utf8_to_cp850(text))}});
         }},
        {69, "CODABENS", fields({{"CODBEM", 'N', 3, 0}, {"DESCBENS", 'C', 60, 0}}),
         [](Filler&, const std::string&) {}},
        // The help texts, with their memo file HELPTXT.DBT.
        {45, "HELPTXT", help_text_schema(), [](Filler& f, const std::string& d) { fill_help_texts(f.t, d); }},
    };
    return refs;
}

// A linear search over the list; an unknown code gives nullptr.
const Reference* find(int code) {
    for (const Reference& r : references())
        if (r.code == code) return &r;
    return nullptr;
}

// The executable is found through the Linux /proc link. The result is empty when the link cannot
// be read.
std::string exe_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// A folder counts as holding the lists only when bens.csv is a regular file in it; the other lists
// are not checked, and a missing one yields an empty table.
bool has_lists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p / "bens.csv", ec);
}

// The key that tells a row of a completed table: the code of a payment,
// the topic of a help text.
const char* completion_key(int code) {
    // Only help texts (45) and payment codes (49) have a key. Every other code gets nullptr, which
    // makes complete_reference_table() return 0.
    switch (code) {
        case 45: return "NOME";
        case 49: return "CODDES";
        default: return nullptr;
    }
}

// Numbers are formatted by STR with width 10 and no decimals, and text is trimmed and upper-cased.
// Both tables go through the same formatting, so "abc " in one matches "ABC" in the other.
std::string key_of(tb::Table& t, const char* field) {
    const rt::Value v = t.get(field);
    return v.is_number() ? rt::STR(v.as_number(), 10, 0) : rt::UPPER(rt::ALLTRIM(v.as_string()));
}

// A shipped table built in the temporary folder, removed with its memos.
class ShippedCopy {
public:
    // The name carries the process id and the code, e.g. qvref1234_49.dbf, so two processes or two
    // codes never share a file.
    explicit ShippedCopy(int code)
        : path_((fs::temp_directory_path() / ("qvref" + std::to_string(::getpid()) + "_" + std::to_string(code) + ".dbf"))
                    .string()) {}
    // Removes the DBF and its DBT, ignoring errors. It runs even when the build failed or never
    // wrote the files.
    ~ShippedCopy() {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(tb::with_extension(path_, ".dbt"), ec);
    }
    // Copying is deleted so the files are removed by exactly one owner.
    ShippedCopy(const ShippedCopy&) = delete;
    ShippedCopy& operator=(const ShippedCopy&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The rows of `shipped` whose key `live` lacks, appended to `live` (which
// holds its file lock), every field taken over by name.
int add_missing_rows(tb::Table& live, tb::Table& shipped, const char* key) {
    std::set<std::string> have;
    // The keys are collected before anything is appended. Rows added in the loop below are not
    // added to `have`.
    for (live.go_top(); !live.eof(); live.skip(1)) have.insert(key_of(live, key));
    int added = 0;
    for (shipped.go_top(); !shipped.eof(); shipped.skip(1)) {
        if (have.count(key_of(shipped, key))) continue;
        // If an append fails the loop stops; the rows already added stay, and they are counted.
        if (!live.append_blank()) break;
        // Fields are matched by name. A shipped field the live table lacks is skipped, and a live
        // field the shipped table lacks stays blank.
        for (const tb::Field& f : shipped.fields())
            if (live.field_index(f.name) >= 0) live.put(f.name, shipped.get(f.name));
        // Each row is committed as soon as it is filled.
        live.commit();
        ++added;
    }
    return added;
}

}  // namespace

// Returns a copy of the listed layout, or nullopt for a code that is not a reference table.
std::optional<Structure> reference_schema(int code) {
    const Reference* r = find(code);
    if (!r) return std::nullopt;
    return r->schema;
}

int reference_code_of(std::string_view file_stem) {
    // The stem is upper-cased before the comparison, so "codbens" also gives 46.
    const std::string up = rt::UPPER(file_stem);
    for (const Reference& r : references())
        if (up == r.file) return r.code;
    return 0;
}

std::string reference_data_folder() {
    // When QV_DATA is set and non-empty, it is the only place looked at: without bens.csv there
    // the result is empty, with no fallback.
    if (const char* env = std::getenv("QV_DATA"); env && *env)
        return has_lists(env) ? with_separator(env) : std::string();
    const fs::path prog = common::fs_path(program_folder()) / "data";
    // Every folder found is passed through with_separator, because the builders append list names
    // straight onto it.
    if (has_lists(prog)) return with_separator(prog.string());
    const std::string exe = exe_folder();
    if (!exe.empty()) {
        for (const fs::path& p : {fs::path(exe) / "data", fs::path(exe) / ".." / "data",
                                  fs::path(exe) / ".." / ".." / "data"})
            if (has_lists(p)) return with_separator(fs::weakly_canonical(p).string());
    }
    return {};
}

bool build_reference_table(int code, const std::string& dbf_path, const std::string& data_folder) {
    const Reference* r = find(code);
    if (!r) return false;
    const std::string data = data_folder.empty() ? std::string() : with_separator(data_folder);
    // These codes are built even without a data folder. Every other code needs the lists and
    // returns false when there are none.
    const bool own_rows = code == 41 || code == 61 || code == 62 || code == 66 || code == 69;
    if (data.empty() && !own_rows) return false;
    // Built aside and renamed into place, so a half-written table is never seen.
    const std::string temp = dbf_path + "." + std::to_string(::getpid()) + ".tmp";
    // A table with memos gets its memo file beside it, renamed with it.
    const bool memos = std::any_of(r->schema.begin(), r->schema.end(), [](const FieldSpec& f) { return f.type == 'M'; });
    // When the schema has no memo field, the Fpt kind is passed to create_table().
    const std::string temp_memo = tb::with_extension(temp, ".dbt");
    // A separate workspace, so building the table leaves the program's open tables and selected
    // area alone.
    tb::Workspace local;
    try {
        tb::create_table(temp, r->schema, memos ? tb::MemoKind::Dbt : tb::MemoKind::Fpt);
        tb::OpenOptions opt;
        opt.exclusive = true;
        opt.structural_index = false;
        // The table is opened exclusively and without a structural index, in area 1 of the local
        // workspace.
        tb::Table& t = local.use_in(1, temp, opt);
        Filler filler{t};
        r->fill(filler, data);
        t.commit();
        // The table is closed before it is linked into place.
        local.close_all();
        // Several terminals started at once on a new program folder build
        // the same table: the first one placed stays, never replaced under
        // a terminal already opening it (or making its index files). The
        // memo file first: a table is never seen without its memos.
        const std::string placed = tb::resolve_path(dbf_path);
        // When the memo file cannot be linked into place, the temporary table is deleted instead
        // of placed, and the call still reports success.
        if (memos && !tb::link_into_place(tb::resolve_path(temp_memo), tb::with_extension(placed, ".dbt"))) {
            std::error_code ec;
            fs::remove(tb::resolve_path(temp), ec);
            return true;
        }
        // The result of linking the table itself is not checked; success is returned either way.
        tb::link_into_place(tb::resolve_path(temp), placed);
    } catch (const std::exception&) {
        local.close_all();
        std::error_code ec;
        fs::remove(tb::resolve_path(temp), ec);
        fs::remove(tb::resolve_path(temp_memo), ec);
        return false;
    }
    return true;
}

int complete_reference_table(int code) {
    const char* key = completion_key(code);
    const std::string data = reference_data_folder();
    if (!key || data.empty()) return 0;
    // The shipped copy is built in the temporary folder and removed when this function returns, on
    // every path.
    const ShippedCopy copy(code);
    if (!build_reference_table(code, copy.path(), data)) return 0;
    // The selected area is saved so it can be restored at the end.
    const int selected = ws().selected();
    const bool was_open = ws().table(code) != nullptr;
    // A table this call had to open, and could not, adds nothing.
    if (!was_open && !ABERTURA(code)) return 0;
    tb::Table& live = ws().current(code);
    int added = 0;
    try {
        tb::Workspace local;
        tb::OpenOptions opt;
        opt.read_only = true;
        opt.structural_index = false;
        tb::Table& shipped = local.use_in(1, copy.path(), opt);
        // When the file lock is not obtained, for example because another terminal holds the
        // table, nothing is added and 0 is returned.
        if (live.flock()) {
            added = add_missing_rows(live, shipped, key);
            live.unlock();
        }
        local.close_all();
    } catch (const std::exception&) {
        // A table that cannot take the rows now gets them at the next start.
    }
    // The record pointer is moved back to the top after the scan. The table is closed only if this
    // call opened it.
    live.go_top();
    if (!was_open) ws().close(code);
    ws().select(selected);
    return added;
}

// Existing DBF files are never rebuilt or overwritten. With no data folder, only the tables built
// without lists can be written.
int install_reference_tables(const std::string& program_folder_name) {
    const std::string data = reference_data_folder();
    const std::string folder = with_separator(program_folder_name);
    int written = 0;
    for (const Reference& r : references()) {
        const std::string dbf = os_name(folder + r.file + ".dbf");
        if (tb::file_exists(dbf)) continue;
        if (build_reference_table(r.code, dbf, data)) ++written;
    }
    return written;
}

}  // namespace qv::tables
