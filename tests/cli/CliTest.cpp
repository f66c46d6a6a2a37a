// Golden tests of lantrevo-cli: what it wrote, what it printed and its exit
// status, and that a failing run leaves the document and tables as they were.
#include "DbfDump.h"
#include "ImportRun.h"
#include "Process.h"
#include "ScriptedFrontend.h"
#include "SimulatedTimetabler.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace lantrevo {
namespace {

using test::ProcessResult;
using test::readFile;

const std::string kCli = std::string(LANTREVO_BIN_DIR) + "/lantrevo-cli";
const std::string kData = std::string(LANTREVO_TEST_DATA);
const char* const kTables[] = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"};

struct CliFixture : ::testing::Test {
    test::TempDir tmp;
    std::filesystem::path driveC = tmp / "drive_c";
    std::filesystem::path exchange = driveC / "MTEMP";
    std::filesystem::path document = exchange / "SAGA" / "escola.xml";

    CliFixture() {
        std::filesystem::create_directories(document.parent_path());
        std::filesystem::copy_file(kData + "/export/school-latin1.xml", document);
    }
    ProcessResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        // The default exchange directory is C:\MTEMP below this drive C.
        return test::runProcess(args, {{"LANTREVO_DRIVE_C", driveC.string()}, {"LC_ALL", "C"}});
    }
    // The rows of every exported table, as an independent reader sees them.
    std::string exportedTables() const {
        std::string text;
        for (const char* t : kTables) {
            text += std::string("== ") + t + "\n";
            for (const auto& row : test::dumpWithDbfread(exchange / (std::string(t) + ".DBF")))
                text += row + "\n";
        }
        return text;
    }
    test::FileSnapshot snapshot() const { return test::snapshotFiles(driveC); }
};

TEST_F(CliFixture, ExportWritesTheTablesAndPrintsTheirRows) {
    const ProcessResult r = cli({"export", document.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, readFile(kData + "/cli/export.stdout"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(exportedTables(), readFile(kData + "/cli/export-tables.txt"));
}

TEST_F(CliFixture, ImportRewritesTheDocumentAndPrintsWhatItWrote) {
    ASSERT_EQ(cli({"export", document.string(), "--quiet"}).exitStatus, 0);
    test::placeLessons(exchange);
    const ProcessResult r = cli({"import", document.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, readFile(kData + "/cli/import.stdout"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(document), readFile(kData + "/cli/escola-imported.xml"));
}

TEST_F(CliFixture, ExchangeOptionNamesAnotherDirectory) {
    const auto other = tmp / "other";
    std::filesystem::create_directory(other);
    const ProcessResult r = cli({"export", "--quiet", document.string(), "--exchange", other.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "");
    for (const char* t : kTables) EXPECT_TRUE(std::filesystem::exists(other / (std::string(t) + ".DBF")));
    EXPECT_FALSE(std::filesystem::exists(exchange / "ASIGNOMT.DBF"));
}

TEST_F(CliFixture, FailuresPrintTheirMessageAndTouchNothing) {
    ASSERT_EQ(cli({"export", document.string(), "--quiet"}).exitStatus, 0);
    test::placeLessons(exchange);
    test::writeFile(tmp / "broken.xml", "<document>\n  <subjects>\n</document>\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> prepare;
        int status;
        std::string err;  // a prefix of what stderr must say
    } cases[] = {
        {"missing file", {"export", (tmp / "none.xml").string()}, [] {}, 3, "No existe archivo\n"},
        {"missing file on import", {"import", (tmp / "none.xml").string()}, [] {}, 3,
         "No existe archivo\n"},
        {"no verb", {document.string()}, [] {}, 2, "usage: lantrevo-cli export"},
        {"unknown verb", {"convert", document.string()}, [] {}, 2, "usage: lantrevo-cli export"},
        {"unknown option", {"export", document.string(), "--fast"}, [] {}, 2, "usage:"},
        {"exchange without directory", {"export", document.string(), "--exchange"}, [] {}, 2, "usage:"},
        {"malformed document", {"export", (tmp / "broken.xml").string()}, [] {}, 1,
         "Error al leer el archivo XML '" + (tmp / "broken.xml").string() + "', línea 3"},
        {"SOLUC without a column", {"import", document.string()},
         [&] {
             // Keep every column but HORA.
             const auto soluc = exchange / "SOLUC.DBF";
             std::string bytes = readFile(soluc);
             const auto at = bytes.find("HORA");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'X';
             test::writeFile(soluc, bytes);
         },
         1, "wwTableSoluc: No se encuentra el campo 'HORA'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const auto before = snapshot();
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(snapshot(), before);
    }
}

// A frontend whose run stops at its final message, where it does what the
// test gives it: the run still holds its document there.
class AtTheEnd : public test::ScriptedFrontend {
public:
    std::function<void()> meanwhile;
    void showMessage(const std::string& text) override {
        ScriptedFrontend::showMessage(text);
        if (meanwhile) meanwhile();
    }
};

// The window's import has renamed its new document into place and waits at
// "Proceso finalizado"; the command line, started then on the same document,
// must not slip in on the new file.
TEST_F(CliFixture, ARunOnTheSameDocumentInAnotherProcessIsRefused) {
    ASSERT_EQ(cli({"export", document.string(), "--quiet"}).exitStatus, 0);
    test::placeLessons(exchange);
    const std::string original = readFile(document);

    Session session;
    session.exchangeOverride = exchange;
    AtTheEnd frontend;
    frontend.nextFile = document.string();
    bool checked = false;
    frontend.meanwhile = [&] {
        const std::string saved = readFile(document);
        ASSERT_NE(saved, original) << "the import had not saved yet";
        const auto before = snapshot();
        for (const char* verb : {"export", "import"}) {
            SCOPED_TRACE(verb);
            const ProcessResult r = cli({verb, document.string()});
            EXPECT_EQ(r.exitStatus, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "El archivo '" + document.string() + "' está en uso por otra conversión.\n");
            EXPECT_EQ(snapshot(), before);
        }
        checked = true;
    };
    ASSERT_TRUE(runImport(session, frontend).completed);
    EXPECT_TRUE(checked);

    // Once the run has ended, the document is free again.
    EXPECT_EQ(cli({"import", document.string(), "--quiet"}).exitStatus, 0);
}

TEST_F(CliFixture, HelpAndVersion) {
    const ProcessResult help = cli({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--exchange DIR"), std::string::npos);
    EXPECT_NE(help.out.find("LANTREVO_DRIVE_C"), std::string::npos);
    const ProcessResult version = cli({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("lantrevo-cli ", 0), 0u);
}

}  // namespace
}  // namespace lantrevo
