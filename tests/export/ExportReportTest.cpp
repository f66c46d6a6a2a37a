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
         "Merivane no le pondrá ninguna clase, porque de cada asignación solo pasa el último profesor que "
         "tiene en SAGA, y no es el último en su asignación: Matemáticas (1 ESO A)"},
        {K::TeacherLeftOut, "ASIGT", "CPROF", E::Teacher, "T2", "Marta Álvarez",
         "Merivane no le pondrá las clases de 1 asignación suya, porque de cada asignación solo pasa el "
         "último profesor que tiene en SAGA: Matemáticas Aplicadas (1 ESO A)"},
        {K::MissingElement, "ASIGT", "CGRUP", E::Group, longGroup.c_str(), "3 ESO B",
         "no está en las tablas de Merivane (falta en SAGA, o su identificador pasa de 60 caracteres), y su "
         "asignación quedará sin grupo: Tecnología (3 ESO B)"},
        // Its identifier was cut in ASIGNOMT, so the assignment finds no row.
        {K::MissingElement, "ASIGT", "CASIG", E::Subject, longSubject.c_str(), "",
         "y su asignación quedará sin asignatura: 1 ESO A"},
        {K::MissingElement, "ASIGT", "CASIG", E::Subject, "NOPE", "",
         "su asignación quedará sin asignatura: 2 ESO A (bilingüe)"},
        {K::MissingElement, "ASIGT", "CPROF", E::Teacher, "TX", "",
         "su asignación quedará sin profesor: NOPE (2 ESO A (bilingüe))"},
        {K::RepeatedIdentifier, "PROFT", "IDSAGA", E::Teacher, "T3", "Josep Pons",
         "tiene el mismo identificador que otro profesor, \"Jordi Puig\", y en Merivane todo lo que lleve "
         "ese identificador irá a \"Jordi Puig\""},
        {K::RepeatedIdentifier, "AULAT", "IDSAGA", E::Room, "L1", "Aula Azul",
         "tiene el mismo identificador que otra aula, \"Aula Roja\""},
        {K::HoursNotANumber, "ASIGNOMT", "HORAS", E::Subject, "S-TEC", "Tecnología",
         "sus horas, «4h», no son un número, y Merivane le dará 1 hora a la semana"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-REL", "Religión",
         "tiene «0» horas a la semana, y Merivane no le pondrá ninguna clase"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-TUT", "Tutoría",
         "tiene «-2» horas a la semana, y Merivane no le pondrá ninguna clase"},
        {K::ImpossibleHours, "ASIGNOMT", "HORAS", E::Subject, "S-FCT", "Formación en Centros de Trabajo",
         "tiene «500» horas a la semana, más de 40, y Merivane las recibe tal cual (sesiones "
         "«4871111111111111»)"},
        {K::GroupNameNotSplit, "GRUPOST", "CURSO, NIVEL, GRUPO", E::Group, "G2", "2 ESO A (bilingüe)",
         "su nombre no tiene la forma «curso nivel grupo» (como «1 ESO A»), y Merivane mostrará el curso "
         "«2», el nivel «ESO A» y el grupo «)»"},
        // Identifier and name of one teacher: one line.
        {K::LostCharacters, "PROFT", "IDSAGA, NOMBRE", E::Teacher, "T?", "?ukasz Wi?niewski",
         "su identificador «TŁ» llega a Merivane como «T?», porque Windows-1252 no tiene alguno de sus "
         "caracteres, y así volverá a SAGA al importar el horario, que no lo reconocerá; su nombre «Łukasz "
         "Wiśniewski» llega a Merivane como «?ukasz Wi?niewski»"},
        {K::CutText, "ASIGNOMT", "NOMBRE", E::Subject, "S-EPV",
         "Educación Plástica, Visual y Audiovisual de Primer Ciclo",
         "su nombre tiene 56 caracteres y Merivane solo guarda 40: «Educación Plástica, Visual y "
         "Audiovisual»"},
        {K::CutText, "ASIGNOMT", "IDSAGA", E::Subject, longSubject.c_str(), "Proyecto",
         "su identificador tiene 62 caracteres y Merivane solo guarda 60"},
        {K::CutText, "GRUPOST", "IDSAGA", E::Group, longGroup.c_str(), "3 ESO B",
         "su identificador tiene 64 caracteres y Merivane solo guarda 60"},
        {K::ChangedCode, "ASIGNOMT", "COD, CODLARGO", E::Subject, "X-MAT1", "Matemáticas Aplicadas",
         "Merivane le da el código «MAT2», porque «MAT1» ya lo tiene otra asignatura; Merivane le da el "
         "código largo «Matem1», porque «Matem» ya lo tiene otra asignatura"},
        {K::ChangedCode, "PROFT", "ABREV", E::Teacher, "T2", "Marta Álvarez",
         "Merivane le da el código «MÁ1», porque «MÁ» ya lo tiene otro profesor"},
        {K::ChangedCode, "PROFT", "ABREV", E::Teacher, "T3", "Josep Pons",
         "Merivane le da el código «JP1», porque «JP» ya lo tiene otro profesor"},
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
    // Every kind but the three about the import's lessons, the one about an
    // interrupted replacement, which the killed-run test makes, and those of
    // a second export over the first's tables, which the tests of stable
    // codes make.
    kinds.insert({ReportKind::UnplacedLessons, ReportKind::LessonOutsideDay, ReportKind::NotInDocument,
                  ReportKind::FinishedReplacement, ReportKind::TimetableEmptied, ReportKind::KeptCode,
                  ReportKind::KeptCodes, ReportKind::PreviousCodesUnread});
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
    EXPECT_EQ(frontend.reports[0].rfind("Informe de la conversión (20 avisos): 15 requieren su atención y 5 "
                                        "se verán de otra manera en Merivane\n",
                                        0),
              0u)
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
    // A first export: the codes of the tables just written would be kept.
    std::filesystem::remove_all(exchange);
    std::filesystem::create_directory(exchange);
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
        "Informe de la conversión (3 avisos): 3 requieren su atención\n"
        "\n"
        "Requiere su atención (3):\n"
        "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA y vuelva a "
        "exportar, o complételo a mano en Merivane.\n"
        "  Profesor \"Ana\" (id T1): su nombre hace referencia a la entidad externa '&outside;', cuyo "
        "texto está fuera del documento y no se lee: a Merivane llega «Ana» (PROFT, NOMBRE)\n"
        "  Profesor (id T2): su nombre hace referencia a la entidad externa '&outside;', cuyo texto está "
        "fuera del documento y no se lee: a Merivane no llega nada (PROFT, NOMBRE)\n"
        "  Aula \"Sala\" (id L1): su nombre hace referencia a la entidad externa '&outside;', cuyo "
        "texto está fuera del documento y no se lee: a Merivane llega «Sala» (AULAT, NOMBRE)\n");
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

// The forms schools write a group's name in: those whose split gives the
// course, level and group they mean pass without a line in the report (CURSO
// keeps the course's digit, as for any name); the others are still reported.
// Names in the tables' 8-bit text.
TEST(ReportRules, GroupNamesOfTheFormCourseLevelGroup) {
    const struct {
        const char* name;
        bool fits;
        const char* curso;  // what the split stores, reported or not
        const char* nivel;
        const char* grupo;
    } cases[] = {
        {"1 ESO A", true, "1", "ESO", "A"},
        {"2 BACH CIENCIAS B", true, "2", "BACH CIENCIAS", "B"},
        {"1 E A", true, "1", "E", "A"},
        {"1r ESO A", true, "1", "ESO", "A"},
        {"2n BAT B", true, "2", "BAT", "B"},
        {"3r ESO C", true, "3", "ESO", "C"},
        {"4t ESO D", true, "4", "ESO", "D"},
        {"1\xba ESO A", true, "1", "ESO", "A"},     // 1º
        {"1\xaa FP B", true, "1", "FP", "B"},       // 1ª
        {"2.\xba BACH A", true, "2", "BACH", "A"},  // 2.º
        {"1\xb0 ESO A", true, "1", "ESO", "A"},     // 1°, the degree sign typed for º
        {"3er ESO C", true, "3", "ESO", "C"},
        {"4 ESO", false, "4", "", "O"},
        {"3A", false, "3", "", "A"},
        {"A", false, "A", "", "A"},
        {"", false, "", "", ""},
        {"2 ESO A (biling\xfc"
         "e)",
         false, "2", "ESO A", ")"},
        {"10 ESO A", false, "1", "ESO", "A"},  // CURSO "1": course 10 does not fit
        {"1x ESO A", false, "1", "ESO", "A"},  // no ordinal ending
        {"1rr ESO A", false, "1", "ESO", "A"},
        {"r1 ESO A", false, "r", "ESO", "A"},
        {"1\xba ESO AB", false, "1", "ESO", "B"},
        {"1r  ESO A", false, "1", " ESO", "A"},
        {"1 ESO AB", false, "1", "ESO", "B"},
        {"1  ESO A", false, "1", " ESO", "A"},
        {"1 ESO  A", false, "1", "ESO ", "A"},
        {"1  A", false, "1", "", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasCourseLevelGroupForm(c.name), c.fits);
        const GroupName split = splitGroupName(c.name);
        EXPECT_EQ(split.curso, c.curso);
        EXPECT_EQ(split.nivel, c.nivel);
        EXPECT_EQ(split.grupo, c.grupo);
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

// Sections, and kinds within a section, come out in their fixed order
// whatever order the entries came in; an identifier cut goes with what needs
// attention, a name cut with what Merivane shows differently; and only
// entries of one element that follow each other share a line.
TEST(ReportText, GroupedBySectionAndKindWithOneLinePerElementAndKind) {
    ConversionReport report;
    const ReportElementRef ana{ElementKind::Teacher, "T1", "Ana"};
    report.cutText(ana, "PROFT", "NOMBRE", "Ana", 2);
    report.repeatedIdentifier(ana, "PROFT", "Berta");
    report.cutText(ana, "PROFT", "IDSAGA", "T1", 1);
    report.changedCode({ElementKind::Room, "L1", "Aula"}, "AULAT", "ABREV", "A", "A1");
    report.changedCode({ElementKind::Room, "L1", "Aula"}, "AULAT", "CODLARGO", "x", "y");
    EXPECT_EQ(report.count(ReportKind::CutText), 2u);
    EXPECT_EQ(
        report.text(),
        "Informe de la conversión (4 avisos): 2 requieren su atención y 2 se verán de otra manera en "
        "Merivane\n"
        "\n"
        "Requiere su atención (2):\n"
        "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA y vuelva a "
        "exportar, o complételo a mano en Merivane.\n"
        "  Profesor \"Ana\" (id T1): tiene el mismo identificador que otro profesor, \"Berta\", y en "
        "Merivane todo lo que lleve ese identificador irá a \"Berta\" (PROFT, IDSAGA)\n"
        "  Profesor \"Ana\" (id T1): su identificador tiene 2 caracteres y Merivane solo guarda 1: «T», "
        "y así volverá a SAGA al importar el horario, que no lo reconocerá (PROFT, IDSAGA)\n"
        "\n"
        "Merivane lo mostrará de otra manera (2):\n"
        "No hace falta hacer nada: Merivane mostrará estos datos así; si los prefiere de otra manera, "
        "cámbielos en SAGA y vuelva a exportar.\n"
        "  Profesor \"Ana\" (id T1): su nombre tiene 3 caracteres y Merivane solo guarda 2: «An» (PROFT, "
        "NOMBRE)\n"
        "  Aula \"Aula\" (id L1): Merivane le da el código «A1», porque «A» ya lo tiene otra aula; "
        "Merivane le da el código largo «y», porque «x» ya lo tiene otra aula (AULAT, ABREV, "
        "CODLARGO)\n");
    EXPECT_EQ(ConversionReport().text(), "");
}

// Group names as schools write them reach GRUPOST split as any name is,
// and only the one whose split is wrong is reported.
TEST_F(ReportFixture, GroupNamesInTheFormsSchoolsWriteAreSplitWithoutALine) {
    const auto path = tmp / "saga" / "groups.xml";
    test::writeFile(path, R"(<document>
  <subjects/><teachers/><locations/>
  <groups>
    <group id="G1" name="1º ESO A"/>
    <group id="G2" name="2n BAT B"/>
    <group id="G3" name="1r ESO C"/>
    <group id="G4" name="3er ESO D"/>
    <group id="G5" name="1.ª FP E"/>
    <group id="G6" name="10 ESO F"/>
  </groups>
</document>
)");
    const ExportReport report = exportDocument(path);
    ASSERT_TRUE(report.completed);
    const std::vector<ReportEntry> entries = report.conversion.entries();
    ASSERT_EQ(entries.size(), 1u) << report.conversion.text();
    EXPECT_EQ(entries[0].kind, ReportKind::GroupNameNotSplit);
    EXPECT_EQ(entries[0].element.id, "G6");
    EXPECT_EQ(entries[0].section, ReportSection::ShownDifferently);
    // NIVEL, CURSO, GRUPO and IDSAGA of each row, as the spreadsheet reader sees them.
    std::vector<std::string> split;
    for (const std::string& row : test::dumpWithDbfread(exchange / "GRUPOST.DBF")) {
        const std::size_t nivel = row.find('|', row.find('|') + 1);
        split.push_back(row.substr(nivel + 1, row.rfind('|') - nivel - 1));
    }
    EXPECT_EQ(split, (std::vector<std::string>{"ESO|1|A|G1", "BAT|2|B|G2", "ESO|1|C|G3", "ESO|3|D|G4",
                                               "FP|1|E|G5", "ESO|1|F|G6"}));
}

}  // namespace
}  // namespace lantrevo
