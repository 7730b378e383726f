// The routes a print run takes from the terminal's settings: the shipped
// printer types, the output file kept in the work folder, ports that must
// exist, printer queues through a recording lp, and the "NAO DOS" file
// handed to the companion print program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "../system_fixture.hpp"
#include "common/globals.hpp"
#include "printing/nao_dos_job.hpp"
#include "printing/print_target.hpp"
#include "printing/printer_dialog.hpp"
#include "printing/printer_record.hpp"
#include "runtime/core/text.hpp"
#include "runtime/os/print_device.hpp"
#include "runtime/os/text_print.hpp"
#include "runtime/table/table.hpp"
#include "shell/routine_registry.hpp"
#include "tables/opening.hpp"
#include "tables/state.hpp"

namespace qv::printing {
namespace {

using common::Global;
namespace fs = std::filesystem;

// Reads the file as raw bytes, with no newline translation. A file that cannot be opened gives an
// empty string, because the stream fails before the first read.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The recording lp of the repository first on the search path, its log in
// the test's folder, for the life of the object.
class RecordingLp {
public:
    // Puts the repository's tests/tools folder ahead of the current PATH, so the `lp` found there
    // runs before any other. QV_LP_LOG tells it where to log and QV_LP_STATUS which exit status to
    // return. An unset PATH is saved as the empty string, so the destructor always has a value to
    // put back.
    RecordingLp(const std::string& folder, int status) : log_(folder + "/lp.log") {
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", (std::string(QV_SOURCE_DIR) + "/tests/tools:" + old_path_).c_str(), 1);
        ::setenv("QV_LP_LOG", log_.c_str(), 1);
        ::setenv("QV_LP_STATUS", std::to_string(status).c_str(), 1);
    }
    // Puts back the saved PATH and removes both variables, so only tests that build a RecordingLp
    // reach the recording lp. An unset PATH comes back set but empty.
    ~RecordingLp() {
        ::setenv("PATH", old_path_.c_str(), 1);
        ::unsetenv("QV_LP_LOG");
        ::unsetenv("QV_LP_STATUS");
    }
    // Gives the arguments the recording lp logged; the tests search them as one argument per line.
    std::string arguments() const { return read_all(log_); }
    // Gives the body of job n, read from the log path with ".n" appended. The tests count n from
    // 1.
    std::string job(int n) const { return read_all(log_ + "." + std::to_string(n)); }

private:
    // log_ is fixed at construction; old_path_ is the PATH that was in force before the
    // constructor changed it.
    std::string log_, old_path_;
};

// Each test starts with a work folder under root that LOCTRAB names, user "03", a single-blank
// ARQ_IMP, and empty control strings and network printer name, so the print routes see known
// settings.
class PrintRoutes : public test_support::FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        // The trailing slash matters: the tests compare print_target_name() with work plus a bare
        // file name.
        work = root + "/work/";
        fs::create_directories(work);
        Global{"LOCTRAB"}.set(rt::Value(work));
        Global{"NUSU"}.set(rt::Value("03"));
        // ARQ_IMP starts as one blank; the queue tests check that PREP_IMP writes the chosen queue
        // name into it.
        Global{"ARQ_IMP"}.set(rt::Value(" "));
        // STRING0 and STRING1 start empty, so the grid test sees CONFIMP fill them from the chosen
        // printer.
        for (const char* name : {"STRING0", "STRING1", "NOMEREDE"}) Global{name}.set(rt::Value(""));
    }
    // Closes the printer output, clears the port folder and sends output back to the screen before
    // the base teardown. A test that stops halfway therefore leaves no open device or redirected
    // output for the next test.
    void TearDown() override {
        rt::os::printer().close();
        rt::os::set_port_folder({});
        set_device(Device::Screen);
        FoldersTest::TearDown();
    }
    // Writes all five printer settings at once: type name, LPT and COM numbers, output file name
    // and location, which is "L" by default and "R" in the network tests.
    void settings(const char* type, int lpt, int com, const char* file, const char* where = "L") {
        Global{"NOMEIMP"}.set(rt::Value(type));
        Global{"NROLPT"}.set(rt::Value(lpt));
        Global{"NROCOM"}.set(rt::Value(com));
        Global{"SAIDAPR"}.set(rt::Value(file));
        Global{"LOCIMPR"}.set(rt::Value(where));
    }
    std::string work;
};

TEST_F(PrintRoutes, TheShippedPrinterTypesAreChosenInTheirGrid) {
    shell::register_system_routines();
    // Table 41 holds the printer types the grid offers, so it must open.
    ASSERT_TRUE(tables::ABERTURA(41));
    rt::table::Table& types = tables::ws().current(41);
    // The four types the shipped table must hold, in record order, each with its first sequence as
    // stored text.
    const std::pair<const char*, const char*> shipped[] = {
        {"NAO DOS", ""}, {"TEXTO SIMPLES", ""}, {"MATRICIAL ESCP", "<015>"}, {"LASER PCL", "<ESC>(s16.67H"}};
    ASSERT_EQ(types.lastrec(), 4u);
    for (std::uint32_t r = 1; r <= 4; ++r) {
        types.go_to(r);
        EXPECT_EQ(rt::TRIM(types.get("NOMEIMP").as_string()), shipped[r - 1].first);
        EXPECT_EQ(rt::TRIM(types.get("SEQ1").as_string()), shipped[r - 1].second);
        // Only the first row, NAO DOS, starts confirmed.
        EXPECT_EQ(types.get("CONFIM").as_string(), r == 1 ? "S" : "N");
    }
    // Starting from NAO DOS means the mark has to move to reach the dot-matrix row.
    Global{"NOMEIMP"}.set(rt::Value("NAO DOS"));
    CRIA_SEQ();
    // "Impressora", Enter in its field opens the grid: the mark moves from
    // the first row to the dot-matrix printer (a mark keeps the cursor on
    // the marks: the second "S" marks again, it renames nothing), Esc
    // leaves grid and dialog.
    keys({rt::key::ENTER, rt::key::ENTER, 'N', rt::key::DOWN, rt::key::DOWN, 'S', 'S', rt::key::ESC, rt::key::ESC});
    CONFIMP();
    // Reopens 41 and reads every row again: choosing a printer must leave the shipped names as
    // they were.
    ASSERT_TRUE(tables::ABERTURA(41));
    for (std::uint32_t r = 1; r <= 4; ++r) {
        tables::ws().current(41).go_to(r);
        EXPECT_EQ(rt::TRIM(tables::ws().current(41).get("NOMEIMP").as_string()), shipped[r - 1].first);
    }
    EXPECT_TRUE(term->showed("Nome Impressora"));
    EXPECT_TRUE(term->showed("LASER PCL"));
    // The chosen type becomes the terminal's setting, and STRING1 and STRING0 receive the control
    // bytes the test expects for that type.
    EXPECT_EQ(Global{"NOMEIMP"}.text(), "MATRICIAL ESCP");
    EXPECT_EQ(Global{"STRING1"}.text(), "\x0F");
    EXPECT_EQ(Global{"STRING0"}.text(), "\x12");
    // The choice is also stored in table 57, in the record keyed by the user number "03" from
    // SetUp; SEQ3 keeps its sequence as text.
    ASSERT_TRUE(tables::ABERTURA(57));
    rt::table::Table& record = tables::ws().current(57);
    ASSERT_TRUE(record.seek(rt::Value("03")));
    EXPECT_EQ(rt::TRIM(record.get("NOMEIMP").as_string()), "MATRICIAL ESCP");
    EXPECT_EQ(rt::TRIM(record.get("SEQ3").as_string()), "<014>//<020>");
}

// A clerk types one key at a time: a look for a key already typed finds none.
class OneKeyAtATime : public test_support::RecordingBackend {
public:
    // A wait of 0 is only a look-ahead. Answering 0 there makes every look-ahead find nothing,
    // while real waits still take the queued keys one by one.
    int read_key(int timeout_ms) override { return timeout_ms == 0 ? 0 : RecordingBackend::read_key(timeout_ms); }
};

TEST_F(PrintRoutes, TheDialogsHelpLineFollowsItsBar) {
    auto typing = std::make_unique<OneKeyAtATime>();
    // The raw pointer is taken before ownership moves to the runtime, so the snapshots stay
    // readable through term.
    term = typing.get();
    rt::set_backend(std::move(typing));
    keys({rt::key::DOWN, rt::key::ESC});
    CONFIMP();
    // One snapshot for each bar position: the first before DOWN, the second after it.
    ASSERT_EQ(term->snapshots.size(), 2u);
    EXPECT_NE(term->snapshots[0].find("Informa ou modifica o nome e tipo da impressora"), std::string::npos);
    EXPECT_NE(term->snapshots[1].find("Informa ou modifica a porta de comunicação da impressora"), std::string::npos)
        << term->snapshots[1];
    // find_first_not_of(' ') returning npos means the status line holds only blanks after Esc.
    EXPECT_EQ(status_line().find_first_not_of(' '), std::string::npos) << "the help goes with the dialog";
}

// The port form says where the printer is as soon as it opens.
TEST_F(PrintRoutes, TheOutputPortFormSaysWhereThePrinterIs) {
    // LOCIMPR is "R" before the dialog opens; the port form must show it the moment it appears.
    settings("MATRICIAL ESCP", 0, 0, "", "R");
    // DOWN reaches the port item, Enter opens its form, and the two Esc close the form and then
    // the dialog.
    keys({rt::key::DOWN, rt::key::ENTER, rt::key::ESC, rt::key::ESC});
    CONFIMP();
    EXPECT_TRUE(term->showed("Impressora (L/R)  R       na Rede")) << term->all_snapshots();
}

TEST_F(PrintRoutes, TheOutputFileStaysTheClerksAndInTheWorkFolder) {
    // Each case pairs a printer type and the clerk's SAIDAPR text with the file name the target
    // must get inside work. NAO DOS ignores the setting and uses NAO-DOS.TXT. Trailing blanks are
    // cut, "../" and DOS folders are cut back to the last name, and ".." alone falls back to
    // RELATOR.TXT.
    struct Case {
        const char* type;
        const char* file;
        std::string target;
    } cases[] = {
        {"NAO DOS", "meuarq  ", "NAO-DOS.TXT"},
        {"MATRICIAL ESCP", "meuarq  ", "meuarq.TXT"},
        {"MATRICIAL ESCP", "../EVIL", "EVIL.TXT"},
        {"MATRICIAL ESCP", "..", "RELATOR.TXT"},
        {"MATRICIAL ESCP", "c:\\x\\LISTA", "LISTA.TXT"},
    };
    for (const auto& c : cases) {
        settings(c.type, 0, 0, c.file);
        // Every expected name is work plus a bare name, so no setting reaches outside the work
        // folder.
        EXPECT_EQ(print_target_name(), work + c.target) << c.file;
        // Working out the target never rewrites SAIDAPR; the clerk's text stays exactly as typed.
        EXPECT_EQ(Global{"SAIDAPR"}.text(), c.file) << "the setting is the clerk's";
    }
    // The name check refuses parent steps, backslashes and ".." alone, and accepts a plain name
    // with trailing blanks.
    EXPECT_FALSE(valid_output_file_name("../EVIL"));
    EXPECT_FALSE(valid_output_file_name("a\\b"));
    EXPECT_FALSE(valid_output_file_name(".."));
    EXPECT_TRUE(valid_output_file_name("LISTA   "));

    // End to end: output for "../EVIL" lands in work/EVIL.TXT and nothing is written one level up
    // in root.
    settings("MATRICIAL ESCP", 0, 0, "../EVIL");
    ASSERT_TRUE(PREP_IMP());
    rt::os::printer().say(0, 0, "x");
    ASSERT_TRUE(close_print_target());
    EXPECT_EQ(read_all(work + "EVIL.TXT"), "x");
    EXPECT_FALSE(exists(root + "/EVIL.TXT"));
}

TEST_F(PrintRoutes, APortIsOnlyTheDeviceThatIsThere) {
    // Ports are looked up as files in root, so a port exists only while its file does.
    rt::os::set_port_folder(root);
    Global{"NOMEREDE"}.set(rt::Value(""));   // no printer to ask: the port counts as ready
    // LPT1 is set; the lp0 file below is the device it opens.
    settings("MATRICIAL ESCP", 1, 0, "");
    // Enter dismisses the error message.
    keys({rt::key::ENTER});
    // Without the file, PREP_IMP fails, creates no file, and leaves output on the screen.
    EXPECT_FALSE(PREP_IMP());
    EXPECT_TRUE(term->showed("Não foi possível abrir a saída da impressão: LPT1"));
    EXPECT_FALSE(exists(root + "/lp0"));
    EXPECT_EQ(device(), Device::Screen);

    // Creating the file is enough: the same settings then open it and the printed text lands in
    // it.
    std::ofstream(root + "/lp0").close();   // the device is there
    ASSERT_TRUE(PREP_IMP());
    rt::os::printer().say(0, 0, "linha");
    ASSERT_TRUE(close_print_target());
    EXPECT_EQ(read_all(root + "/lp0"), "linha");
}

TEST_F(PrintRoutes, AQueueTakesTheJobRawAndARefusedJobIsKept) {
    // The job mixes control bytes, a CRLF, a 100-column line and a form feed, so any change lp
    // made to the bytes would show.
    const std::string job = "\x12" "Nome: Fulano\r\n\x0F" + std::string(100, '-') + "\f";
    // With status 0 the recording lp accepts the job; with 1 it refuses it.
    for (const int status : {0, 1}) {
        RecordingLp lp(root, status);
        settings("MATRICIAL ESCP", 1, 0, "", "R");
        Global{"NROLPT"}.set(rt::Value(0));
        Global{"NROCOM"}.set(rt::Value(1));
        // With a queue named, PREP_IMP copies the name into ARQ_IMP, even though the LPT/COM
        // numbers are set too.
        Global{"NOMEREDE"}.set(rt::Value("FILA1"));
        ASSERT_TRUE(PREP_IMP());
        EXPECT_EQ(Global{"ARQ_IMP"}.text(), "FILA1");
        rt::os::printer().write_raw(job);
        // Enter answers the refusal message on the pass where lp returns 1.
        keys({rt::key::ENTER});
        // close_print_target succeeds only when lp returns 0.
        EXPECT_EQ(close_print_target(), status == 0);
        const std::string args = lp.arguments();
        // "-o raw" and "-d FILA1" must appear in this order, one argument per line.
        EXPECT_NE(args.find("-o\nraw\n-d\nFILA1\n"), std::string::npos) << args;
        EXPECT_EQ(lp.job(status + 1), job) << "byte for byte";
        // A kept job is a file in work whose name starts with "FILA-"; an accepted job leaves none
        // behind.
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(work))
            if (e.path().filename().string().rfind("FILA-", 0) == 0) kept.push_back(e.path());
        if (status == 0) {
            EXPECT_TRUE(kept.empty());
            continue;
        }
        // On refusal the clerk sees lp's own error, exactly one copy is kept, its path is shown,
        // and the copy holds the job byte for byte.
        EXPECT_TRUE(term->showed("A impressora FILA1 não aceitou a impressão:"));
        EXPECT_TRUE(term->showed("lp: Error - The printer or class does not exist."));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(term->showed("O texto ficou guardado em"));
        EXPECT_TRUE(term->showed(kept[0].string()));
        EXPECT_EQ(read_all(kept[0].string()), job);
    }
}

// A printer of the network that no one named: the spooler's default queue;
// without one either, the clerk is told and nothing is left behind.
TEST_F(PrintRoutes, AnUnnamedNetworkPrinterIsTheSpoolersDefault) {
    // A network printer with NOMEREDE left empty by SetUp, so no queue is named.
    settings("MATRICIAL ESCP", 1, 0, "", "R");
    {
        // The inner scope removes the recording lp before the second half; with tests/tools first
        // on PATH, the default lookup gives FILA1.
        RecordingLp lp(root, 0);
        ASSERT_TRUE(PREP_IMP());
        EXPECT_EQ(Global{"ARQ_IMP"}.text(), "FILA1");
        rt::os::printer().say(0, 0, "texto");
        EXPECT_TRUE(close_print_target());
        EXPECT_NE(lp.arguments().find("-d\nFILA1\n"), std::string::npos) << lp.arguments();
    }
    // A spooler without a default printer.
    std::ofstream(root + "/lpstat") << "#!/bin/sh\necho 'no system default destination'\nexit 1\n";
    ::chmod((root + "/lpstat").c_str(), 0755);
    // The lpstat written into root reports that there is no default and exits 1. It goes first on
    // PATH only for the PREP_IMP call, and the old PATH comes back right after it.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (root + ":" + path).c_str(), 1);
    keys({rt::key::ENTER});
    EXPECT_FALSE(PREP_IMP());
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(term->showed("Não há impressora da Rede indicada nem impressora padrão."));
    // work is empty: no job file is made while no queue is known.
    EXPECT_TRUE(fs::is_empty(work)) << "no job left unsent";
}

TEST_F(PrintRoutes, TheNaoDosFileGoesToThePrintProgramAndIsReprinted) {
    // The built qvprint is copied into the program folder that ARQDEF names below, which is where
    // IMP_TXT looks for it first.
    fs::copy_file(std::string(QV_BINARY_DIR) + "/qvprint", prog + "qvprint");
    Global{"ARQDEF"}.set(rt::Value(prog));
    // MOSTEL and MOSIMP "N" mean no preview and no queue choice, so the print program runs without
    // asking anything.
    Global{"MOSTEL"}.set(rt::Value("N"));
    Global{"MOSIMP"}.set(rt::Value("N"));
    // SALA2 is the queue passed to the print program and then on to lp with -d.
    Global{"NOMEREDE"}.set(rt::Value("SALA2"));
    settings("NAO DOS", 0, 0, "meuarq");
    for (const int status : {0, 1}) {
        RecordingLp lp(root, status);
        // ARQ_IMP is blanked on each pass, as at the end of a run, before PREP_IMP prepares the
        // file again.
        Global{"ARQ_IMP"}.set(rt::Value(" "));
        ASSERT_TRUE(PREP_IMP());
        // Two lines, a page break, then a third line on the new page.
        rt::os::printer().say(0, 0, "Declara\x87\xC6o");   // CP850
        rt::os::printer().say(1, 0, std::string(120, '='));
        rt::os::printer().eject();
        rt::os::printer().say(0, 0, "fim");
        // Enter answers the print program's refusal message on the status 1 pass.
        keys({rt::key::ENTER});
        IMP_TXT(1);
        const std::string args = lp.arguments();
        EXPECT_NE(args.find("-d\nSALA2\n-t\nNAO-DOS.TXT\n"), std::string::npos) << args;
        // A line of 120 columns puts the whole job at the condensed pitch.
        EXPECT_NE(args.find("-o\ncpi=17\n"), std::string::npos) << args;
        // The file reaches lp converted: line ends become "\n", the page break stays a form feed,
        // and the accented word arrives as the text written here.
        EXPECT_EQ(lp.job(1), "Declaração\n" + std::string(120, '=') + "\ffim");
        // The print program names SALA2 in its refusal only when lp returned 1.
        EXPECT_EQ(status == 1, term->showed("qvprint: a impressora SALA2 não aceitou a impressão:"));
        EXPECT_EQ(Global{"SAIDAPR"}.text(), "meuarq");
        // Both logs are removed, so the next pass's job(1) holds only that pass's job.
        fs::remove(root + "/lp.log");
        fs::remove(root + "/lp.log.1");
    }
    // The reprint item, after the run's end blanked the target.
    RecordingLp again(root, 0);
    Global{"ARQ_IMP"}.set(rt::Value(" "));
    // Item 2 prints NAO-DOS.TXT again as it was left in work, so the job matches the first one.
    IMP_TXT(2);
    EXPECT_EQ(again.job(1), "Declaração\n" + std::string(120, '=') + "\ffim");

    // With the text shown first and the printers offered, the print program
    // asks on the terminal: the text read and left ("S"), nothing is
    // printed; read, printed ("I") on the spooler's queue offered first
    // (Enter), it goes there.
    Global{"MOSTEL"}.set(rt::Value("S"));
    Global{"MOSIMP"}.set(rt::Value("S"));
    // "S" reads the text and leaves it, so nothing reaches lp. "I" prints, and the extra Enter
    // takes the first queue offered.
    for (const std::string answers : {"S\n", "I\n\n"}) {
        RecordingLp lp(root, 0);
        std::ofstream(root + "/answers") << answers;
        // stdin is saved and then replaced by the answers file, because the print program asks on
        // the terminal. Afterwards the old stdin is put back and both extra descriptors are
        // closed.
        const int keyboard = ::dup(STDIN_FILENO);
        const int file = ::open((root + "/answers").c_str(), O_RDONLY);
        ::dup2(file, STDIN_FILENO);
        IMP_TXT(2);
        ::dup2(keyboard, STDIN_FILENO);
        ::close(file);
        ::close(keyboard);
        // "-d FILA1" shows up only for the "I" answers.
        EXPECT_EQ(lp.arguments().find("-d\nFILA1\n") != std::string::npos, answers != "S\n") << lp.arguments();
    }

    // Without the print program the clerk is told where the text is.
    fs::remove(prog + "qvprint");
    // The old PATH is saved because it is replaced by a folder with nothing in it, so no qvprint
    // is found there either.
    const char* path = std::getenv("PATH");
    const std::string old_path = path ? path : "";
    ::setenv("PATH", "/nowhere", 1);
    // Enter dismisses the message.
    keys({rt::key::ENTER});
    IMP_TXT(2);
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_TRUE(term->showed("O programa de impressão qvprint não foi encontrado."));
    // The message points to the file left in the work folder.
    EXPECT_TRUE(term->showed("O texto ficou em " + work + "NAO-DOS.TXT"));
}

TEST(PrintProgram, TheCommandLineAndTheTextItPrints) {
    std::string error;
    // The command line is the file, the column count, a slash-joined mode word, then an optional
    // "-d" with a queue.
    const auto job = rt::os::parse_text_job({"/tmp/NAO-DOS.TXT", "80", "pre/sel", "-d", "SALA2"}, error);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->file, "/tmp/NAO-DOS.TXT");
    EXPECT_EQ(job->columns, 80);
    EXPECT_EQ(job->queue, "SALA2");
    EXPECT_EQ(rt::os::parse_text_job({"/tmp/a.txt", "132", "sel"}, error)->columns, 132);
    // No arguments, an unknown option, and "-d" with no queue after it all fail to parse.
    EXPECT_FALSE(rt::os::parse_text_job({}, error));
    EXPECT_FALSE(rt::os::parse_text_job({"/tmp/a.txt", "-x"}, error));
    EXPECT_FALSE(rt::os::parse_text_job({"/tmp/a.txt", "-d"}, error));
    // "pre/sel" sets both preview and choose; "pre" alone leaves choose off.
    EXPECT_TRUE(job->preview && job->choose);
    EXPECT_FALSE(rt::os::parse_text_job({"/tmp/a.txt", "80", "pre"}, error)->choose);

    // The text read page by page (3 lines and the question a page) and
    // printed or left; the printer chosen by its number.
    const std::pair<const char*, bool> previews[] = {{"\nI\n", true}, {"\nS\n", false}, {"\n\nx\n", false}};
    // With 4 screen rows a page shows 3 text lines and the prompt, and the form feed shows only as
    // a line break. After Enter, "I" prints, "S" leaves, and anything else leaves too.
    for (const auto& [answers, printed] : previews) {
        std::istringstream keys(answers);
        std::ostringstream screen;
        EXPECT_EQ(rt::os::preview_text("a\nb\fc\nd\ne", 4, keys, screen), printed) << answers;
        EXPECT_EQ(screen.str().find("a\nb\nc\n-- Enter: continua"), 0u) << screen.str();
    }
    struct Choice {
        const char* answers;
        std::optional<std::string> queue;
    } choices[] = {{"\n", "SALA2"}, {"1\n", "FILA1"}, {"9\nx\n3\n", "FILA3"}, {"S\n", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : choices) {
        std::istringstream keys(c.answers);
        std::ostringstream screen;
        EXPECT_EQ(rt::os::choose_queue({"FILA1", "SALA2", "FILA3"}, "SALA2", keys, screen), c.queue) << c.answers;
    }

    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb\f", "a\nb\f"},
        {"\x12" "normal\x0F" "condensado\x0E" "largo\x14", "normalcondensadolargo"},
        {"\x1B" "&l0E\x1B" "&l74P" "topo\x1B(s16.67H" "x\x1B" "2y", "topoxy"},
        {"\x87\xC6o \xA0", "ção á"},
    };
    // printable_text turns CRLF into LF, keeps form feeds, drops single control bytes and escape
    // sequences, and gives the accented letters as the expected text shows.
    for (const auto& c : cases) EXPECT_EQ(rt::os::printable_text(c.in), c.out) << c.in;
    // Width counts characters, not bytes, and a form feed ends a line too: "ção" is 3, so "abcde"
    // at 5 is the widest. A tab moves to column 8, so "\tx" is 9.
    EXPECT_EQ(rt::os::widest_line("ção\nabcde\f12"), 5);
    EXPECT_EQ(rt::os::widest_line("\tx"), 9);
    // Up to 80 columns is 10 cpi, 81 to 96 is 12, and 97 or more is 17; the pairs sit on each side
    // of both limits.
    const std::pair<int, int> pitches[] = {{80, 10}, {81, 12}, {96, 12}, {97, 17}, {136, 17}};
    for (const auto& [columns, cpi] : pitches) EXPECT_EQ(rt::os::pitch_for(columns), cpi) << columns;
}

}  // namespace
}  // namespace qv::printing
