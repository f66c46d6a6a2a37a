// lantrevo-cli horario: the page beside the document or where --salida says,
// its summary, and its failures in the words and exit statuses of the other
// commands.
#include "tests/support/Process.h"
#include "tests/support/SampleSchool.h"
#include "tests/support/TempDir.h"
#include "tests/timetable/HtmlPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::readFile;

const std::string kCli = std::string(LANTREVO_BIN_DIR) + "/lantrevo-cli";
const fs::path kData = LANTREVO_TEST_DATA;

struct TimetableCli : ::testing::Test {
    test::TempDir tmp;
    fs::path document = tmp / "escuela.xml";

    TimetableCli() { fs::copy_file(kData / "timetable" / "clash.xml", document); }
    ProcessResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        return test::runProcess(args, {{"LC_ALL", "C"}});
    }
};

TEST_F(TimetableCli, ThePageGoesBesideTheDocumentAndTheSummarySaysWhatItHolds) {
    const ProcessResult r = cli({"horario", document.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const fs::path page = tmp / "escuela-horario.html";
    EXPECT_EQ(r.out, "Página del horario: " + page.string() +
                         "\n"
                         "  3 grupos, 2 profesores y 2 aulas\n"
                         "  5 clases en 2 días de 2 franjas horarias\n"
                         "  1 coincidencia\n"
                         "  2 clases fuera del horario de su día\n"
                         "  1 clase con datos que faltan en el documento\n");
    const test::HtmlPage html(readFile(page));
    EXPECT_EQ(html.grids().size(), 7u);
}

TEST_F(TimetableCli, SalidaNamesThePageAndQuietPrintsNothing) {
    const struct {
        std::vector<std::string> args;
        std::string outStart;
    } cases[] = {
        {{"timetable", document.string(), "--salida", (tmp / "a.html").string()},
         "Página del horario: " + (tmp / "a.html").string() + "\n"},
        {{"HORARIO", "--quiet", "--salida=" + (tmp / "b.html").string(), document.string()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::exists(tmp / "a.html"));
    EXPECT_TRUE(fs::exists(tmp / "b.html"));
    EXPECT_FALSE(fs::exists(tmp / "escuela-horario.html"));
}

TEST_F(TimetableCli, ADocumentWithoutATimetableIsToldSoAndGivesNoPage) {
    const fs::path plain = tmp / "sin-horario.xml";
    fs::copy_file(test::kSampleDocument, plain);
    const ProcessResult r = cli({"horario", plain.string()});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "El archivo '" + plain.string() +
                  "' no tiene horario (no hay elemento time-tables): impórtelo primero desde Merivane.\n");
    EXPECT_FALSE(fs::exists(tmp / "sin-horario-horario.html"));
}

// A document that is missing, a folder or not XML gets what comprobar says
// of it, with the same exit status.
TEST_F(TimetableCli, OtherDocumentFailuresAreReportedAsTheOtherCommandsReportThem) {
    test::writeFile(tmp / "roto.xml", "<document><time-tables></document>");
    fs::create_directory(tmp / "carpeta.xml");
    for (const fs::path& path : {tmp / "no-existe.xml", tmp / "carpeta.xml", tmp / "roto.xml"}) {
        SCOPED_TRACE(path);
        const ProcessResult check = cli({"comprobar", path.string()});
        const ProcessResult page = cli({"horario", path.string()});
        EXPECT_NE(check.exitStatus, 0);
        EXPECT_EQ(page.exitStatus, check.exitStatus);
        EXPECT_EQ(page.err, check.err);
        EXPECT_NE(page.err, "");
        EXPECT_EQ(page.out, "");
    }
    EXPECT_EQ(cli({"horario", (tmp / "no-existe.xml").string()}).exitStatus, 3);
    EXPECT_FALSE(fs::exists(tmp / "roto-horario.html"));
}

TEST_F(TimetableCli, UsageErrorsNameWhatIsWrong) {
    const std::string doc = document.string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"horario"}, "falta el documento de SAGA después de 'horario'"},
        {{"horario", doc, "--exchange", "/tmp"}, "la opción '--exchange' no vale con 'horario'"},
        {{"exportar", doc, "--salida", "x.html"}, "la opción '--salida' solo vale con 'horario'"},
        {{"configurar", "--salida", "x.html"}, "la opción '--salida' solo vale con 'horario'"},
        {{"horario", doc, "--salida"}, "falta el archivo de la página después de '--salida'"},
        {{"horario", doc, "--salida=a.html", "--salida=b.html"}, "la opción '--salida' está repetida"},
        {{"horario", doc, "--salida="}, "el archivo de '--salida' está vacío"},
        {{doc}, "falta la orden (exportar, importar, comprobar u horario) delante de '" + doc + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err,
                  "lantrevo-cli: " + c.message + "\nPruebe 'lantrevo-cli --help' para más información.\n");
    }
    EXPECT_NE(cli({"--help"}).out.find("lantrevo-cli horario DOCUMENTO [--salida ARCHIVO.html] [--quiet]\n"),
              std::string::npos);
}

}  // namespace
}  // namespace lantrevo
