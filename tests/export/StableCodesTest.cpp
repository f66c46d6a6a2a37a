// A school's year between two exports: SAGA gains, loses, reorders and
// renames rows, and every row it already had keeps the code the timetabler
// knows it by. Also the export over a timetable Merivane has computed.
#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "export/ExportRun.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lantrevo {
namespace {

using test::TempDir;

// A small school: rows given as "id=name" in document order; every group
// has one assignment, of the first subject, taught by P-1.
struct School {
    std::vector<std::string> subjects, teachers, rooms, groups;
};
constexpr const char* kAssignedTeacher = "P-1";

std::pair<std::string, std::string> split(const std::string& row) {
    const std::size_t eq = row.find('=');
    return {row.substr(0, eq), row.substr(eq + 1)};
}

std::string documentOf(const School& school) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n  <subjects>\n";
    for (const auto& row : school.subjects) {
        const auto [id, name] = split(row);
        xml += "    <subject id=\"" + id + "\" name=\"" + name + "\"/>\n";
    }
    xml += "  </subjects>\n  <teachers>\n";
    for (const auto& row : school.teachers) {
        const auto [id, name] = split(row);
        xml += "    <teacher id=\"" + id + "\">" + name + "</teacher>\n";
    }
    xml += "  </teachers>\n  <locations>\n";
    for (const auto& row : school.rooms) {
        const auto [id, name] = split(row);
        xml += "    <location id=\"" + id + "\">" + name + "</location>\n";
    }
    xml += "  </locations>\n  <groups>\n";
    for (const auto& row : school.groups) {
        const auto [id, name] = split(row);
        xml += "    <group id=\"" + id + "\" name=\"" + name +
               "\"><assigned-subjects><assigned-subject id=\"" + split(school.subjects.front()).first +
               "\"><assigned-teachers><assigned-teacher id=\"" + kAssignedTeacher +
               "\"/></assigned-teachers></assigned-subject></assigned-subjects></group>\n";
    }
    xml += "  </groups>\n</document>\n";
    return xml;
}

// A code column of an exported table, by IDSAGA.
using CodesById = std::map<std::string, std::string>;

CodesById codesOf(const std::filesystem::path& exchange, const TableDef& def, std::string_view column) {
    Table table(exchange, std::string(def.name), Table::Access::Shared);
    table.open();
    const auto code = table.column(column);
    const auto id = table.column(col::IDSAGA);
    CodesById codes;
    for (const auto& row : table.rows()) codes.emplace(row.text(id), row.text(code));
    return codes;
}

struct CodeColumn {
    const TableDef* table;
    std::string_view column;
};
const CodeColumn kCodeColumns[] = {
    {&kSubjects, col::COD}, {&kSubjects, col::CODLARGO}, {&kTeachers, col::ABREV},
    {&kRooms, col::ABREV},  {&kGroups, col::ABREV},
};

std::string folded(std::string code) {
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

struct TwoExports : ::testing::Test {
    TempDir tmp;
    std::filesystem::path exchange = tmp / "MTEMP";
    std::filesystem::path document = tmp / "saga.xml";
    Session session;
    test::ScriptedFrontend frontend;

    TwoExports() {
        std::filesystem::create_directory(exchange);
        session.exchangeOverride = exchange;
    }
    ExportReport exportSchool(const School& school) {
        test::writeFile(document, documentOf(school));
        frontend.nextFile = document.string();
        ExportReport report = runExport(session, frontend);
        EXPECT_TRUE(report.completed);
        return report;
    }
    std::map<std::string, CodesById> allCodes() const {
        std::map<std::string, CodesById> codes;
        for (const CodeColumn& c : kCodeColumns)
            codes[std::string(c.table->name) + "." + std::string(c.column)] =
                codesOf(exchange, *c.table, c.column);
        return codes;
    }
};

const School kYearStart{
    {"S-MAT1=Matemáticas", "S-LEN1=Lengua", "S-MUS1=Música"},
    {"P-1=Josep Prats", "P-2=Júlia Pons", "P-3=Jesús Pardo", "P-4=Anna Vidal"},
    {"L-1=Aula Roja", "L-2=Aula Rosa"},
    {"G-1=1 ESO A", "G-2=1 ESO B", "G-3=1 ESO C"},
};

TEST_F(TwoExports, RowsSagaAlreadyHadKeepTheirCodes) {
    const struct {
        const char* what;
        School after;
    } cases[] = {
        {"a new teacher with the same initials ahead of them",
         {kYearStart.subjects,
          {"P-9=Jordi Puig", "P-1=Josep Prats", "P-2=Júlia Pons", "P-3=Jesús Pardo", "P-4=Anna Vidal"},
          kYearStart.rooms,
          kYearStart.groups}},
        {"a new subject whose identifier ends like another's, ahead of it",
         {{"X-MAT1=Matemáticas Aplicadas", "S-MAT1=Matemáticas", "S-LEN1=Lengua", "S-MUS1=Música"},
          kYearStart.teachers,
          kYearStart.rooms,
          kYearStart.groups}},
        {"a new group and a new room ahead of the others",
         {kYearStart.subjects,
          kYearStart.teachers,
          {"L-9=Aula Roble", "L-1=Aula Roja", "L-2=Aula Rosa"},
          {"G-9=1 ESO Artes", "G-1=1 ESO A", "G-2=1 ESO B", "G-3=1 ESO C"}}},
        {"rows lost and the rest reordered",
         {{"S-MUS1=Música", "S-MAT1=Matemáticas"},
          {"P-4=Anna Vidal", "P-3=Jesús Pardo", "P-1=Josep Prats"},
          {"L-2=Aula Rosa"},
          {"G-3=1 ESO C", "G-1=1 ESO A"}}},
        {"a teacher renamed",
         {kYearStart.subjects,
          {"P-1=Marc Soler", "P-2=Júlia Pons", "P-3=Jesús Pardo", "P-4=Anna Vidal"},
          kYearStart.rooms,
          kYearStart.groups}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(exchange);
        std::filesystem::create_directory(exchange);
        exportSchool(kYearStart);
        const auto before = allCodes();
        const ExportReport report = exportSchool(c.after);
        const auto after = allCodes();
        for (const auto& [column, codes] : after) {
            SCOPED_TRACE(column);
            std::set<std::string> seen;
            for (const auto& [id, code] : codes) {
                EXPECT_TRUE(seen.insert(folded(code)).second) << "code " << code << " given twice";
                const auto old = before.at(column).find(id);
                if (old == before.at(column).end()) continue;
                EXPECT_EQ(code, old->second) << id << " moved";
            }
        }
        EXPECT_GT(report.conversion.count(ReportKind::KeptCodes), 0u);
    }
}

TEST_F(TwoExports, NewRowsSkipKeptCodesAndTheReportNamesCodesAFirstExportWouldNotGive) {
    exportSchool(kYearStart);
    ASSERT_EQ(codesOf(exchange, kTeachers, col::ABREV),
              (CodesById{{"P-1", "JP"}, {"P-2", "JP1"}, {"P-3", "JP2"}, {"P-4", "AV"}}));
    School after = kYearStart;
    after.teachers.insert(after.teachers.begin(), "P-9=Jordi Puig");
    const ExportReport report = exportSchool(after);
    EXPECT_EQ(codesOf(exchange, kTeachers, col::ABREV),
              (CodesById{{"P-9", "JP3"}, {"P-1", "JP"}, {"P-2", "JP1"}, {"P-3", "JP2"}, {"P-4", "AV"}}));

    // The three kept codes that a first export would have moved; the new
    // row's numbered code as any numbered code.
    std::vector<std::string> kept;
    for (const ReportEntry& entry : report.conversion.entries())
        if (entry.kind == ReportKind::KeptCode) kept.push_back(entry.element.id + " " + entry.detail);
    EXPECT_EQ(kept,
              (std::vector<std::string>{
                  "P-1 conserva el código «JP» que le dio la exportación anterior, con el que Merivane ya "
                  "lo conoce (una primera exportación le daría «JP1»)",
                  "P-2 conserva el código «JP1» que le dio la exportación anterior, con el que Merivane "
                  "ya lo conoce (una primera exportación le daría «JP2»)",
                  "P-3 conserva el código «JP2» que le dio la exportación anterior, con el que Merivane "
                  "ya lo conoce (una primera exportación le daría «JP3»)",
              }));
    // Numbered codes as a first export tells them: P-9's JP3, and Aula
    // Rosa's AR1, kept, and the code a first export gives it too.
    EXPECT_EQ(report.conversion.count(ReportKind::ChangedCode), 2u);
    EXPECT_EQ(report.conversion.count(ReportKind::KeptCodes), 4u);  // one per catalogue table

    // ASIGT names the assigned teacher, P-1, by the code he kept.
    Table assignments(exchange, std::string(kAssignments.name), Table::Access::Shared);
    assignments.open();
    const auto cprof = assignments.column(col::CPROF);
    for (const auto& row : assignments.rows()) EXPECT_EQ(row.text(cprof), "JP");
}

TEST_F(TwoExports, AFirstExportGivesTodaysCodes) {
    // Into an empty directory, and over another school's tables, which hold
    // none of this document's identifiers.
    exportSchool(kYearStart);
    const auto fresh = allCodes();
    School other{{"O-1=Otra"}, {"Q-1=Otra Persona"}, {"M-1=Sala"}, {"H-1=9 X Z"}};
    std::filesystem::remove_all(exchange);
    std::filesystem::create_directory(exchange);
    exportSchool(other);
    const ExportReport report = exportSchool(kYearStart);
    EXPECT_EQ(allCodes(), fresh);
    EXPECT_EQ(report.conversion.count(ReportKind::KeptCodes), 0u);
    EXPECT_EQ(report.conversion.count(ReportKind::KeptCode), 0u);
    EXPECT_EQ(report.conversion.count(ReportKind::PreviousCodesUnread), 0u);
}

TEST_F(TwoExports, OldTablesThatCannotBeReadGiveFreshCodesAndOneLine) {
    exportSchool(kYearStart);
    const auto fresh = allCodes();
    School renumbered = kYearStart;
    // Josep Prats would lose JP to the newcomer were his code not kept.
    renumbered.teachers.insert(renumbered.teachers.begin(), "P-9=Jordi Puig");
    test::writeFile(exchange / "PROFT.DBF", "no es una tabla");
    std::filesystem::remove(exchange / "AULAT.DBF");
    // A table that is no export's: no IDSAGA column.
    test::writeTable(exchange, "GRUPOST", {{"ABREV", ColumnType::String, 4}}, {{"ZZ"}});
    const ExportReport report = exportSchool(renumbered);

    EXPECT_EQ(codesOf(exchange, kTeachers, col::ABREV).at("P-9"), "JP");  // fresh, as a first export
    EXPECT_EQ(codesOf(exchange, kGroups, col::ABREV), fresh.at("GRUPOST.ABREV"));
    EXPECT_EQ(report.conversion.count(ReportKind::PreviousCodesUnread), 1u);
    const std::string text = report.conversion.text();
    EXPECT_NE(text.find("No se han podido leer los códigos que dio la exportación anterior en estas tablas"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(PROFT, GRUPOST, AULAT)"), std::string::npos) << text;
    EXPECT_EQ(report.conversion.entries().front().section, ReportSection::ForInformation);
}

// --- An export over a timetable Merivane has computed ---

struct ComputedTimetable : TwoExports {
    ComputedTimetable() {
        exportSchool(kYearStart);
        test::writeTable(exchange, kDayHours,
                         {{"101", "1", "1", "Lunes", "1", "8:00", "8:55", "55"},
                          {"102", "2", "1", "Lunes", "2", "9:00", "9:55", "55"}});
        frontend.questions.clear();
    }
    std::size_t dayHourRows() const {
        Table table(exchange, std::string(kDayHours.name), Table::Access::Shared);
        table.open();
        return table.rowCount();
    }
};

TEST_F(ComputedTimetable, ThePersonIsAskedAndNoConvertsNothing) {
    const test::FileSnapshot before = test::snapshotFiles(exchange);
    frontend.answer = false;
    frontend.nextFile = document.string();
    const ExportReport report = runExport(session, frontend);
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(report.declined);
    EXPECT_EQ(
        frontend.questions,
        (std::vector<std::string>{"Merivane ya ha calculado un horario (2 franjas horarias en DIASHORAST). "
                                  "Exportar lo vacía, y Merivane tendrá que calcularlo de nuevo. "
                                  "¿Exportar de todos modos?"}));
    EXPECT_EQ(test::snapshotFiles(exchange), before);
    EXPECT_EQ(frontend.busyDepth, 0);
}

TEST_F(ComputedTimetable, YesOrNoQuestionExportsAndOnlyAnUnaskedRunReportsIt) {
    const struct {
        const char* what;
        std::optional<bool> answer;
        std::size_t reported;
    } cases[] = {
        {"the person says yes", true, 0},
        {"a front end that does not ask (the command line, a host)", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeTable(exchange, kDayHours, {{"101", "1", "1", "Lunes", "1", "8:00", "8:55", "55"}});
        frontend.answer = c.answer;
        const ExportReport report = exportSchool(kYearStart);
        EXPECT_EQ(dayHourRows(), 0u);
        EXPECT_EQ(report.conversion.count(ReportKind::TimetableEmptied), c.reported);
        if (c.reported) {
            const ReportEntry entry = report.conversion.entries().front();
            EXPECT_EQ(entry.section, ReportSection::NeedsAttention);
            EXPECT_NE(entry.detail.find("DIASHORAST tenía 1 franja horaria"), std::string::npos);
        }
    }
    // An empty DIASHORAST is what the timetabler expects: no question.
    frontend.questions.clear();
    exportSchool(kYearStart);
    EXPECT_TRUE(frontend.questions.empty());
}

}  // namespace
}  // namespace lantrevo
