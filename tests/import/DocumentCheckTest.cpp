// The import checks the timetable against the document it goes into: SAGA's
// data changed since the export (an element removed), or the document is
// another school's. Also the import's preview, which writes nothing.
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "import/ImportRun.h"
#include "tests/support/SampleSchool.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

struct SampleImport : ::testing::Test {
    test::TempDir tmp;
    test::SampleCopy sample = test::copySampleSchool(tmp.path());
    Session session;
    test::ScriptedFrontend frontend;

    SampleImport() { session.exchangeOverride = sample.exchange; }

    ImportReport import() {
        frontend.nextFile = sample.document.string();
        return runImport(session, frontend);
    }
    // The document without the first element that matches pattern.
    void remove(const std::string& pattern) {
        const std::string xml = test::readFile(sample.document);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(xml, found, std::regex(pattern))) << pattern;
        test::writeFile(sample.document, found.prefix().str() + found.suffix().str());
    }
    // The placed lessons of SOLUC whose column holds the code that catalogue
    // gives the identifier id, read apart from the import.
    std::size_t placedLessonsOf(const TableDef& catalogue, std::string_view codeColumn, const std::string& id,
                                std::string_view solutionColumn) {
        Table table(sample.exchange, std::string(catalogue.name), Table::Access::Shared);
        table.open();
        std::string code;
        for (const auto& row : table.rows())
            if (row.text(table.column(col::IDSAGA)) == id) code = row.text(table.column(codeColumn));
        Table solution(sample.exchange, std::string(kSolution.name), Table::Access::Shared);
        solution.open();
        std::size_t lessons = 0;
        for (const auto& row : solution.rows())
            if (row.integer(solution.column(col::DIA)) != 0 &&
                row.text(solution.column(solutionColumn)) == code)
                ++lessons;
        return lessons;
    }
};

TEST_F(SampleImport, TheSampleHasEveryElementOfItsTimetable) {
    const ImportReport report = import();
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(report.conversion.count(ReportKind::NotInDocument), 0u);
}

TEST_F(SampleImport, ElementsTheDocumentLostSinceTheExportNeedAttention) {
    const struct {
        const char* what;
        std::string element;  // removed from the document
        ElementKind kind;
        std::string id;
        std::string name;  // as the tables give it
        const TableDef* catalogue;
        std::string_view codeColumn, solutionColumn;
    } cases[] = {
        {"a teacher", R"(<teacher id="P-0101">[^<]*</teacher>)", ElementKind::Teacher, "P-0101",
         "Josep Prats Fabregat", &kTeachers, col::ABREV, col::PROF},
        {"a group", R"(<group id="G-1ESO-A"[\s\S]*?</group>)", ElementKind::Group, "G-1ESO-A", "ESO 1 A",
         &kGroups, col::ABREV, col::CODGRUPO},
        {"a subject", R"(<subject id="ASIG1001"[^>]*/>)", ElementKind::Subject, "ASIG1001", "Matemáticas",
         &kSubjects, col::COD, col::ASIG},
        {"a room", R"(<location id="E-01">[^<]*</location>)", ElementKind::Room, "E-01", "Aula 101", &kRooms,
         col::ABREV, col::AULA},
    };
    const std::string original = test::readFile(sample.document);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(sample.document, original);
        remove(c.element);
        const std::size_t lessons = placedLessonsOf(*c.catalogue, c.codeColumn, c.id, c.solutionColumn);
        ASSERT_GT(lessons, 0u) << "the sample places no lesson of " << c.id;

        const ImportReport report = import();
        ASSERT_TRUE(report.completed);
        std::vector<ReportEntry> missing;
        for (const ReportEntry& entry : report.conversion.entries())
            if (entry.kind == ReportKind::NotInDocument) missing.push_back(entry);
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].element.kind, c.kind);
        EXPECT_EQ(missing[0].element.id, c.id);
        EXPECT_EQ(missing[0].element.name, c.name);
        EXPECT_EQ(missing[0].section, ReportSection::NeedsAttention);
        EXPECT_NE(missing[0].detail.find(std::to_string(lessons) + " clases del horario"), std::string::npos)
            << missing[0].detail;
        // The time-table is written all the same, naming it.
        const std::string saved = test::readFile(sample.document);
        EXPECT_NE(saved.find("=\"" + c.id + "\"", saved.find("<time-tables")), std::string::npos);
    }
}

TEST_F(SampleImport, TablesOfAnotherDocumentAreRefusedAndTheDocumentIsUnchanged) {
    // Another school: not one subject identifier in common.
    const std::string xml = std::regex_replace(test::readFile(sample.document),
                                               std::regex(R"(<subject id=")"), R"(<subject id="OTRA-)");
    test::writeFile(sample.document, xml);
    frontend.nextFile = sample.document.string();
    try {
        runImport(session, frontend);
        FAIL() << "the import went ahead";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Las tablas de Merivane de '" + sample.exchange.string() +
                                             "' no corresponden a este documento: ninguna de sus asignaturas "
                                             "está en él. ¿Ha elegido el documento correcto?");
    }
    EXPECT_EQ(test::readFile(sample.document), xml);
}

TEST_F(SampleImport, ThePreviewGivesTheImportsReportAndWritesNothing) {
    remove(R"(<teacher id="P-0101">[^<]*</teacher>)");
    const test::FileSnapshot before = test::snapshotFiles(tmp.path());
    std::string written;
    const ImportReport preview = checkImport(sample.document, sample.exchange, '.',
                                             [&](std::string_view bytes) { written.append(bytes); });
    EXPECT_EQ(test::snapshotFiles(tmp.path()), before);

    const ImportReport imported = import();
    EXPECT_EQ(preview.conversion.text(), imported.conversion.text());
    EXPECT_EQ(preview.inputs, imported.inputs);
    EXPECT_EQ(preview.members, imported.members);
    // What the preview would have saved is what the import saved.
    EXPECT_EQ(written, test::readFile(sample.document));
}

// A frontend that runs a step when the hourglass comes: once the import has
// read the document and taken the tables, before it writes anything.
class ChangingFrontend : public test::ScriptedFrontend {
public:
    std::function<void()> whenBusy;
    void setBusy(bool busy) override {
        ScriptedFrontend::setBusy(busy);
        if (busy && whenBusy) std::exchange(whenBusy, nullptr)();
    }
};

// SAGA, an editor or a copy saves a newer document while the import runs:
// the import stops and leaves the newer file as it is, whole.
TEST_F(SampleImport, ADocumentSavedByAnotherProgramDuringTheImportIsLeftAsItIs) {
    const std::string newer = test::readFile(sample.document) + "<!-- guardado de nuevo en SAGA -->\n";
    const struct {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"rewritten in place", [&] { test::writeFile(sample.document, newer); }},
        {"a new file renamed over it",
         [&] {
             test::writeFile(tmp / "nuevo.xml", newer);
             fs::rename(tmp / "nuevo.xml", sample.document);
         }},
        {"rewritten in place with the same size, later",
         [&] {
             std::string same = test::readFile(sample.document);
             same.replace(same.find("Josep"), 5, "Jordi");
             test::writeFile(sample.document, same);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, sample.document.c_str(), later, 0), 0);
         }},
    };
    const std::string original = test::readFile(sample.document);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(sample.document, original);
        std::string saved;
        ChangingFrontend changing;
        changing.nextFile = sample.document.string();
        changing.whenBusy = [&] {
            c.save();
            saved = test::readFile(sample.document);
        };
        try {
            runImport(session, changing);
            FAIL() << "the import saved over the newer document";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "El documento '" + sample.document.string() +
                                                 "' ha cambiado mientras se importaba (otro programa lo ha "
                                                 "guardado): vuelva a importar");
        }
        EXPECT_EQ(test::readFile(sample.document), saved);
        EXPECT_EQ(changing.busyDepth, 0);
    }
}

}  // namespace
}  // namespace lantrevo
