// Golden tests of lantrevo-cli: what it wrote, what it printed and its exit
// status, and that a failing run leaves the document and tables as they were.
#include "export/ExportRun.h"
#include "import/ImportRun.h"
#include "tests/support/DbfDump.h"
#include "tests/support/Process.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/SampleSchool.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// The report follows the summary, set apart by a blank line, after an
// export and after an import alike; --quiet leaves out both.
TEST_F(CliFixture, TheReportFollowsTheSummaryUnlessQuiet) {
    const ProcessResult exported = cli({"exportar", document.string()});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    const std::size_t reportStart = exported.out.find("\nInforme de la conversión (15 avisos): ");
    ASSERT_NE(reportStart, std::string::npos) << exported.out;
    EXPECT_EQ(exported.out.substr(0, reportStart),
              "ASIGNOMT          5 filas\nPROFT             4 filas\nAULAT             5 filas\n"
              "GRUPOST           4 filas\nASIGT             5 filas\nDIASHORAST        0 filas\n");
    EXPECT_EQ(cli({"exportar", document.string(), "--quiet"}).out, "");

    // A lesson in a room that AULAT does not have.
    test::writeTable(exchange, kDayHours, {{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    test::writeTable(exchange, "SOLUC", test::solutionColumns(),
                     {{"1EA", "JP", "MAT1", "L9", "1", "1", "1"}});
    const ProcessResult imported = cli({"importar", document.string()});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    // The summary counts what SAGA's time-table got in the person's words.
    EXPECT_EQ(
        imported.out,
        "días                  1\n"
        "franjas horarias      1\n"
        "grupos                1\n"
        "profesores            1\n"
        "asignaturas           1\n"
        "clases                1\n"
        "\n"
        "Informe de la conversión (1 aviso): 1 requiere su atención\n"
        "\n"
        "Requiere su atención (1):\n"
        "Sin corregirlo, SAGA recibirá un horario incompleto o con errores: corríjalo en Merivane, "
        "guarde el horario y vuelva a importar.\n"
        "  Aula con el código «L9»: ninguna aula que viniera de SAGA tiene este código (quizá se creó en "
        "Merivane), así que 1 clase (lección n.º 1) llega a SAGA con el código en lugar del "
        "identificador (SOLUC, AULA)\n");
    EXPECT_EQ(cli({"importar", document.string(), "--quiet"}).out, "");
}

// comprobar prints what the export would report, and writes nothing: not a
// table, not a temporary file, nothing beside the document. It needs no
// exchange directory either.
TEST_F(CliFixture, CheckPrintsTheExportsReportAndWritesNothing) {
    const ProcessResult exported = cli({"exportar", document.string()});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    const std::string report = exported.out.substr(exported.out.find("Informe de la conversión"));
    // The same text the window shows: the summary, then the sections most serious first.
    EXPECT_EQ(report, checkExport(document).conversion.text());
    const std::size_t attention = report.find("\n\nRequiere su atención (5):\nSin corregirlo, ");
    const std::size_t different =
        report.find("\n\nMerivane lo mostrará de otra manera (10):\nNo hace falta ");
    EXPECT_NE(attention, std::string::npos) << report;
    EXPECT_NE(different, std::string::npos) << report;
    EXPECT_LT(attention, different) << report;

    const auto before = test::snapshotFiles(tmp.path());
    for (const char* verb : {"comprobar", "check", "COMPROBAR"}) {
        SCOPED_TRACE(verb);
        const ProcessResult checked = cli({verb, document.string()});
        EXPECT_EQ(checked.exitStatus, 4) << checked.err;
        EXPECT_EQ(checked.out, report);
        EXPECT_EQ(checked.err, "");
    }
    const ProcessResult quiet = cli({"comprobar", "--quiet", document.string()});
    EXPECT_EQ(quiet.exitStatus, 4);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(test::snapshotFiles(tmp.path()), before);

    // Without any drive C or exchange directory to be found.
    const std::vector<std::string> args = {kCli, "comprobar", document.string()};
    const ProcessResult nowhere = test::runProcess(
        args,
        {{"LANTREVO_DRIVE_C", (tmp / "none").string()}, {"HOME", (tmp / "none").string()}, {"LC_ALL", "C"}},
        {"WINEPREFIX", "XDG_CONFIG_HOME"});
    EXPECT_EQ(nowhere.exitStatus, 4) << nowhere.err;
    EXPECT_EQ(nowhere.out, report);
}

TEST_F(CliFixture, CheckSaysWhenThereIsNothingToReportAndFailsAsTheExportWould) {
    test::writeFile(tmp / "plain.xml", R"(<document>
  <subjects><subject id="S1" name="Lengua" hours="3"/></subjects>
  <teachers><teacher id="T1">Ana Sala</teacher></teachers>
  <groups><group id="G1" name="1 ESO A"><assigned-subjects><assigned-subject id="S1">
    <assigned-teachers><assigned-teacher id="T1"/></assigned-teachers></assigned-subject>
  </assigned-subjects></group></groups>
</document>)");
    test::writeFile(tmp / "broken.xml", "<document>\n  <subjects>\n</document>\n");
    struct Case {
        std::string document;
        int status;
        std::string out;
        std::string err;  // a prefix
    } cases[] = {
        {(tmp / "plain.xml").string(), 0, "Informe de la conversión: nada que señalar\n", ""},
        {(tmp / "none.xml").string(), 3, "", "No existe el archivo '" + (tmp / "none.xml").string() + "'\n"},
        {(tmp / "broken.xml").string(), 1, "",
         "El archivo '" + (tmp / "broken.xml").string() +
             "' no es un documento XML válido (línea 3, columna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const auto before = test::snapshotFiles(tmp.path());
        const ProcessResult r = cli({"comprobar", c.document});
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(test::snapshotFiles(tmp.path()), before);
    }
}

// A document that is no regular file is named, with what it is, by every
// verb; nothing is opened (a FIFO would hang the command) and nothing is
// touched. Status 3 as for a missing one, except for a path that cannot be
// reached, which may well be a document: a failure, 1.
TEST_F(CliFixture, ADocumentThatIsNoFileIsNamedWithWhatItIs) {
    const std::string dir = tmp.path().string();
    ASSERT_EQ(::mkfifo((tmp / "pipe.xml").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp / "folder.xml");
    std::filesystem::create_symlink(tmp / "loop.xml", tmp / "loop.xml");
    struct Case {
        std::string document;
        int status;
        std::string err;
    } cases[] = {
        {dir + "/none.xml", 3, "No existe el archivo '" + dir + "/none.xml'\n"},
        {dir + "/folder.xml", 3, "'" + dir + "/folder.xml' es una carpeta, no un documento de SAGA\n"},
        {dir + "/pipe.xml", 3, "'" + dir + "/pipe.xml' es una tubería (FIFO), no un documento de SAGA\n"},
        {"/dev/null", 3, "'/dev/null' es un dispositivo, no un documento de SAGA\n"},
        {"", 3, "No existe archivo\n"},
        {dir + "/loop.xml", 1,
         "No se puede abrir '" + dir + "/loop.xml': la ruta tiene demasiados enlaces simbólicos.\n"},
    };
    for (const char* verb : {"exportar", "importar", "comprobar"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(verb) + " " + c.document);
            const auto before = snapshot();
            const ProcessResult r = cli({verb, "--", c.document});
            EXPECT_EQ(r.exitStatus, c.status);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// The C library words its errors in English under the C locale the tests
// run in (and in any locale, on a system without its Spanish messages): the
// person reads Spanish all the same. Root meets no permission, so the
// command runs as "nobody" then.
TEST_F(CliFixture, SystemErrorsAreWordedInSpanish) {
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> probe = asUser;
        probe.push_back("/bin/true");
        if (test::runProcess(probe).exitStatus != 0) LANTREVO_GTEST_MISSING("cannot run a command as nobody");
    }
    const auto asNobody = [&](std::vector<std::string> args, const char* locale = "C") {
        args.insert(args.begin(), kCli);
        args.insert(args.begin(), asUser.begin(), asUser.end());
        return test::runProcess(args, {{"LANTREVO_DRIVE_C", driveC.string()}, {"LC_ALL", locale}});
    };
    using std::filesystem::perms;
    std::filesystem::permissions(tmp.path(), perms::all);
    std::filesystem::permissions(exchange, perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
    // A directory that may be read but not entered.
    const auto closed = tmp / "closed";
    std::filesystem::create_directory(closed);
    std::filesystem::copy_file(document, closed / "escola.xml");
    std::filesystem::permissions(closed, perms::owner_read | perms::owner_write | perms::others_read);
    const auto before = snapshot();

    const ProcessResult exported = asNobody({"exportar", document.string()});
    EXPECT_EQ(exported.exitStatus, 1);
    EXPECT_EQ(exported.err, "No se puede crear la tabla ASIGNOMT: no se puede escribir '" +
                                (exchange / "ASIGNOMT.DBF").string() + "': permiso denegado.\n");
    EXPECT_EQ(snapshot(), before);

    // The same words in a Spanish locale, whose C library texts (when
    // installed) would differ from ours.
    const std::string unreachable = (closed / "escola.xml").string();
    for (const char* locale : {"C", "es_ES.UTF-8"}) {
        for (const char* verb : {"exportar", "importar", "comprobar"}) {
            SCOPED_TRACE(std::string(verb) + " " + locale);
            const ProcessResult r = asNobody({verb, unreachable}, locale);
            EXPECT_EQ(r.exitStatus, 1);
            EXPECT_EQ(r.err, "No se puede abrir '" + unreachable + "': permiso denegado.\n");
        }
    }
    EXPECT_EQ(snapshot(), before);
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
        {"missing file",
         {"export", (tmp / "none.xml").string()},
         [] {},
         3,
         "No existe el archivo '" + (tmp / "none.xml").string() + "'\n"},
        {"missing file on import",
         {"import", (tmp / "none.xml").string()},
         [] {},
         3,
         "No existe el archivo '" + (tmp / "none.xml").string() + "'\n"},
        {"malformed document",
         {"export", (tmp / "broken.xml").string()},
         [] {},
         1,
         "El archivo '" + (tmp / "broken.xml").string() +
             "' no es un documento XML válido (línea 3, columna"},
        {"SOLUC without a column",
         {"import", document.string()},
         [&] {
             // Keep every column but HORA.
             const auto soluc = exchange / "SOLUC.DBF";
             std::string bytes = readFile(soluc);
             const auto at = bytes.find("HORA");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'X';
             test::writeFile(soluc, bytes);
         },
         1,
         "No se encuentra el campo 'HORA' en SOLUC.DBF.\n"},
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

// The forms of use open --help in the shape help2man reads for a synopsis
// in Spanish ("Modo de empleo:", then "o:" before each other form), so that
// lantrevo-cli(1), made from --help, has each on a line of its own.
TEST_F(CliFixture, TheManualPageHasEachFormOfUseOnALineOfItsOwn) {
    const ProcessResult help = cli({"--help"});
    ASSERT_EQ(help.exitStatus, 0);
    std::vector<std::string> forms;
    for (std::size_t at = 0; at < help.out.size();) {
        const std::size_t end = help.out.find('\n', at);
        const std::string line = help.out.substr(at, end - at);
        if (line.empty()) break;
        const std::string lead = forms.empty() ? "Modo de empleo: " : "o: ";
        const std::size_t form = line.find(lead);
        ASSERT_NE(form, std::string::npos) << line;
        EXPECT_EQ(line.find_first_not_of(' '), forms.empty() ? 0 : form) << line;
        forms.push_back(line.substr(form + lead.size()));
        at = end + 1;
    }
    ASSERT_GE(forms.size(), 5u) << help.out;
    EXPECT_EQ(forms.back(), "lantrevo-cli --help | --version");

    const std::filesystem::path page = std::string(LANTREVO_BIN_DIR) + "/../packaging/lantrevo-cli.1.gz";
    if (!std::filesystem::exists(page)) LANTREVO_GTEST_MISSING("help2man (no lantrevo-cli.1.gz built)");
    const ProcessResult man = test::runProcess({"/bin/sh", "-c", "gzip -dc \"$0\"", page.string()});
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    const std::size_t synopsis = man.out.find(".SH SINOPSIS\n");
    ASSERT_NE(synopsis, std::string::npos) << man.out;
    const std::string section = man.out.substr(synopsis, man.out.find(".SH ", synopsis + 1) - synopsis);
    // One ".B lantrevo-cli" line per form, a line break between them, and
    // the forms no longer in the description.
    std::size_t named = 0, breaks = 0;
    for (std::size_t at = 0; (at = section.find("\n.B lantrevo-cli\n", at)) != std::string::npos; ++at)
        ++named;
    for (std::size_t at = 0; (at = section.find("\n.br\n", at)) != std::string::npos; ++at) ++breaks;
    EXPECT_EQ(named, forms.size()) << section;
    EXPECT_EQ(breaks, forms.size() - 1) << section;
    EXPECT_EQ(man.out.find("Modo de empleo"), std::string::npos);
}

TEST_F(CliFixture, HelpAndVersionInTheirShortAndLongForms) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        // Help wins over whatever else the line holds.
        const ProcessResult help = cli({"exportar", option, "--fast"});
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Modo de empleo: lantrevo-cli exportar DOCUMENTO", 0), 0u) << help.out;
        for (const char* text : {"--exchange DIR", "configurar --unidad-c RUTA", "LANTREVO_DRIVE_C",
                                 "comprobar DOCUMENTO [--quiet]",
                                 "Estado de salida:", "3  el documento no existe o no es un archivo",
                                 "4  comprobar: el informe tiene avisos"})
            EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
    for (const char* option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        const ProcessResult version = cli({option});
        EXPECT_EQ(version.exitStatus, 0);
        EXPECT_EQ(version.out, "lantrevo-cli " LANTREVO_VERSION "\n");
    }
}

// comprobar --importacion reads the tables as the import does and prints
// what it would print, with the import's checks; the document, its folder
// and the tables stay as they were.
TEST_F(CliFixture, TheImportPreviewPrintsTheImportsSummaryAndWritesNothing) {
    std::filesystem::remove_all(driveC);
    const test::SampleCopy sample = test::copySampleSchool(tmp.path());
    const auto sampleCli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        return test::runProcess(args, {{"LANTREVO_DRIVE_C", (tmp / "drive_c").string()}, {"LC_ALL", "C"}});
    };
    const test::FileSnapshot before = test::snapshotFiles(tmp.path());
    const ProcessResult clean = sampleCli({"comprobar", sample.document.string(), "--importacion"});
    EXPECT_EQ(clean.exitStatus, 0) << clean.err;
    EXPECT_EQ(clean.out.rfind("días                  5\nfranjas horarias     40\n", 0), 0u) << clean.out;
    EXPECT_EQ(clean.out.find("Informe"), std::string::npos) << clean.out;
    EXPECT_EQ(test::snapshotFiles(tmp.path()), before);

    // A teacher the document lost: the report says so, and the status is 4.
    std::string xml = test::readFile(sample.document);
    const std::string teacher = "<teacher id=\"P-0101\">Josep Prats Fabregat</teacher>";
    ASSERT_NE(xml.find(teacher), std::string::npos);
    xml.erase(xml.find(teacher), teacher.size());
    test::writeFile(sample.document, xml);
    const test::FileSnapshot edited = test::snapshotFiles(tmp.path());
    const auto page = tmp / "vista.html";
    const ProcessResult lost = sampleCli({"check", sample.document.string(), "--import", "--exchange",
                                          sample.exchange.string(), "--horario", page.string()});
    EXPECT_EQ(lost.exitStatus, 4) << lost.err;
    EXPECT_NE(
        lost.out.find("Profesor \"Josep Prats Fabregat\" (id P-0101): no está en este documento de SAGA"),
        std::string::npos)
        << lost.out;
    EXPECT_NE(lost.out.find("\nPágina del horario: " + page.string() + "\n"), std::string::npos) << lost.out;
    EXPECT_NE(readFile(page).find("<html"), std::string::npos);
    std::filesystem::remove(page);
    EXPECT_EQ(test::snapshotFiles(tmp.path()), edited);
}

// Each usage error says what is wrong, points to --help, exits with 2 and
// touches nothing.
TEST_F(CliFixture, UsageErrorsSayWhatIsWrong) {
    const std::string doc = document.string();
    struct Case {
        std::vector<std::string> args;
        std::string what;
    } cases[] = {
        {{}, "falta la orden: exportar, importar, comprobar, horario o configurar"},
        {{doc}, "falta la orden (exportar, importar, comprobar u horario) delante de '" + doc + "'"},
        {{"convertir", doc},
         "orden desconocida 'convertir': use exportar, importar, comprobar, horario o configurar"},
        {{"exportar"}, "falta el documento de SAGA después de 'exportar'"},
        {{"IMPORT", "--quiet"}, "falta el documento de SAGA después de 'IMPORT'"},
        {{"exportar", doc, "otro.xml"}, "sobra el argumento 'otro.xml'"},
        {{"exportar", doc, "--fast"}, "opción desconocida '--fast'"},
        {{"-x", "exportar", doc}, "opción desconocida '-x'"},
        {{"exportar", doc, "--exchange"}, "falta el directorio después de '--exchange'"},
        {{"exportar", doc, "--exchange="}, "el directorio de '--exchange' está vacío"},
        {{"exportar", doc, "--exchange", "/a", "--exchange=/b"}, "la opción '--exchange' está repetida"},
        {{"exportar", doc, "--exchange", "D:\\MTEMP"},
         "'D:\\MTEMP' no está en la unidad C:, la única que se conoce"},
        {{"exportar", doc, "--unidad-c", "/c"}, "la opción '--unidad-c' solo vale con 'configurar'"},
        {{"configurar", "--unidad-c"}, "falta la ruta de la unidad C después de '--unidad-c'"},
        {{"configurar", "--exchange", "/x"}, "la opción '--exchange' no vale con 'configurar'"},
        {{"configurar", "/c"}, "sobra el argumento '/c'"},
        {{"comprobar"}, "falta el documento de SAGA después de 'comprobar'"},
        {{"check", doc, "--exchange", "/x"}, "la opción '--exchange' no vale con 'check'"},
        {{"importar", doc, "--importacion"}, "la opción '--importacion' solo vale con 'comprobar'"},
        {{"comprobar", doc, "--horario", "p.html"},
         "la opción '--horario' solo vale con 'comprobar --importacion'"},
        {{"comprobar", doc, "--import", "--horario="}, "el archivo de '--horario' está vacío"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const auto before = snapshot();
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "lantrevo-cli: " + c.what + "\nPruebe 'lantrevo-cli --help' para más información.\n");
        EXPECT_EQ(snapshot(), before);
    }
}

// The verbs of the window and their English forms, in any letter case; "--"
// lets a document name start with "-".
TEST_F(CliFixture, VerbsInEitherLanguageAndAnyCase) {
    const auto dashed = exchange / "SAGA" / "-escola.xml";
    std::filesystem::copy_file(document, dashed);
    struct Case {
        std::vector<std::string> args;
        bool exported;
    } cases[] = {
        {{"exportar", document.string()}, true},
        {{"EXPORT", document.string()}, true},
        {{"Exportar", "--quiet", document.string()}, true},
        {{"--quiet", "export", "--", dashed.string()}, true},
        {{"importar", document.string()}, false},
        {{"IMPORT", document.string()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::filesystem::remove(exchange / "ASIGNOMT.DBF");
        const ProcessResult r = cli(c.args);
        // An import on an exchange directory the timetabler never saw finds no SOLUC.
        EXPECT_EQ(r.exitStatus, c.exported ? 0 : 1) << r.err;
        EXPECT_EQ(std::filesystem::exists(exchange / "ASIGNOMT.DBF"), c.exported);
        EXPECT_EQ(r.err, c.exported ? ""
                                    : "No se encuentra la tabla 'SOLUC' en '" + exchange.string() +
                                          "': el horario aún no se ha generado o no se ha guardado en "
                                          "Merivane; genérelo y guárdelo allí antes de importar.\n");
    }
}

// A Windows path names a directory below drive C, found whatever its letter case.
TEST_F(CliFixture, ExchangeOptionTakesAWindowsPath) {
    std::filesystem::create_directories(driveC / "Otro" / "Intercambio");
    const ProcessResult r =
        cli({"exportar", document.string(), "--quiet", "--exchange", "c:\\OTRO\\intercambio"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(driveC / "Otro" / "Intercambio" / "ASIGNOMT.DBF"));
    EXPECT_FALSE(std::filesystem::exists(exchange / "ASIGNOMT.DBF"));

    const ProcessResult missing = cli({"exportar", document.string(), "--exchange", "C:\\NADA"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "No existe el directorio de intercambio '" + (driveC / "NADA").string() + "'\n");
}

// A person without variables: drive C comes from the setting or the search
// of a home directory that holds two Wine prefixes with MTEMP. The document
// is kept outside any drive_c, which would name drive C itself.
struct ConfigureFixture : CliFixture {
    std::filesystem::path home = tmp / "home";
    std::filesystem::path bottle = home / ".local/share/bottles/bottles/Escuela";

    ConfigureFixture() {
        std::filesystem::create_directories(home / ".wine" / "drive_c" / "MTEMP");
        std::filesystem::create_directories(bottle / "drive_c" / "MTEMP");
        const std::filesystem::path outside = home / "Documentos" / "escola.xml";
        std::filesystem::create_directories(outside.parent_path());
        std::filesystem::rename(document, outside);
        document = outside;
    }
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        return test::runProcess(args, {{"HOME", home.string()}, {"LC_ALL", "C"}},
                                {"LANTREVO_DRIVE_C", "WINEPREFIX", "XDG_CONFIG_HOME"});
    }
    std::filesystem::path settings() const { return home / ".config" / "lantrevo" / "lantrevo.conf"; }
};

TEST_F(ConfigureFixture, ConfigurarKeepsTheDriveCThatTheRunsThenUse) {
    // Two candidates: the run cannot choose and says how to.
    const ProcessResult several = run({"exportar", document.string()});
    EXPECT_EQ(several.exitStatus, 1);
    EXPECT_EQ(several.err.rfind("Hay varias unidades C de Wine", 0), 0u) << several.err;
    EXPECT_NE(several.err.find("  " + (bottle / "drive_c").string() + "\n"), std::string::npos);
    EXPECT_NE(several.err.find("'lantrevo-cli configurar --unidad-c RUTA'"), std::string::npos);

    // The prefix named instead of its drive_c is taken for its drive_c.
    const ProcessResult saved = run({"configurar", "--unidad-c", bottle.string() + "/"});
    EXPECT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_EQ(saved.out, "'" + bottle.string() +
                             "' es un prefijo de Wine: se toma su unidad C.\n"
                             "Unidad C guardada en " +
                             settings().string() + ": " + (bottle / "drive_c").string() + "\n");
    EXPECT_EQ(saved.err, "");
    EXPECT_EQ(readFile(settings()), "[General]\ndrive_c=" + (bottle / "drive_c").string() + "\n");

    const ProcessResult shown = run({"configurar"});
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_EQ(shown.out, "Unidad C: " + (bottle / "drive_c").string() + " (del ajuste drive_c de '" +
                             settings().string() +
                             "')\nC:\\MTEMP: " + (bottle / "drive_c" / "MTEMP").string() +
                             "\nAjustes: " + settings().string() + "\n");

    const ProcessResult exported = run({"exportar", document.string(), "--quiet"});
    EXPECT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_TRUE(std::filesystem::exists(bottle / "drive_c" / "MTEMP" / "ASIGNOMT.DBF"));
    EXPECT_FALSE(std::filesystem::exists(home / ".wine" / "drive_c" / "MTEMP" / "ASIGNOMT.DBF"));

    // An empty path forgets the setting, and the search decides again.
    const ProcessResult forgotten = run({"configurar", "--unidad-c="});
    EXPECT_EQ(forgotten.exitStatus, 0) << forgotten.err;
    EXPECT_EQ(readFile(settings()), "[General]\ndrive_c=\n");
    EXPECT_EQ(run({"exportar", document.string()}).exitStatus, 1);
    std::filesystem::remove_all(home / ".wine");
    EXPECT_EQ(run({"configurar"})
                  .out.rfind("Unidad C: " + (bottle / "drive_c").string() +
                                 " (encontrada entre los prefijos de Wine)\n",
                             0),
              0u);
}

TEST_F(ConfigureFixture, ConfigurarRefusesWhatIsNoDirectoryAndWarnsOfWhatIsOdd) {
    const ProcessResult missing = run({"configurar", "--unidad-c", (tmp / "nada").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "No existe el directorio '" + (tmp / "nada").string() + "'\n");
    EXPECT_FALSE(std::filesystem::exists(settings()));

    std::filesystem::create_directories(tmp / "vacia");
    const ProcessResult empty = run({"configurar", "--unidad-c", (tmp / "vacia").string()});
    EXPECT_EQ(empty.exitStatus, 0);
    EXPECT_EQ(empty.err, "Aviso: '" + (tmp / "vacia").string() + "' todavía no tiene MTEMP.\n");

    // The variable still comes first, and the person is told so.
    std::vector<std::string> args = {kCli, "configurar", "--unidad-c", driveC.string()};
    const ProcessResult overridden = test::runProcess(
        args, {{"HOME", home.string()}, {"LANTREVO_DRIVE_C", driveC.string()}}, {"XDG_CONFIG_HOME"});
    EXPECT_EQ(overridden.exitStatus, 0);
    EXPECT_EQ(overridden.err,
              "Aviso: la variable LANTREVO_DRIVE_C está definida y se usa antes que este ajuste.\n");
    EXPECT_EQ(readFile(settings()), "[General]\ndrive_c=" + driveC.string() + "\n");
}

}  // namespace
}  // namespace lantrevo
