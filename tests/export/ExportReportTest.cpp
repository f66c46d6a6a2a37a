// The export's report: every kind of entry on a small school made for it,
// each naming its element, table and column; the same report from a check
// that writes nothing; and the rules behind the entries on their own.
#include "exchange/ConversionReport.h"
#include "exchange/Error.h"
#include "export/ExportRun.h"
#include "export/GroupName.h"
#include "export/Hours.h"
#include "export/SagaCatalogue.h"
#include "import/ImportRun.h"
#include "tests/support/DbfDump.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

using test::ScriptedFrontend;
using test::TempDir;

const std::string kReportSchool = std::string(LANTREVO_TEST_DATA) + "/export/report-school.xml";

struct ReportFixture : ::testing::Test {
    TempDir tmp;
    std::filesystem::path exchange = tmp / "MTEMP";
    std::filesystem::path document = tmp / "saga" / "report-school.xml";
    Session session;
    ScriptedFrontend frontend;

    ReportFixture() {
        std::filesystem::create_directory(exchange);
        std::filesystem::create_directories(document.parent_path());
        std::filesystem::copy_file(kReportSchool, document);
        session.exchangeOverride = exchange;
    }
    ExportReport exportDocument(const std::filesystem::path& path) {
        frontend.nextFile = path.string();
        return runExport(session, frontend);
    }
};

struct Expected {
    ReportKind kind;
    const char* table;
    const char* column;
    ElementKind element;
    const char* id;
    const char* name;
    const char* detail;  // a part of the detail
};

const ReportEntry* findEntry(const std::vector<ReportEntry>& entries, const Expected& e) {
    for (const ReportEntry& entry : entries)
        if (entry.kind == e.kind && entry.table == e.table && entry.element.kind == e.element &&
            entry.element.id == e.id)
            return &entry;
    return nullptr;
}

TEST_F(ReportFixture, EveryKindOfEntryNamesItsElementTableAndColumn) {
    const ExportReport report = exportDocument(document);
    ASSERT_TRUE(report.completed);

    using K = ReportKind;
    using E = ElementKind;
    const std::string longSubject = "S-LARGA-0000000001-0000000002-0000000003-0000000004-0000000005";
    const std::string longGroup = "G-3-ESO-B-0000000001-0000000002-0000000003-0000000004-0000000005";
    const Expected expected[] = {
        {K::TeacherInNoRow, "ASIGT", "CPROF", E::Teacher, "T1", "María Ángeles Núñez",
         "no es el último profesor de su asignación, y Merivane no le pondrá clases: Matemáticas (1 ESO A)"},
        {K::TeacherLeftOut, "ASIGT", "CPROF", E::Teacher, "T2", "Marta Álvarez",
         "ASIGT lleva a otro profesor en 1 asignación suya: Matemáticas Aplicadas (1 ESO A)"},
        {K::MissingElement, "ASIGT", "CGRUP", E::Group, longGroup.c_str(), "3 ESO B",
         "ninguna fila de GRUPOST tiene este IDSAGA, y ASIGT no lo lleva en CGRUP en su asignación: "
         "Tecnología (3 ESO B)"},
        // Its identifier was cut in ASIGNOMT, so the assignment finds no row.
        {K::MissingElement, "ASIGT", "CASIG", E::Subject, longSubject.c_str(), "",
         "ninguna fila de ASIGNOMT tiene este IDSAGA, y ASIGT no lo lleva en CASIG en su asignación: 1 ESO "
         "A"},
        {K::MissingElement, "ASIGT", "CASIG", E::Subject, "NOPE", "", "en su asignación: 2 ESO A (bilingüe)"},
        {K::MissingElement, "ASIGT", "CPROF", E::Teacher, "TX", "",
         "ninguna fila de PROFT tiene este IDSAGA, y ASIGT no lo lleva en CPROF en su asignación: "
         "NOPE (2 ESO A (bilingüe))"},
        {K::RepeatedIdentifier, "PROFT", "IDSAGA", E::Teacher, "T3", "Josep Pons",
         "la fila 3 («Jordi Puig») tiene el mismo identificador"},
        {K::RepeatedIdentifier, "AULAT", "IDSAGA", E::Room, "L1", "Aula Azul",
         "la fila 1 («Aula Roja») tiene el mismo identificador"},
        {K::HoursNotANumber, "ASIGNOMT", "HORAS", E::Subject, "S-TEC", "Tecnología",
         "«4h» no es un número: ASIGT cuenta 1 hora"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-REL", "Religión",
         "«0» horas: ASIGT no le da ninguna sesión"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-TUT", "Tutoría",
         "«-2» horas: ASIGT no le da ninguna sesión"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-FCT", "Formación en Centros de Trabajo",
         "«500» horas a la semana son más de 40: ASIGT las pasa tal cual (SESIONES «4871111111111111»)"},
        {K::GroupNameNotSplit, "GRUPOST", "CURSO, NIVEL, GRUPO", E::Group, "G2", "2 ESO A (bilingüe)",
         "se parte en CURSO «2», NIVEL «ESO A» y GRUPO «)»"},
        // Identifier and name of one teacher: one line.
        {K::LostCharacters, "PROFT", "IDSAGA, NOMBRE", E::Teacher, "T?", "?ukasz Wi?niewski",
         "IDSAGA: «TŁ» se guarda como «T?»; NOMBRE: «Łukasz Wiśniewski» se guarda como «?ukasz Wi?niewski»"},
        {K::CutText, "ASIGNOMT", "NOMBRE", E::Subject, "S-EPV",
         "Educación Plástica, Visual y Audiovisual de Primer Ciclo",
         "56 caracteres en una columna de 40; se guarda «Educación Plástica, Visual y Audiovisual»"},
        {K::CutText, "ASIGNOMT", "IDSAGA", E::Subject, longSubject.c_str(), "Proyecto",
         "62 caracteres en una columna de 60"},
        {K::CutText, "GRUPOST", "IDSAGA", E::Group, longGroup.c_str(), "3 ESO B",
         "64 caracteres en una columna de 60"},
        {K::ChangedCode, "ASIGNOMT", "COD, CODLARGO", E::Subject, "X-MAT1", "Matemáticas Aplicadas",
         "COD: «MAT1» ya lo tenía otra fila; se le da «MAT2»; CODLARGO: «Matem» ya lo tenía otra fila; "
         "se le da «Matem1»"},
        {K::ChangedCode, "PROFT", "ABREV", E::Teacher, "T2", "Marta Álvarez",
         "«MÁ» ya lo tenía otra fila; se le da «MÁ1»"},
        {K::ChangedCode, "PROFT", "ABREV", E::Teacher, "T3", "Josep Pons",
         "«JP» ya lo tenía otra fila; se le da «JP1»"},
    };
    const std::vector<ReportEntry> entries = report.conversion.entries();
    std::set<ReportKind> kinds;
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.table) + " " + e.column + " " + e.id);
        kinds.insert(e.kind);
        const ReportEntry* entry = findEntry(entries, e);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->column, e.column);
        EXPECT_EQ(entry->element.name, e.name);
        EXPECT_NE(entry->detail.find(e.detail), std::string::npos) << entry->detail;
    }
    // The unread entity has a document of its own, below.
    kinds.insert(ReportKind::UnreadEntity);
    // Every kind but the two about the import's lessons and the one about
    // an interrupted replacement, which the killed-run test makes.
    kinds.insert(
        {ReportKind::UnplacedLessons, ReportKind::LessonOutsideDay, ReportKind::FinishedReplacement});
    EXPECT_EQ(kinds.size(), kReportKinds);
    // Nothing else: a subject, teacher or code the tables carry as they are
    // has no entry.
    EXPECT_EQ(entries.size(), std::size(expected));
}

TEST_F(ReportFixture, TheFinalMessageCarriesTheReportAndAWholeSchoolHasNone) {
    const ExportReport report = exportDocument(document);
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(frontend.messages, std::vector<std::string>{"Proceso finalizado"});
    ASSERT_EQ(frontend.reports.size(), 1u);
    EXPECT_EQ(frontend.reports[0], report.conversion.text());
    EXPECT_EQ(frontend.reports[0].rfind("Informe de la conversión: 20 avisos\n", 0), 0u)
        << frontend.reports[0];

    const auto plain = tmp / "plain.xml";
    test::writeFile(plain, R"(<document>
  <subjects><subject id="S1" name="Lengua" hours="3"/></subjects>
  <teachers><teacher id="T1">Ana Sala</teacher></teachers>
  <locations><location id="L1">Aula 1</location></locations>
  <groups><group id="G1" name="1 ESO A"><assigned-subjects><assigned-subject id="S1">
    <assigned-teachers><assigned-teacher id="T1"/></assigned-teachers></assigned-subject>
  </assigned-subjects></group></groups>
</document>)");
    frontend.reports.clear();
    const ExportReport clean = exportDocument(plain);
    ASSERT_TRUE(clean.completed);
    EXPECT_TRUE(clean.conversion.empty());
    EXPECT_EQ(frontend.reports, std::vector<std::string>{""});
}

// The check builds the same tables in memory: the same rows and report, and
// not a byte written anywhere, the exchange directory included.
TEST_F(ReportFixture, ACheckGivesTheExportsReportAndWritesNothing) {
    const auto before = test::snapshotFiles(tmp.path());
    const ExportReport checked = checkExport(document);
    EXPECT_EQ(test::snapshotFiles(tmp.path()), before);

    const ExportReport exported = exportDocument(document);
    ASSERT_TRUE(checked.completed);
    EXPECT_EQ(checked.conversion.text(), exported.conversion.text());
    ASSERT_EQ(checked.tables.size(), exported.tables.size());
    for (std::size_t i = 0; i < checked.tables.size(); ++i) {
        SCOPED_TRACE(exported.tables[i].table);
        EXPECT_EQ(checked.tables[i].table, exported.tables[i].table);
        EXPECT_EQ(checked.tables[i].rows, exported.tables[i].rows);
    }
}

TEST_F(ReportFixture, ACheckFailsAsTheExportWouldOnADocumentItCannotRead) {
    const auto broken = tmp / "broken.xml";
    test::writeFile(broken, "<document>\n  <subjects>\n</document>\n");
    const auto other = tmp / "other.xml";
    test::writeFile(other, "<escuela/>\n");
    for (const auto& path : {broken, other}) {
        SCOPED_TRACE(path.string());
        std::string checkError, exportError;
        try {
            checkExport(path);
        } catch (const std::exception& e) {
            checkError = e.what();
        }
        try {
            exportDocument(path);
        } catch (const std::exception& e) {
            exportError = e.what();
        }
        EXPECT_FALSE(checkError.empty());
        EXPECT_EQ(checkError, exportError);
    }
}

// The content of an external entity is never read: the value is written
// without it and the report says which entity it lacks. An internal entity
// is written expanded, without a word.
TEST_F(ReportFixture, AValueThatLacksAnExternalEntityIsReportedAndTheEntityIsNeverRead) {
    test::writeFile(tmp / "saga" / "outside.txt", "SECRET-CONTENT");
    const auto path = tmp / "saga" / "entities.xml";
    test::writeFile(path, R"(<!DOCTYPE document [
  <!ENTITY outside SYSTEM "outside.txt">
  <!ENTITY wrapped "Sala &outside;">
  <!ENTITY school "IES Río">
]>
<document>
  <subjects><subject id="S1" name="Historia del &school;" hours="3"/></subjects>
  <teachers>
    <teacher id="T1"><name>Ana &outside;</name></teacher>
    <teacher id="T2">&outside;</teacher>
    <teacher id="T3"><name>Luis &school;</name></teacher>
  </teachers>
  <locations><location id="L1">&wrapped;</location></locations>
  <groups><group id="G1" name="1 ESO A"><assigned-subjects><assigned-subject id="S1">
    <assigned-teachers><assigned-teacher id="T1"/></assigned-teachers></assigned-subject>
  </assigned-subjects></group></groups>
</document>
)");
    const ExportReport report = exportDocument(path);
    ASSERT_TRUE(report.completed);
    const std::string text = report.conversion.text();
    EXPECT_EQ(
        text,
        "Informe de la conversión: 3 avisos\n"
        "     3  Valores que hacen referencia a una entidad externa, cuyo texto no se lee\n"
        "\n"
        "Valores que hacen referencia a una entidad externa, cuyo texto no se lee:\n"
        "  [PROFT NOMBRE] profesor 'T1' «Ana»: hace referencia a la entidad externa '&outside;', cuyo "
        "texto está fuera del documento y no se lee: el valor queda «Ana»\n"
        "  [PROFT NOMBRE] profesor 'T2': hace referencia a la entidad externa '&outside;', cuyo texto "
        "está fuera del documento y no se lee: el valor queda vacío\n"
        "  [AULAT NOMBRE] aula 'L1' «Sala»: hace referencia a la entidad externa '&outside;', cuyo texto "
        "está fuera del documento y no se lee: el valor queda «Sala»\n");
    EXPECT_EQ(test::dumpWithDbfread(exchange / "ASIGNOMT.DBF").at(0), "S1|Histo|Historia del IES Río|S1|3");
    EXPECT_EQ(test::dumpWithDbfread(exchange / "PROFT.DBF"),
              (std::vector<std::string>{"A|Ana||~|T1", "|||~|T2", "LI|Luis IES Río||~|T3"}));
    for (const auto& entry : std::filesystem::directory_iterator(exchange))
        EXPECT_EQ(test::readFile(entry.path()).find("SECRET"), std::string::npos) << entry.path();
}

// An entity of 50,000 characters referenced 4,000 times in one attribute: a
// document of 200 kB that stands for 200 million characters.
TEST_F(ReportFixture, ADocumentWhoseEntitiesStandForFarTooMuchTextStopsBothRunsAndChangesNothing) {
    ASSERT_TRUE(exportDocument(document).completed);
    std::string references;
    for (int i = 0; i < 4000; ++i) references += "&big;";
    const auto path = tmp / "saga" / "expanding.xml";
    test::writeFile(path, "<!DOCTYPE document [<!ENTITY big \"" + std::string(50000, 'x') +
                              "\">]>\n<document>\n<subjects>\n<subject id=\"" + references +
                              "\" name=\"n\"/>\n</subjects>\n</document>\n");
    const auto before = test::snapshotFiles(tmp.path());
    const std::string expected = "El archivo '" + path.string() +
                                 "' no es un documento válido (línea 4): al expandir la entidad '&big;' el "
                                 "texto pasa de 16777216 caracteres";
    const auto failure = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(failure([&] { checkExport(path); }).rfind(expected, 0), 0u);
    EXPECT_EQ(failure([&] { exportDocument(path); }).rfind(expected, 0), 0u);
    frontend.nextFile = path.string();
    EXPECT_EQ(failure([&] { runImport(session, frontend); }).rfind(expected, 0), 0u);
    EXPECT_EQ(test::snapshotFiles(tmp.path()), before);
}

// Only values that lost characters keep their original, apart from the records.
TEST(ReportRecords, TheReaderKeepsTheOriginalOfLossyValuesOnly) {
    const SagaCatalogue catalogue = readSagaCatalogue(kReportSchool);
    ASSERT_EQ(catalogue.lostTexts.size(), 2u);
    using Lost = SagaLostText;
    EXPECT_EQ(catalogue.lostTexts[0].element, ElementKind::Teacher);
    EXPECT_EQ(catalogue.lostTexts[0].field, Lost::Field::Id);
    EXPECT_EQ(catalogue.lostTexts[0].index, 3u);
    EXPECT_EQ(catalogue.lostTexts[0].original, "TŁ");
    EXPECT_EQ(catalogue.lostTexts[1].field, Lost::Field::Name);
    EXPECT_EQ(catalogue.lostTexts[1].original, "Łukasz Wiśniewski");
    EXPECT_EQ(catalogue.teachers[3].name, "?ukasz Wi?niewski");
}

TEST(ReportRules, GroupNamesOfTheFormCourseLevelGroup) {
    const struct {
        const char* name;
        bool fits;
    } cases[] = {
        {"1 ESO A", true},   {"2 BACH CIENCIAS B", true},
        {"1 E A", true},     {"4 ESO", false},
        {"3A", false},       {"A", false},
        {"", false},         {"2 ESO A (bilingüe)", false},
        {"1r ESO A", false}, {"1 ESO AB", false},
        {"1  ESO A", false}, {"1 ESO  A", false},
        {"1  A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasCourseLevelGroupForm(c.name), c.fits);
    }
}

TEST(ReportRules, HoursThatAreNoNumberOrImpossible) {
    const struct {
        const char* hours;
        HoursProblem problem;
    } cases[] = {
        {"4", HoursProblem::None},
        {"2.5", HoursProblem::None},
        {"2,5", HoursProblem::None},
        {"40", HoursProblem::None},
        {"0.5", HoursProblem::None},
        {"4h", HoursProblem::NotANumber},
        {"cuatro", HoursProblem::NotANumber},
        {"", HoursProblem::NotANumber},
        {"0", HoursProblem::NoneOrFewer},
        {"-2", HoursProblem::NoneOrFewer},
        {"40.5", HoursProblem::TooMany},
        {"1e6", HoursProblem::TooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(hoursProblem(c.hours), c.problem);
    }
}

// Kinds come out in their fixed order whatever order the entries came in,
// and only entries of one element that follow each other share a line.
TEST(ReportText, GroupedByKindWithOneLinePerElementAndKind) {
    ConversionReport report;
    const ReportElementRef ana{ElementKind::Teacher, "T1", "Ana"};
    report.cutText(ana, "PROFT", "NOMBRE", "Ana", 2);
    report.repeatedIdentifier(ana, "PROFT", 1, "Berta");
    report.cutText(ana, "PROFT", "IDSAGA", "T1", 1);
    report.changedCode({ElementKind::Room, "L1", "Aula"}, "AULAT", "ABREV", "A", "A1");
    report.changedCode({ElementKind::Room, "L1", "Aula"}, "AULAT", "IDSAGA", "x", "y");
    EXPECT_EQ(report.count(ReportKind::CutText), 2u);
    EXPECT_EQ(report.text(),
              "Informe de la conversión: 4 avisos\n"
              "     1  Identificadores de SAGA repetidos\n"
              "     2  Textos recortados al ancho de su columna\n"
              "     1  Códigos cambiados para que no se repitan en su tabla\n"
              "\n"
              "Identificadores de SAGA repetidos:\n"
              "  [PROFT IDSAGA] profesor 'T1' «Ana»: la fila 1 («Berta») tiene el mismo identificador, y "
              "las búsquedas por identificador encuentran siempre aquella\n"
              "\n"
              "Textos recortados al ancho de su columna:\n"
              "  [PROFT NOMBRE] profesor 'T1' «Ana»: 3 caracteres en una columna de 2; se guarda «An»\n"
              "  [PROFT IDSAGA] profesor 'T1' «Ana»: 2 caracteres en una columna de 1; se guarda «T»\n"
              "\n"
              "Códigos cambiados para que no se repitan en su tabla:\n"
              "  [AULAT ABREV, IDSAGA] aula 'L1' «Aula»: ABREV: «A» ya lo tenía otra fila; se le da «A1»; "
              "IDSAGA: «x» ya lo tenía otra fila; se le da «y»\n");
    EXPECT_EQ(ConversionReport().text(), "");
}

}  // namespace
}  // namespace lantrevo
