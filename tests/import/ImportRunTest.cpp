// Whole import runs: a document with other content in ISO-8859-1, tables
// built by the test, and the saved file compared with a tree worked out by
// hand; then the runs that must leave the file as it was.
#include "exchange/Error.h"
#include "formats/CodePage.h"
#include "formats/FileLock.h"
#include "formats/XmlDocument.h"
#include "import/ImportRun.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TreeDump.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

using test::ScriptedFrontend;
using test::TableRows;
using test::TempDir;
using Lines = std::vector<std::string>;

// Rows written in UTF-8 here reach the tables in Windows-1252.
TableRows ansi(TableRows rows) {
    for (auto& row : rows)
        for (auto& value : row) value = toAnsi(value);
    return rows;
}

struct ImportFixture : ::testing::Test {
    TempDir tmp;
    std::filesystem::path exchange = tmp / "MTEMP";
    std::filesystem::path document = tmp / "saga.xml";
    Session session;
    ScriptedFrontend frontend;

    ImportFixture() {
        std::filesystem::create_directory(exchange);
        session.exchangeOverride = exchange;
        std::filesystem::copy_file(std::string(LANTREVO_TEST_DATA) + "/import/school-latin1.xml", document);
        writeCatalogue();
    }

    void writeCatalogue() {
        test::writeTable(exchange, kGroups,
                         ansi({
                             {"1EA", "", "ESO", "1", "A", "G-1ºA", ""},
                             {"1eA", "", "ESO", "1", "A", "G-case", ""},
                             {"2BC", "", "BACH", "2", "B", "G-2", ""},
                             {"", "", "", "", "", "G-empty", ""},
                             {"2BC", "", "BACH", "2", "B", "G-2dup", ""},
                         }));
        test::writeTable(exchange, kTeachers,
                         ansi({
                             {"MÁ", "María", "", "", "T-Mª"},
                             {"JP", "Jordi", "", "", ""},
                             {"XX", "Xavier", "", "", "T-X"},
                         }));
        test::writeTable(exchange, kRooms,
                         ansi({
                             {"AR", "Aula Roja", "", "", "L-1"},
                             {"AR1", "Aula Rosa", "", "", ""},
                         }));
        test::writeTable(exchange, kSubjects,
                         ansi({
                             {"MAT1", "Matem", "Matemáticas", "S-MAT1", "4"},
                             {"LEN", "Lengu", "Lengua", "S-LEN", "4"},
                             {"MAT1", "Músic", "Música", "S-MUS1", "4"},
                             {"FIS", "Físic", "Física", "s-mat1", "3"},
                             {"QUI", "Quími", "Química", "", "2"},
                         }));
    }

    void writeDayHours(const TableRows& rows) { test::writeTable(exchange, kDayHours, ansi(rows)); }
    void writeSolution(const TableRows& rows) {
        test::writeTable(exchange, "SOLUC", test::solutionColumns(), ansi(rows));
    }

    ImportReport importDocument() {
        frontend.nextFile = document.string();
        return runImport(session, frontend);
    }
    Lines savedTimeTables() { return test::dumpChildOfRoot(document, "time-tables"); }
};

TEST_F(ImportFixture, BuildsTheTimeTableWorkedOutByHand) {
    writeDayHours({
        {"", "", "1", "Lunes", "1", "8:00", "8:55", ""},
        {"", "", "1", "Lunes (bis)", "2", "9:00", "9:55", ""},
        {"", "", "1", "X", "2", "9:00b", "10:00", ""},
        {"", "", "01", "Falso", "1", "7:00", "7:55", ""},
        {"", "", "3", "Miércoles", "41", "7:00", "7:55", ""},
        {"", "", "3", "Miércoles", "0", "7:00", "7:55", ""},
        {"", "", "8", "Octavo", "1", "7:00", "7:55", ""},
        {"", "", " 1", "Blanco", "1", "7:00", "7:55", ""},
        {"", "", "2", "Martes", "01", "7:00", "7:55", ""},
        {"", "", "1", "Lunes", "40", "930", "930", ""},
        {"", "", "2", "Martes", "3", "", "", ""},
    });
    writeSolution({
        {"1EA", "MÁ", "MAT1", "AR", "1", "3", "0.5"},
        {"2BC", "JP", "FIS", "AR1", "2", "3", "1"},
        {"", "ZZ", "QUI", "", "0", "1", "1"},
        {"9ZZ", "ZZ", "QUI", "B12", "2", "1", "0.5"},
        {"1EA", "MÁ", "MAT1", "", "3", "0", "0.5"},
        {"1EA", "MÁ", "MAT1", "AR", "3", "2.5", "1"},
    });

    const ImportReport report = importDocument();
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(frontend.messages, Lines{"Proceso finalizado"});
    EXPECT_EQ(frontend.busyDepth, 0);

    const Lines expected = {
        "time-tables",
        "  time-table id=\"tt1\" name=\"Merivane\"",
        "    days",
        "      day id=\"1\" name=\"Lunes\"",
        "        interval id=\"i1\" begin=\"8:00\" end=\"08:55\"",
        "        interval id=\"i2\" begin=\"9:00\" end=\"09:55\"",
        "        interval id=\"i2\" begin=\"9:00b\" end=\"10:00\"",
        "        interval id=\"i40\" begin=\"930\" end=\"0930\"",
        "      day id=\"2\" name=\"Martes\"",
        "        interval id=\"i3\" begin=\"\" end=\"\"",
        "      day id=\"3\" name=\"Miércoles\"",
        "    groups",
        "      group id=\"G-1ºA\"",
        "      group id=\"G-2\"",
        "      group id=\"G-empty\"",
        "      group id=\"G-2dup\"",
        "    members",
        "      member id=\"T-Mª\"",
        "      member id=\"\"",
        "    activities",
        "      activity id=\"a1\" name=\"Matemáticas\" subject=\"S-MAT1\"",
        "      activity id=\"a2\" name=\"Música\" subject=\"S-MUS1\"",
        "      activity id=\"a3\" name=\"Física\" subject=\"s-mat1\"",
        "      activity id=\"a4\" name=\"Química\" subject=\"\"",
        "    inputs",
        "      input id=\"input1\" day=\"1\" interval=\"i5\" activity=\"a1\"",
        "        groups",
        "          group id=\"G-1ºA\"",
        "        members",
        "          member id=\"T-Mª\"",
        "        locations",
        "          location id=\"L-1\"",
        "      input id=\"input2\" day=\"2\" interval=\"i3\" activity=\"a1\"",
        "        groups",
        "          group id=\"G-2\"",
        "        members",
        "          member",
        "        locations",
        "          location",
        "      input id=\"input3\" day=\"2\" interval=\"i1\" activity=\"a4\"",
        "        groups",
        "          group id=\"9ZZ\"",
        "        members",
        "          member id=\"ZZ\"",
        "        locations",
        "          location id=\"B12\"",
        "      input id=\"input4\" day=\"3\" interval=\"i-1\" activity=\"a1\"",
        "        groups",
        "          group id=\"G-1ºA\"",
        "        members",
        "          member id=\"T-Mª\"",
        "        locations",
        "          location",
        "      input id=\"input5\" day=\"3\" interval=\"i2.5\" activity=\"a1\"",
        "        groups",
        "          group id=\"G-1ºA\"",
        "        members",
        "          member id=\"T-Mª\"",
        "        locations",
        "          location id=\"L-1\"",
    };
    EXPECT_EQ(savedTimeTables(), expected);

    // The rest of the document is as it was, the old time-tables children
    // are gone, the deeper one stays, and the new one comes last.
    auto saved = XmlDocument::load(document);
    Lines top;
    for (const XmlNode& n : saved->documentElement().childNodes()) top.push_back(n.name());
    EXPECT_EQ(top,
              (Lines{"subjects", "#comment", "groups", "teachers", "locations", "extra", "time-tables"}));
    EXPECT_EQ(saved->selectNodes("/document/groups/group/time-tables").size(), 1u);
    EXPECT_EQ(saved->selectNodes("/document/extra")[0].text(), "Ñandú");

    // Still ISO-8859-1, in its bytes too.
    const std::string bytes = test::readFile(document);
    EXPECT_NE(bytes.find("encoding=\"ISO-8859-1\""), std::string::npos);
    EXPECT_NE(bytes.find("Mi\xE9rcoles"), std::string::npos);

    EXPECT_EQ(report.days, 3u);
    EXPECT_EQ(report.intervals, 5u);
    EXPECT_EQ(report.inputs, 5u);
}

// A code in SOLUC that no catalogue row has reaches SAGA in place of an
// identifier: the report names each such code once, with its lessons; an
// empty code is a lesson without that resource, and a row with day 0 gives
// no lesson.
TEST_F(ImportFixture, CodesWithoutACatalogueRowAreReportedOncePerCode) {
    writeDayHours({{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    TableRows lessons = {
        {"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"},
        {"9ZZ", "ZZ", "MAT1", "B12", "1", "1", "1"},
        {"9ZZ", "MÁ", "MAT1", "", "0", "1", "1"},
        {"1EA", "", "MAT1", "B12", "1", "1", "1"},
        // Letter case counts: "ar" is no code of AULAT.
        {"1EA", "ZZ", "MAT1", "ar", "1", "1", "1"},
    };
    for (int i = 0; i < 12; ++i) lessons.push_back({"", "", "MAT1", "Ω", "1", "1", "1"});
    writeSolution(lessons);

    const ImportReport report = importDocument();
    ASSERT_TRUE(report.completed);
    const struct {
        ReportKind kind;
        const char* column;
        const char* code;
        const char* detail;
    } expected[] = {
        {ReportKind::UnplacedLessons, "DIA", "", "1 clase sin día (lección n.º 3)"},
        {ReportKind::MissingElement, "CODGRUPO", "9ZZ",
         "ningún grupo que viniera de SAGA tiene este código (quizá se creó en Merivane), así que 1 clase "
         "(lección n.º 2) llega a SAGA con el código en lugar del identificador"},
        {ReportKind::MissingElement, "PROF", "ZZ",
         "ningún profesor que viniera de SAGA tiene este código (quizá se creó en Merivane), así que 2 "
         "clases (lecciones n.º 2, 5) llegan a SAGA con el código en lugar del identificador"},
        {ReportKind::MissingElement, "AULA", "B12",
         "ninguna aula que viniera de SAGA tiene este código (quizá se creó en Merivane), así que 2 clases "
         "(lecciones n.º 2, 4)"},
        {ReportKind::MissingElement, "AULA", "ar", "1 clase (lección n.º 5)"},
        // A code that many lessons carry names ten rows, and counts them all.
        {ReportKind::MissingElement, "AULA", "?",
         "12 clases (lecciones n.º 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, …)"},
    };
    const auto& entries = report.conversion.entries();
    ASSERT_EQ(entries.size(), std::size(expected)) << report.conversion.text();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].column + std::string(" ") + expected[i].code);
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].table, "SOLUC");
        EXPECT_EQ(entries[i].column, expected[i].column);
        if (expected[i].kind == ReportKind::MissingElement) {
            EXPECT_EQ(entries[i].element.kind, ElementKind::Code);
            EXPECT_EQ(entries[i].element.id, expected[i].code);
        }
        EXPECT_NE(entries[i].detail.find(expected[i].detail), std::string::npos) << entries[i].detail;
    }
    EXPECT_EQ(frontend.reports, Lines{report.conversion.text()});
}

TEST_F(ImportFixture, ImportingAgainLeavesOneTimeTable) {
    writeDayHours({{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    importDocument();
    const Lines first = savedTimeTables();
    importDocument();
    auto saved = XmlDocument::load(document);
    EXPECT_EQ(saved->selectNodes("/document/time-tables").size(), 1u);
    EXPECT_EQ(savedTimeTables(), first);
}

TEST_F(ImportFixture, FailedRunsLeaveTheFileByteForByte) {
    writeDayHours({{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    const std::string original = test::readFile(document);

    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {"unknown subject code",
         [&] {
             writeSolution(
                 {{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}, {"1EA", "MÁ", "QQQQ", "AR", "1", "2", "1"}});
         },
         "La asignatura 'QQQQ' de la fila 2 de SOLUC no existe en ASIGNOMT"},
        {"missing SOLUC", [&] { std::filesystem::remove(exchange / "SOLUC.DBF"); }, "SOLUC"},
        {"SOLUC without AULA",
         [&] {
             auto columns = test::solutionColumns();
             columns.erase(columns.begin() + 3);
             test::writeTable(exchange, "SOLUC", columns, {{"1EA", "MÁ", "MAT1", "1", "1", "1"}});
         },
         "No se encuentra el campo 'AULA' en SOLUC.DBF"},
        {"DIA as text that is not a number",
         [&] {
             auto columns = test::solutionColumns();
             columns[4] = {col::DIA, ColumnType::String, 2};
             test::writeTable(exchange, "SOLUC", columns, {{"1EA", "MA", "MAT1", "AR", "x", "1", "1"}});
         },
         "'x' no es un valor entero válido"},
        {"malformed document",
         [&] {
             writeSolution({});
             test::writeFile(document, original.substr(0, original.size() / 2));
         },
         "saga.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(document, original);
        c.prepare();
        const std::string before = test::readFile(document);
        try {
            importDocument();
            ADD_FAILURE() << "the run should fail";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::readFile(document), before);
        EXPECT_EQ(frontend.busyDepth, 0);
        EXPECT_TRUE(frontend.messages.empty());
    }
    // Every table was released: the next run in this process works.
    test::writeFile(document, original);
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    EXPECT_TRUE(importDocument().completed);
}

// No file: a cancelled dialog, in a fresh process or after a run that chose
// the document, or a chosen file that does not exist. The document is not
// rewritten.
TEST_F(ImportFixture, MissingFileAndCancelledDialog) {
    writeDayHours({{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    struct Case {
        const char* what;
        bool earlierRun;
        std::optional<std::string> answer;  // nothing: cancel
    } cases[] = {
        {"fresh process, cancel", false, {}},
        {"cancel after a run", true, {}},
        {"missing file", false, (tmp / "nowhere.xml").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.exchangeOverride = exchange;
        ScriptedFrontend f;
        if (c.earlierRun) {
            f.nextFile = document.string();
            ASSERT_TRUE(runImport(s, f).completed);
            f.messages.clear();
            f.busyCalls = 0;
            // The timetabler has run again since; its new answer is not
            // imported without the person choosing the document.
            writeSolution({{"2BC", "JP", "FIS", "AR1", "1", "3", "1"}});
        }
        const std::string before = test::readFile(document);
        f.nextFile = c.answer;
        EXPECT_FALSE(runImport(s, f).completed);
        // A path that was chosen is named.
        EXPECT_EQ(f.messages,
                  Lines{c.answer && !c.answer->empty() ? "No existe el archivo '" + *c.answer + "'"
                                                       : "No existe archivo"});
        EXPECT_EQ(f.busyCalls, 0);
        EXPECT_EQ(test::readFile(document), before);
    }
}

// Rows (from 0) of a table file marked deleted, as dBase marks them: "*" in
// the record's first byte.
void deleteRows(const std::filesystem::path& file, std::initializer_list<std::size_t> rows) {
    std::string bytes = test::readFile(file);
    const auto le16 = [&bytes](std::size_t at) {
        return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8;
    };
    const std::size_t header = le16(8), record = le16(10);
    for (const std::size_t row : rows) bytes.at(header + row * record) = '*';
    test::writeFile(file, bytes);
}

const char* const kReadTables[] = {"DIASHORAST", "GRUPOST", "SOLUC", "PROFT", "ASIGNOMT", "AULAT"};

// DIASHORAST of a school with one period, on Monday.
const TableRows kMonday = {{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}};

// A SOLUC that places no lesson, or places one on a day that DIASHORAST
// does not define, stops the run before the document's time-table is
// touched: SAGA never gets an empty time-table, nor a lesson on no day.
TEST_F(ImportFixture, LessonsOnlyOnDaysThatDiashorastDefines) {
    const std::string noLessons =
        "La tabla SOLUC.DBF no tiene ninguna clase colocada: el horario aún no se ha "
        "generado o no se ha guardado en Merivane";
    const auto lesson = [](const char* day) {
        return std::vector<std::string>{"1EA", "MÁ", "MAT1", "AR", day, "1", "1"};
    };
    struct Case {
        const char* what;
        TableRows days;
        TableRows lessons;
        std::initializer_list<std::size_t> deleted;
        std::string message;
    } cases[] = {
        {"SOLUC empty", kMonday, {}, {}, noLessons},
        {"every lesson without a day", kMonday, {lesson("0"), lesson("")}, {}, noLessons},
        {"every row deleted", kMonday, {lesson("1"), lesson("1")}, {0, 1}, noLessons},
        {"DIASHORAST empty too", {}, {lesson("0")}, {}, noLessons},
        {"DIASHORAST emptied by an export",
         {},
         {lesson("0"), lesson("1")},
         {},
         "La tabla DIASHORAST no tiene días: el horario aún no se ha calculado en Merivane, o una "
         "exportación "
         "posterior lo ha vaciado; en los dos casos, calcúlelo y guárdelo en Merivane, y vuelva a importar"},
        {"day 9",
         kMonday,
         {lesson("1"), lesson("9")},
         {},
         "La clase de la fila 2 de SOLUC.DBF está en el día 9, que DIASHORAST.DBF no tiene"},
        {"day -1",
         kMonday,
         {lesson("-1")},
         {},
         "La clase de la fila 1 de SOLUC.DBF está en el día -1, que DIASHORAST.DBF no tiene"},
        {"three lessons on a day not defined",
         kMonday,
         {lesson("2"), lesson("2"), lesson("2")},
         {},
         "Las clases de las filas 1, 2 y 3 de SOLUC.DBF están en el día 2, que DIASHORAST.DBF no tiene"},
        // The first day met is named, with its first five rows.
        {"many lessons on days not defined",
         kMonday,
         {lesson("1"), lesson("8"), lesson("9"), lesson("8"), lesson("8"), lesson("8"), lesson("8"),
          lesson("8"), lesson("8")},
         {},
         "Las clases de las filas 2, 4, 5, 6, 7 y 2 más de SOLUC.DBF están en el día 8, que DIASHORAST.DBF "
         "no tiene"},
        {"DIASHORAST rows that define no day",
         {{"", "", "01", "Lunes", "1", "8:00", "8:55", ""},
          {"", "", " 1", "Lunes", "1", "8:00", "8:55", ""},
          {"", "", "8", "Octavo", "1", "8:00", "8:55", ""},
          {"", "", "", "", "", "", "", ""}},
         {lesson("1")},
         {},
         "La clase de la fila 1 de SOLUC.DBF está en el día 1, que DIASHORAST.DBF no tiene"},
        // Rows are numbered as dBase numbers them, deleted ones included.
        {"a deleted row before",
         kMonday,
         {lesson("9"), lesson("9")},
         {0},
         "La clase de la fila 2 de SOLUC.DBF está en el día 9, que DIASHORAST.DBF no tiene"},
    };
    const std::string original = test::readFile(document);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeDayHours(c.days);
        writeSolution(c.lessons);
        if (c.deleted.size() > 0) deleteRows(exchange / "SOLUC.DBF", c.deleted);
        std::string message = "(sin error)";
        try {
            importDocument();
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(test::readFile(document) == original) << "the document changed";
        EXPECT_TRUE(frontend.messages.empty());
        EXPECT_EQ(frontend.busyDepth, 0);
    }
}

// Lessons that SAGA gets otherwise than the timetabler placed them are
// counted in the report, one line each, with their first rows; the
// interval their day lacks is written all the same.
TEST_F(ImportFixture, ReportCountsLessonsWithoutADayAndOutsideTheirDay) {
    writeDayHours({
        {"", "", "1", "Lunes", "1", "8:00", "8:55", ""},
        {"", "", "1", "Lunes", "2", "9:00", "9:55", ""},
        {"", "", "2", "Martes", "1", "8:00", "8:55", ""},
        {"", "", "2", "Martes", "01", "9:00", "9:55", ""},
    });
    const auto lesson = [](const char* day, const char* hora, const char* sesiones) {
        return std::vector<std::string>{"1EA", "MÁ", "MAT1", "AR", day, hora, sesiones};
    };
    // What tells each line apart in the report.
    const char* const unplacedMark = " sin día (";
    const char* const outsideMark = " que su día no tiene en Merivane ";
    struct Case {
        const char* what;
        TableRows lessons;
        std::string unplaced;  // the lines of the report; empty: none
        std::string outside;
    } cases[] = {
        {"every lesson where DIASHORAST has it",
         {lesson("1", "1", "1"), lesson("1", "2", "1"), lesson("1", "1.5", "0.5"), lesson("2", "1", "1")},
         "",
         ""},
        {"one of each",
         {lesson("1", "3", "1"), lesson("0", "1", "1")},
         "  1 clase sin día (lección n.º 2): Merivane no la ha colocado en el horario, y no pasa a SAGA "
         "(SOLUC, DIA)\n",
         "  1 clase en una hora que su día no tiene en Merivane pasa así a SAGA: lección n.º 1 (día 1, i3) "
         "(SOLUC, HORA)\n"},
        {"many",
         {lesson("1", "1", "1"), lesson("1", "3", "1"), lesson("", "1", "1"), lesson("2", "2", "0.5"),
          lesson("1", "1.5", "1"), lesson("0", "1", "1"), lesson("2", "5", "1"), lesson("2", "2", "1"),
          lesson("0", "0", "1")},
         "  3 clases sin día (lecciones n.º 3, 6, 9): Merivane no las ha colocado en el horario, y no pasan "
         "a SAGA (SOLUC, DIA)\n",
         "  5 clases en horas que su día no tiene en Merivane pasan así a SAGA: lecciones n.º 2 (día 1, i3), "
         "4 (día 2, i3), 5 (día 1, i1.5), 7 (día 2, i5), 8 (día 2, i2) (SOLUC, HORA)\n"},
        {"more than five outside their day",
         {lesson("1", "7", "1"), lesson("1", "7", "1"), lesson("1", "7", "1"), lesson("1", "7", "1"),
          lesson("1", "7", "1"), lesson("1", "7", "1")},
         "",
         "  6 clases en horas que su día no tiene en Merivane pasan así a SAGA: lecciones n.º 1 (día 1, "
         "i7), 2 (día 1, i7), 3 (día 1, i7), 4 (día 1, i7), 5 (día 1, i7), … (SOLUC, HORA)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSolution(c.lessons);
        const ImportReport report = importDocument();
        ASSERT_TRUE(report.completed);
        const std::string text = report.conversion.text();
        // The report's lines that have mark, each with its line end.
        const auto linesWith = [&text](const std::string& mark) {
            std::string found;
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                const std::size_t start = text.rfind('\n', at) + 1;
                found += text.substr(start, text.find('\n', at) + 1 - start);
            }
            return found;
        };
        EXPECT_EQ(linesWith(unplacedMark), c.unplaced) << text;
        EXPECT_EQ(linesWith(outsideMark), c.outside) << text;
        // Both are for the person to put right in Merivane.
        if (!text.empty()) {
            EXPECT_EQ(report.conversion.sections().at(0).section, ReportSection::NeedsAttention);
            EXPECT_NE(text.find("corríjalo en Merivane"), std::string::npos) << text;
        }
        EXPECT_EQ(report.conversion.count(ReportKind::UnplacedLessons), c.unplaced.empty() ? 0u : 1u);
        EXPECT_EQ(report.conversion.count(ReportKind::LessonOutsideDay), c.outside.empty() ? 0u : 1u);
    }
    // The last run's lessons all reach SAGA, in the interval SOLUC gives them.
    const Lines saved = savedTimeTables();
    EXPECT_EQ(std::count(saved.begin(), saved.end(),
                         "      input id=\"input6\" day=\"1\" interval=\"i7\" activity=\"a1\""),
              1);
}

// A table that another program holds for writing (an export replacing the
// tables, the timetabler saving them) stops the import, named, with the
// document as it was; one that another reader holds does not.
TEST_F(ImportFixture, ATableHeldForWritingStopsTheImportButOneHeldForReadingDoesNot) {
    writeDayHours(kMonday);
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    for (const char* table : kReadTables) {
        SCOPED_TRACE(table);
        const std::filesystem::path file = exchange / (std::string(table) + ".DBF");
        const std::string before = test::readFile(document);
        {
            const UniqueFd writer = openLocked(file, LockMode::Exclusive);
            ASSERT_TRUE(writer);
            std::string message = "(sin error)";
            try {
                importDocument();
            } catch (const Error& e) {
                message = e.what();
            }
            EXPECT_EQ(message, "La tabla " + std::string(table) + " está en uso por otro programa");
            EXPECT_TRUE(test::readFile(document) == before) << "the document changed";
        }
        const UniqueFd reader = openLocked(file, LockMode::Shared);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(importDocument().completed);
    }
}

// A frontend that lets the test look at the exchange directory when the
// hourglass comes and when it goes.
class WatchedFrontend : public ScriptedFrontend {
public:
    std::function<void(bool busy)> onBusy;
    void setBusy(bool busy) override {
        ScriptedFrontend::setBusy(busy);
        if (onBusy) onBusy(busy);
    }
};

// The tables a program could now take for writing.
std::vector<std::string> tablesFreeForWriting(const std::filesystem::path& exchange) {
    std::vector<std::string> free;
    for (const char* table : kReadTables)
        if (openLocked(exchange / (std::string(table) + ".DBF"), LockMode::Exclusive)) free.push_back(table);
    return free;
}

// The run takes all six tables before it reads any, and keeps them until
// the document is saved: what it reads is one set, whatever another program
// does meanwhile. The hourglass comes once they are taken, and goes after
// the save.
TEST_F(ImportFixture, TakesEveryTableBeforeReadingAnyAndHoldsThemUntilSaved) {
    writeDayHours(kMonday);
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    // SOLUC as the timetabler rewrites it in place, in the middle of the run.
    std::string rewritten;
    {
        TempDir other;
        test::writeTable(other.path(), "SOLUC", test::solutionColumns(),
                         ansi({{"2BC", "JP", "FIS", "AR1", "1", "1", "1"}}));
        rewritten = test::readFile(other / "SOLUC.DBF");
    }
    const std::string original = test::readFile(document);

    WatchedFrontend watched;
    watched.nextFile = document.string();
    std::vector<std::vector<std::string>> freeWhenBusy;
    bool savedBeforeTheEnd = false;
    watched.onBusy = [&](bool busy) {
        freeWhenBusy.push_back(tablesFreeForWriting(exchange));
        if (busy)
            test::writeFile(exchange / "SOLUC.DBF", rewritten);
        else
            savedBeforeTheEnd = test::readFile(document) != original;
    };
    ASSERT_TRUE(runImport(session, watched).completed);
    EXPECT_EQ(freeWhenBusy, (std::vector<std::vector<std::string>>{{}, {}}));
    EXPECT_TRUE(savedBeforeTheEnd);
    // Nothing was read before: the document has the lesson written meanwhile.
    const Lines saved = savedTimeTables();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "          group id=\"G-2\""), saved.end());
    EXPECT_EQ(std::find(saved.begin(), saved.end(), "          group id=\"G-1ºA\""), saved.end());
    // And all of them are free once the run is over.
    EXPECT_EQ(tablesFreeForWriting(exchange).size(), std::size(kReadTables));
}

}  // namespace
}  // namespace lantrevo

namespace lantrevo {
namespace {

// text, in encoding from, converted to encoding to through iconv.
std::string converted(const std::string& text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << text;
    out.resize(out.size() - outLeft);
    return out;
}

// text (UTF-8) in encoding.
std::string encoded(const std::string& text, const char* encoding) {
    return converted(text, "UTF-8", encoding);
}

// Every byte of the document outside its direct time-tables children stays
// as SAGA wrote it; the new element goes last in the root, laid out as the
// root's other children are, in the document's encoding.
TEST_F(ImportFixture, KeepsEveryByteOfTheDocumentButItsTimeTables) {
    writeDayHours({{"", "", "3", "Miércoles €", "1", "8:00", "8:55", ""}});
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "3", "1", "1"}});
    struct Case {
        const char* label;
        const char* encoding;  // of the file's bytes
        std::string before;    // UTF-8
        std::string kept;      // what stays, "@" where the new element goes
        std::string lead;      // before "<time-tables>"
        std::string dayName;   // as the new element writes it
    };
    const std::string withTimeTable = "<time-tables><time-table id=\"old\"/></time-tables>";
    const Case cases[] = {
        {"CRLF", "UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<document>\r\n  <subjects/>\r\n  " + withTimeTable +
             "\r\n</document>\r\n",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<document>\r\n  <subjects/>@\r\n</document>\r\n",
         "\r\n  ", "Miércoles €"},
        {"quotes, references, DOCTYPE, comments, PIs, CDATA, tabs", "UTF-8",
         "<?xml version='1.0' encoding='utf-8'?>\n<?before x?>\n<!-- antes -->\n<!DOCTYPE document [\n"
         "<!ENTITY escuela \"IES R&#237;o\">\n]>\n<document name='&escuela;' x='&#233;&amp;&#x20AC;'>\n"
         "\t<subjects><subject id='S-MAT1' name='Lengua &amp; Literatura'/></subjects>\n\t<!-- dentro -->\n"
         "\t<?inside y?>\n\t" +
             withTimeTable +
             "\n\t<notes><![CDATA[<no> & ]]>&escuela;</notes>\n</document>\n<!-- after -->\n<?after?>\n",
         "<?xml version='1.0' encoding='utf-8'?>\n<?before x?>\n<!-- antes -->\n<!DOCTYPE document [\n"
         "<!ENTITY escuela \"IES R&#237;o\">\n]>\n<document name='&escuela;' x='&#233;&amp;&#x20AC;'>\n"
         "\t<subjects><subject id='S-MAT1' name='Lengua &amp; Literatura'/></subjects>\n\t<!-- dentro -->\n"
         "\t<?inside y?>\n\t<notes><![CDATA[<no> & ]]>&escuela;</notes>@\n</document>\n<!-- after "
         "-->\n<?after?>\n",
         "\n\t", "Miércoles €"},
        {"minified, no declaration", "UTF-8",
         "<document><subjects/>" + withTimeTable + "<groups/></document>",
         "<document><subjects/><groups/>@</document>", "", "Mi&#xE9;rcoles &#x20AC;"},
        {"two old time-tables and a nested one", "UTF-8",
         "<document>\n  <time-tables a='1'/>\n  <groups>\n    <time-tables keep='yes'/>\n  </groups>\n"
         "  <time-tables>\n    <x/>\n  </time-tables>\n</document>\n",
         "<document>\n  <groups>\n    <time-tables keep='yes'/>\n  </groups>@\n</document>\n", "\n  ",
         "Mi&#xE9;rcoles &#x20AC;"},
        {"windows-1252", "WINDOWS-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<document>\n <teachers>“Ñ”</teachers>\n " +
             withTimeTable + "\n</document>\n",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<document>\n "
         "<teachers>“Ñ”</teachers>@\n</document>\n",
         "\n ", "Miércoles €"},
        {"ISO-8859-1 lacks the euro", "ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<document>\n  "
         "<teachers>Ñúñez</teachers>\n</document>\n",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<document>\n  "
         "<teachers>Ñúñez</teachers>@\n</document>\n",
         "\n  ", "Miércoles &#8364;"},
        {"UTF-16 with a byte-order mark", "UTF-16LE",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<document>\r\n  "
         "<teachers>Ñ</teachers>\r\n  " +
             withTimeTable + "\r\n</document>\r\n",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<document>\r\n  "
         "<teachers>Ñ</teachers>@\r\n"
         "</document>\r\n",
         "\r\n  ", "Miércoles €"},
        {"an empty root written <document/>", "UTF-8", "<?xml version=\"1.0\"?>\n<document/>\n",
         "<?xml version=\"1.0\"?>\n<document>@\n</document>\n", "\n  ", "Mi&#xE9;rcoles &#x20AC;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::writeFile(document, encoded(c.before, c.encoding));
        ASSERT_TRUE(importDocument().completed);
        const std::string saved = test::readFile(document);
        const std::size_t at = c.kept.find('@');
        const std::string prefix = encoded(c.kept.substr(0, at), c.encoding);
        const std::string suffix = encoded(c.kept.substr(at + 1), c.encoding);
        ASSERT_GE(saved.size(), prefix.size() + suffix.size());
        EXPECT_EQ(saved.substr(0, prefix.size()), prefix);
        EXPECT_EQ(saved.substr(saved.size() - suffix.size()), suffix);

        // The new element, read back in UTF-8.
        const std::string inserted =
            saved.substr(prefix.size(), saved.size() - prefix.size() - suffix.size());
        const std::string utf8 = converted(inserted, c.encoding, "UTF-8");
        EXPECT_EQ(utf8.substr(0, c.lead.size() + 13), c.lead + "<time-tables>");
        EXPECT_NE(utf8.find("name=\"" + c.dayName + "\""), std::string::npos) << utf8;
        const bool crlf = c.lead.find('\r') != std::string::npos;
        for (std::size_t i = utf8.find('\n'); i != std::string::npos; i = utf8.find('\n', i + 1))
            EXPECT_EQ(crlf, i > 0 && utf8[i - 1] == '\r');
        if (c.lead.empty()) EXPECT_EQ(utf8.find('\n'), std::string::npos);
        EXPECT_EQ(utf8.find("old"), std::string::npos);

        const auto reloaded = XmlDocument::load(document);
        EXPECT_EQ(reloaded->selectNodes("/document/time-tables").size(), 1u);
        EXPECT_EQ(reloaded->selectNodes("/document/time-tables/time-table/inputs/input").size(), 1u);
    }
}

}  // namespace
}  // namespace lantrevo

namespace lantrevo {
namespace {

// A document whose markup is not in ASCII (EBCDIC, which libxml2 reads)
// cannot have its time-table placed among its own bytes: the run says so and
// leaves the file as it was.
TEST_F(ImportFixture, ADocumentWhoseTagsCannotBePlacedInItsBytesIsLeftAsItWas) {
    writeDayHours({{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    writeSolution({{"1EA", "MÁ", "MAT1", "AR", "1", "1", "1"}});
    // "<?xml version="1.0" encoding="IBM037"?>\n<document/>\n" in EBCDIC.
    const std::string ebcdic =
        encoded("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n<document/>\n", "IBM037");
    test::writeFile(document, ebcdic);
    try {
        importDocument();
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No se puede escribir el horario en '" + document.string() +
                      "' dejando el resto del documento como está: su codificación no "
                      "lo permite; guárdelo en UTF-8 o ISO-8859-1 y vuelva a importar");
    }
    EXPECT_EQ(test::readFile(document), ebcdic);
}

}  // namespace
}  // namespace lantrevo
