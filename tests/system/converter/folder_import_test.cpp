// The source folder's files, the import of a folder, and the receipt-number
// import.
#include <cstdio>
#include <filesystem>

#include "common/globals.hpp"
#include "converter/disk_import.hpp"
#include "runtime/core/text.hpp"
#include "tables/opening.hpp"
#include "system/converter/converter_fixture.hpp"

namespace qv::test_support {
namespace {

class FolderImport : public ConverterTest {
protected:
    // Puts the folder-import settings into the runtime variables. NOVIN starts false so the tests
    // can tell whether an import switched it on.
    void SetUp() override {
        ConverterTest::SetUp();
        auto& v = rt::variables();
        v.set("OPCAO_1", rt::Value(3));
        v.set("ROTAREANT", rt::Value(source));
        v.set("DIRINST", rt::Value(prog));
        v.set("NOVIN", rt::Value(false));
    }
};

// declaration_files picks the .dec, .dbk and .bak files whatever their case and leaves out d.txt.
// The expected vector fixes the order the function returns, which is not alphabetical.
TEST_F(FolderImport, FilesAreFoundByExtensionWhateverTheirCase) {
    for (const char* name : {"a.dec", "B.DBK", "c.Bak", "d.txt", "e.DEC"}) write_file(source + name, "x");
    std::vector<std::string> names;
    for (const auto& f : converter::declaration_files(source)) names.push_back(std::filesystem::path(f).filename());
    EXPECT_EQ(names, (std::vector<std::string>{"B.DBK", "a.dec", "e.DEC", "c.Bak"}));
}

// Both files carry a 2010 header, so each is left out. The message counts the two files found, no
// row is written, and NOVIN stays false.
TEST_F(FolderImport, AFolderOfOlderDeclarationsImportsNothing) {
    for (const char* name : {"a.DEC", "b.DEC"})
        write_file(source + name, declaration_text({header(2010), identification("11111111111", "ANA")}));
    // The form as proposed, read again, accepted with Esc; then the files
    // left out, and the message.
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ESC, rt::key::ENTER, rt::key::ENTER});
    // The header year alone decides here: the identification records are well formed, yet nothing
    // reaches the base.
    converter::CONVDISCO(converter::kFullImport);
    EXPECT_TRUE(term->showed("Na pasta existem 2 declarações, mas não de 2011 ou 2012"));
    EXPECT_TRUE(rows(9, "11111111111").empty());
    EXPECT_FALSE(common::Global("NOVIN").value().as_bool());
}

// Two 2012 files for different taxpayers, both marked, should give exactly one row each in table 9
// and turn NOVIN on.
TEST_F(FolderImport, MarkedTaxpayersAreConverted) {
    write_file(source + "a.DEC", declaration_text({header(2012), identification("11111111111", "ANA")}));
    write_file(source + "b.DEC", declaration_text({header(2012), identification("22222222222", "BRUNO")}));
    // Form, then the pick list: Alt+= marks every row, Esc starts.
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ESC, 387, rt::key::ESC});
    converter::CONVDISCO(converter::kFullImport);
    // CRIA_BASE is called before reading back, so the rows counted are the ones CONVDISCO wrote.
    ASSERT_TRUE(converter::CRIA_BASE());
    EXPECT_EQ(rows(9, "11111111111").size(), 1u);
    EXPECT_EQ(rows(9, "22222222222").size(), 1u);
    EXPECT_TRUE(common::Global("NOVIN").value().as_bool());
}

// A file refused (cut short) is counted apart from a file whose taxpayer
// is there already (last year's file of a registered taxpayer).
TEST_F(FolderImport, RefusedFilesAreCountedApartFromExistingTaxpayers) {
    // CARLA is registered first through a normal conversion. c.DEC, her 2011 file, then meets a
    // taxpayer already present. base.DEC is removed afterwards so the listing sees only a, b and
    // c.
    ASSERT_TRUE(convert("base.DEC", declaration_text({header(2012), identification("33333333333", "CARLA")})));
    const std::string whole = declaration_text({header(2012), identification("11111111111", "ANA")});
    write_file(source + "a.DEC", whole);
    // Passing false to declaration_text builds the cut-short file that convert_marked must refuse.
    write_file(source + "b.DEC", declaration_text({header(2012), identification("22222222222", "BRUNO")}, false));
    write_file(source + "c.DEC", declaration_text({header(2011), identification("33333333333", "CARLA")}));
    std::remove((source + "base.DEC").c_str());
    // The pick list in area 70 is built by hand here, not through the keyboard. It is emptied,
    // filled by list_taxpayers (three files), and every row is marked by setting IMPRE to "S".
    ASSERT_TRUE(tables::ABERTURA(70));
    auto& list = tables::ws().current(70);
    list.zap();
    ASSERT_EQ(converter::list_taxpayers(converter::declaration_files(source)), 3);
    for (list.go_top(); !list.eof(); list.skip(1)) {
        list.put("IMPRE", rt::Value("S"));
        list.commit();
    }
    report.clear();
    // Each marked file lands in exactly one counter: a converted, b refused, c existing, and none
    // left. Only the refused file writes a report line; the existing taxpayer adds none.
    const converter::Counters c = converter::convert_marked(converter::kFullImport, source, report);
    EXPECT_EQ(c.to_convert, 3);
    EXPECT_EQ(c.converted, 1);
    EXPECT_EQ(c.existing, 1);
    EXPECT_EQ(c.refused, 1);
    EXPECT_EQ(c.left, 0);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0], "b.DEC: arquivo incompleto, nada convertido");
}

// Esc at the pick list with no row marked stops the run with the message, and the base stays
// without ANA.
TEST_F(FolderImport, NothingMarkedIsSaidAndNothingConverted) {
    write_file(source + "a.DEC", declaration_text({header(2012), identification("11111111111", "ANA")}));
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ESC, rt::key::ESC, rt::key::ENTER});
    converter::CONVDISCO(converter::kFullImport);
    EXPECT_TRUE(term->showed("Nenhum contribuinte foi marcado para a conversão."));
    ASSERT_TRUE(converter::CRIA_BASE());
    EXPECT_TRUE(rows(9, "11111111111").empty());
}

// The register row is created with a blank receipt, and the same row is then updated by each case
// in turn. The cases depend on their order.
TEST_F(FolderImport, ReceiptNumbersOnly) {
    const std::string cpf = "11111111111";
    // The third header argument is the receipt. A single blank makes the first case start from an
    // empty previous receipt.
    ASSERT_TRUE(convert("base.DEC", declaration_text({header(2012, "IRPF    ", " "), identification(cpf, "ANA")})));
    const auto reg = rows(9, cpf).at(0);
    struct Case {
        int year;
        const char* receipt;
        const char* current;    // RECIBOATU after the import
        const char* previous;   // RECIBOANT after the import
    };
    // Last year's receipt fills only an empty previous receipt.
    const Case cases[] = {{2011, "1234567890", "", "123456789091"},
                          {2011, "9999999999", "", "123456789091"},
                          {2012, "1234567890", "123456789091", ""}};
    // Each pass rewrites r.DEC in receipts-only mode. The stored value is 12 characters beginning
    // with the ten given. The second 2011 receipt leaves the previous one as it was, since it is
    // no longer empty. The 2012 case fills the current receipt and expects the previous one blank
    // afterwards.
    for (const auto& c : cases) {
        ASSERT_TRUE(convert("r.DEC", declaration_text({header(c.year, "IRPF    ", c.receipt), identification(cpf, "ANA")}),
                            converter::kReceiptsOnly))
            << c.year << c.receipt;
        EXPECT_EQ(rt::RTRIM(text(9, reg, "RECIBOATU")), c.current) << c.year << c.receipt;
        EXPECT_EQ(rt::RTRIM(text(9, reg, "RECIBOANT")), c.previous) << c.year << c.receipt;
    }
    // A taxpayer missing from the register is not created.
    keys({rt::key::ENTER});
    EXPECT_FALSE(convert("x.DEC", declaration_text({header(2012), identification("22222222222", "BRUNO")}),
                         converter::kReceiptsOnly));
    EXPECT_TRUE(rows(9, "22222222222").empty());
}

}  // namespace
}  // namespace qv::test_support

namespace qv::test_support {
namespace {

// The files of the folder the list leaves out are named once, before the
// list, each with its reason.
TEST_F(FolderImport, FilesLeftOutOfTheListAreNamedOnce) {
    // Each file breaks the list's rules in its own way, except a.DEC: empty, bytes that are not a
    // declaration, a header with no record 16, a 2010 year, and a name with a byte that cannot be
    // read.
    const std::string good = declaration_text({header(2012), identification("11111111111", "ANA")});
    const std::pair<std::string, std::string> files[] = {
        {"a.DEC", good},
        {"b.DEC", ""},
        {"c.DEC", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"d.DEC", header(2012).text() + "\r\n"},
        {"e.DEC", declaration_text({header(2010), identification("22222222222", "BRUNO")})},
        {"f\xFF.DEC", good},
    };
    for (const auto& [name, bytes] : files) write_file(source + name, bytes);
    // This sequence has one more Enter before the pick list's Esc than the other folder tests, to
    // pass the screen that names the left-out files.
    keys({rt::key::ENTER, rt::key::ENTER, rt::key::ENTER, rt::key::ESC, rt::key::ENTER, rt::key::ESC, rt::key::ENTER});
    converter::CONVDISCO(converter::kFullImport);
    // Every screen snapshot is joined so the title can be counted. find equal to rfind means it
    // appears exactly once.
    const std::string said = term->all_snapshots();
    const std::string title = "Arquivos da pasta deixados de fora da lista:";
    EXPECT_NE(said.find(title), std::string::npos) << said;
    EXPECT_EQ(said.find(title), said.rfind(title)) << "said more than once";
    // The unreadable name byte is shown as '?'. The 2010 file gets the same reason as the
    // non-declaration bytes.
    for (const char* line : {"f?.DEC: nome do arquivo ilegível", "b.DEC: arquivo vazio",
                             "c.DEC: não é uma declaração de 2011 ou 2012", "d.DEC: só o cabeçalho, sem o registro 16",
                             "e.DEC: não é uma declaração de 2011 ou 2012"})
        EXPECT_NE(said.find(line), std::string::npos) << line;
    // The good file must not be named among the ones left out.
    EXPECT_EQ(said.find("a.DEC:"), std::string::npos);
}

}  // namespace
}  // namespace qv::test_support
