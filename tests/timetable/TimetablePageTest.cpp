// The timetable page as a person reads it in a browser: every lesson of the
// sample school in its cell of its group's, teacher's and room's grid, the
// clashes and the lessons outside their day marked and listed, nothing of a
// document able to become markup, and the failures in the person's words.
#include "exchange/Error.h"
#include "exchange/SagaDocument.h"
#include "exchange/Table.h"
#include "formats/XmlDocument.h"
#include "import/ImportRun.h"
#include "tests/support/SampleSchool.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"
#include "tests/timetable/HtmlPage.h"
#include "timetable/TimetableHtml.h"
#include "timetable/TimetablePage.h"
#include "timetable/TimetableReader.h"
#include "timetable/WeekLayout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::Grid;
using test::HtmlPage;
using test::readFile;
using test::TempDir;
using test::writeFile;

const fs::path kData = LANTREVO_TEST_DATA;
const fs::path kClashDocument = kData / "timetable" / "clash.xml";
const fs::path kLackingDocument = kData / "timetable" / "lacking.xml";

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The sample school with the timetable its exchange directory holds
// imported, as a person has it after "importar".
fs::path importedSample(const TempDir& tmp) {
    const test::SampleCopy sample = test::copySampleSchool(tmp.path());
    Session session;
    session.exchangeOverride = sample.exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = sample.document.string();
    if (!runImport(session, frontend).completed) throw std::runtime_error("the sample did not import");
    return sample.document;
}

// A lesson where a grid shows it: the grid's heading, its row and day, and
// what the cell says of it.
using Placed = std::tuple<std::string, std::string, std::string, test::CellLesson>;

std::vector<Placed> placedLessons(const HtmlPage& page) {
    std::vector<Placed> placed;
    for (const Grid& grid : page.grids())
        for (std::size_t r = 0; r < grid.rows.size(); ++r)
            for (std::size_t d = 0; d < grid.days.size(); ++d)
                for (test::CellLesson lesson : grid.cells[r][d].lessons) {
                    lesson.warning.clear();
                    placed.emplace_back(grid.heading, grid.rows[r], grid.days[d], lesson);
                }
    std::sort(placed.begin(), placed.end());
    return placed;
}

std::string trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return c <= ' '; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// Where each lesson of a document's time-table belongs, worked out from the
// whole document tree: in the grid of its group, of its teacher and of its
// room, at its interval's times and its day's name, with its subject's
// catalogue name and the names of the other two.
std::vector<Placed> expectedLessons(const XmlDocument& doc) {
    std::map<std::string, std::string> subjects, groups, teachers, rooms;
    for (const XmlNode& n : doc.selectNodes("/document/subjects/subject"))
        subjects.emplace(trimmed(*n.attribute("id")), trimmed(*n.attribute("name")));
    for (const XmlNode& n : doc.selectNodes("/document/groups/group"))
        groups.emplace(trimmed(*n.attribute("id")), trimmed(*n.attribute("name")));
    for (const XmlNode& n : doc.selectNodes("/document/teachers/teacher"))
        teachers.emplace(trimmed(*n.attribute("id")), trimmed(n.firstChild().text()));
    for (const XmlNode& n : doc.selectNodes("/document/locations/location"))
        rooms.emplace(trimmed(*n.attribute("id")), trimmed(n.firstChild().text()));

    const XmlNode timeTable = doc.selectNodes("/document/time-tables/time-table").at(0);
    std::map<std::string, std::string> dayNames;
    std::map<std::pair<std::string, std::string>, std::string> times;
    for (const XmlNode& day : timeTable.selectNodes("days/day")) {
        dayNames[*day.attribute("id")] = *day.attribute("name");
        for (const XmlNode& interval : day.selectNodes("interval"))
            times[{*day.attribute("id"), *interval.attribute("id")}] =
                *interval.attribute("begin") + "\u2013" + *interval.attribute("end");
    }
    std::map<std::string, std::string> activitySubjects;
    for (const XmlNode& activity : timeTable.selectNodes("activities/activity"))
        activitySubjects[*activity.attribute("id")] = subjects.at(*activity.attribute("subject"));

    const auto nameIn = [](const std::map<std::string, std::string>& names, const XmlNode& input,
                           const char* path) {
        const std::string id = input.selectNodes(path).at(0).attribute("id").value_or("");
        const auto found = names.find(id);
        return found == names.end() ? id : found->second;
    };
    std::vector<Placed> expected;
    for (const XmlNode& input : timeTable.selectNodes("inputs/input")) {
        const std::string day = dayNames.at(*input.attribute("day"));
        const std::string row = times.at({*input.attribute("day"), *input.attribute("interval")});
        const std::string subject = activitySubjects.at(*input.attribute("activity"));
        const std::string group = nameIn(groups, input, "groups/group");
        const std::string teacher = nameIn(teachers, input, "members/member");
        const std::string room = nameIn(rooms, input, "locations/location");
        expected.emplace_back("Grupo " + group, row, day, test::CellLesson{subject, {teacher, room}, {}});
        expected.emplace_back("Profesor " + teacher, row, day, test::CellLesson{subject, {group, room}, {}});
        expected.emplace_back("Aula " + room, row, day, test::CellLesson{subject, {group, teacher}, {}});
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

TEST(TimetablePage, EveryLessonOfTheSampleSchoolIsInItsCellOfItsGroupTeacherAndRoom) {
    TempDir tmp;
    const fs::path document = importedSample(tmp);
    const fs::path page = tmp / "horario.html";
    const TimetablePageSummary summary = writeTimetablePage(document, page);

    const auto tree = XmlDocument::load(document);
    const std::vector<Placed> expected = expectedLessons(*tree);
    const std::size_t inputs = tree->selectNodes("/document/time-tables/time-table/inputs/input").size();
    ASSERT_GT(inputs, 300u);
    EXPECT_EQ(expected.size(), 3 * inputs);

    const HtmlPage html(readFile(page));
    // Every cell of every grid holds exactly the lessons that belong there.
    EXPECT_EQ(placedLessons(html), expected);

    // A few read as a person would, to show what the cells hold.
    const auto grids = html.grids();
    const auto gridNamed = [&](const std::string& heading) -> const Grid& {
        const auto found =
            std::find_if(grids.begin(), grids.end(), [&](const Grid& g) { return g.heading == heading; });
        if (found == grids.end()) throw std::runtime_error("no grid " + heading);
        return *found;
    };
    const Grid& group = gridNamed("Grupo 1 ESO A");
    EXPECT_EQ(group.days, (std::vector<std::string>{"Lunes", "Martes", "Miércoles", "Jueves", "Viernes"}));
    EXPECT_EQ(group.rows.front(), "8:00\u201308:55");
    EXPECT_EQ(group.rows.size(), 8u);

    EXPECT_EQ(summary.days, 5u);
    EXPECT_EQ(summary.intervals, 8u);
    EXPECT_EQ(summary.lessons, inputs);
    EXPECT_EQ(summary.outside, 0u);
    EXPECT_EQ(html.count("//nav//a[starts-with(@href, '#grupo-')]"), summary.grids[0]);
    EXPECT_EQ(html.count("//section[starts-with(@id, 'grupo-')]"), summary.grids[0]);
    EXPECT_EQ(html.count("//section[starts-with(@id, 'profesor-')]"), summary.grids[1]);
    EXPECT_EQ(html.count("//section[starts-with(@id, 'aula-')]"), summary.grids[2]);
    EXPECT_EQ(html.tableRows("coincidencias").size(), summary.clashes);
}

// The sample is the first page a newcomer sees: the answer it ships with
// places every lesson of SOLUC with no group, teacher or room in two lessons
// at once.
TEST(TimetablePage, TheSampleSchoolHasEveryLessonPlacedAndNoClash) {
    TempDir tmp;
    const fs::path document = importedSample(tmp);
    const fs::path exchange = document.parent_path().parent_path();
    std::size_t solutionRows = 0;
    {
        Table soluc(exchange, "SOLUC", Table::Access::Shared);
        soluc.open();
        solutionRows = soluc.rowCount();
    }

    const Timetable timetable = readTimetable(document);
    const WeekLayout layout(timetable);
    EXPECT_GT(timetable.lessons().size(), 300u);
    EXPECT_EQ(timetable.lessons().size(), solutionRows);
    EXPECT_TRUE(layout.outside().empty());
    for (const WeekLayout::Clash& clash : layout.clashes())
        ADD_FAILURE() << "a clash of " << layout.name(clash.kind, clash.resource) << " on "
                      << timetable.days()[clash.day].name << ", row " << clash.row + 1 << ": "
                      << clash.lessons.size() << " lessons";
    for (const Resource kind : kResources) EXPECT_FALSE(layout.grids(kind).empty());

    const TimetablePageSummary summary = writeTimetablePage(document, tmp / "horario.html");
    EXPECT_EQ(summary.clashes, 0u);
    EXPECT_EQ(summary.lessons, solutionRows);
    EXPECT_TRUE(HtmlPage(readFile(tmp / "horario.html")).tableRows("coincidencias").empty());
}

TEST(TimetablePage, AClashIsMarkedInItsCellOnItsLessonsAndInTheList) {
    TempDir tmp;
    const fs::path page = tmp / "horario.html";
    const TimetablePageSummary summary = writeTimetablePage(kClashDocument, page);
    const HtmlPage html(readFile(page));
    const auto grids = html.grids();
    ASSERT_EQ(grids.size(), 3u + 2u + 2u);

    // The teacher's cell holds both lessons and is marked.
    const Grid& teacher = grids[3];
    ASSERT_EQ(teacher.heading, "Profesor María Núñez");
    const test::Cell& cell = teacher.cell("8:00\u201308:55", "Lunes");
    EXPECT_TRUE(cell.clash);
    EXPECT_EQ(cell.lessons,
              (std::vector<test::CellLesson>{{"Álgebra", {"1 ESO A", "Aula 1"}, ""},
                                             {"Lengua Castellana", {"1 ESO B", "Laboratorio"}, ""}}));
    // The group's cell is no clash of its own, but its lesson says whose it is.
    const Grid& group = grids[0];
    ASSERT_EQ(group.heading, "Grupo 1 ESO A");
    const test::Cell& groupCell = group.cell("8:00\u201308:55", "Lunes");
    EXPECT_FALSE(groupCell.clash);
    ASSERT_EQ(groupCell.lessons.size(), 1u);
    EXPECT_EQ(groupCell.lessons[0].warning, "Coincidencia de profesor");
    EXPECT_FALSE(teacher.cell("9:00\u201309:55", "Lunes").clash);

    EXPECT_EQ(summary.clashes, 1u);
    EXPECT_EQ(
        html.tableRows("coincidencias"),
        (std::vector<std::vector<std::string>>{{"Profesor", "María Núñez", "Lunes", "8:00\u201308:55",
                                                "Álgebra · 1 ESO A · Aula 1 | Lengua Castellana · 1 ESO B · "
                                                "Laboratorio"}}));
    EXPECT_EQ(html.texts("//section[@id='coincidencias']//td/a/@href"),
              (std::vector<std::string>{"#profesor-1"}));
    // Self-contained: no script, font, style sheet or picture from elsewhere.
    const std::string bytes = readFile(page);
    for (const char* outside : {"<script", "<link", "http:", "https:", "url(", "@import", "src="}) {
        SCOPED_TRACE(outside);
        const std::size_t at = bytes.find(outside);
        EXPECT_EQ(at, std::string::npos) << bytes.substr(at == std::string::npos ? 0 : at, 80);
    }
}

TEST(TimetablePage, LessonsOutsideTheirDayAreListedAndLeftOutOfEveryCell) {
    TempDir tmp;
    const fs::path page = tmp / "horario.html";
    const TimetablePageSummary summary = writeTimetablePage(kClashDocument, page);
    const HtmlPage html(readFile(page));

    EXPECT_EQ(summary.outside, 2u);
    EXPECT_EQ(html.tableRows("fuera"),
              (std::vector<std::vector<std::string>>{{"Martes", "i2", "Álgebra", "1 ESO A", "Jordi Puig",
                                                      "Aula 1", "Martes no tiene el intervalo i2"},
                                                     {"9", "i1", "Lengua Castellana", "1 ESO B", "Jordi Puig",
                                                      "Laboratorio", "el horario no tiene el día 9"}}));
    // The grid has no row for an interval no day has, and says what it leaves out.
    const auto grids = html.grids();
    const Grid& group = grids[0];
    EXPECT_EQ(group.rows, (std::vector<std::string>{"8:00\u201308:55", "9:00\u201309:55"}));
    EXPECT_TRUE(group.cell("9:00\u201309:55", "Martes").noInterval);
    EXPECT_EQ(html.texts("//section[@id='grupo-1']/ul/li"),
              (std::vector<std::string>{"Martes, i2: Álgebra · Jordi Puig · Aula 1"}));

    // A group the catalogue does not name keeps its identifier; a lesson
    // without a room says so.
    const Grid& unnamed = grids[2];
    EXPECT_EQ(unnamed.heading, "Grupo G-X");
    EXPECT_EQ(unnamed.cell("9:00\u201309:55", "Lunes").lessons,
              (std::vector<test::CellLesson>{{"Lengua Castellana",
                                              {"Jordi Puig", "sin aula"},
                                              "",
                                              true,
                                              "No está en el documento de SAGA: grupo G-X"}}));
}

// Names and identifiers that try to end an element, open a script or leave
// an attribute all stay text.
TEST(TimetablePage, NothingOfTheDocumentBecomesMarkup) {
    const std::string hostile = "</td></table><script>alert(1)</script>";
    const std::string quoteBreak = "\"><img src=x onerror=alert(1)>'";
    TempDir tmp;
    const fs::path document = tmp / "hostil.xml";
    writeFile(
        document,
        "<document><groups><group id=\"G&quot;1\" name=\"" +
            std::string("&lt;/h2&gt;&lt;script&gt;x&lt;/script&gt;") +
            "\"/></groups><teachers><teacher id=\"T\">&lt;/td&gt;&lt;/table&gt;&lt;script&gt;alert(1)&lt;/"
            "script&gt;</teacher></teachers><time-tables><time-table><days><day id=\"1\" "
            "name=\"&lt;b&gt;Lunes\">"
            "<interval id=\"i1\" begin=\"8:00&amp;\" end=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;'\"/>"
            "</day></days><activities><activity id=\"a1\" name=\"x\" subject=\"&lt;style&gt;\"/></activities>"
            "<inputs><input day=\"1\" interval=\"i1\" activity=\"a1\"><groups><group "
            "id=\"G&quot;1\"/></groups>"
            "<members><member id=\"T\"/></members><locations><location id=\"&lt;a href='http://x'&gt;\"/>"
            "</locations></input></inputs></time-table></time-tables></document>");
    const fs::path page = tmp / "hostil.html";
    writeTimetablePage(document, page);
    const std::string bytes = readFile(page);
    const HtmlPage html(bytes);

    EXPECT_EQ(html.count("//script | //img | //link | //iframe | //object | //embed | //base"), 0u);
    EXPECT_EQ(html.count("//style"), 1u);
    EXPECT_EQ(html.count("//a[not(starts-with(@href, '#'))]"), 0u);
    const auto grids = html.grids();
    ASSERT_EQ(grids.size(), 3u);
    EXPECT_EQ(grids[0].heading, "Grupo </h2><script>x</script>");
    EXPECT_EQ(grids[1].heading, "Profesor " + hostile);
    EXPECT_EQ(grids[2].heading, "Aula <a href='http://x'>");
    EXPECT_EQ(grids[0].days, (std::vector<std::string>{"<b>Lunes"}));
    EXPECT_EQ(grids[0].rows, (std::vector<std::string>{"8:00&\u2013" + quoteBreak}));
    EXPECT_EQ(grids[0].cell("8:00&\u2013" + quoteBreak, "<b>Lunes").lessons.at(0).lines,
              (std::vector<std::string>{hostile, "<a href='http://x'>"}));
}

TEST(TimetablePage, TheSameSubjectHasOneLightColourUnderWhichItsTextStaysLegible) {
    // WCAG's contrast of the page's text colour #1b1b1b on the background.
    const auto luminance = [](const std::string& hex) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double text = luminance("#1b1b1b");
    std::map<std::string, int> distinct;
    for (int i = 0; i < 2000; ++i) {
        const std::string key = "ASIG" + std::to_string(i);
        const std::string colour = subjectColour(key);
        ASSERT_EQ(colour.size(), 7u);
        EXPECT_GE((luminance(colour) + 0.05) / (text + 0.05), 7.0) << key << " " << colour;
        ++distinct[colour];
    }
    // Subjects are told apart: few share a colour.
    EXPECT_GT(distinct.size(), 700u);
    // A subject keeps its colour from one page to the next, on any machine.
    EXPECT_EQ(subjectColour("ASIG0"), "#c0edc2");
    EXPECT_EQ(subjectColour("MAT"), "#cccef5");
    EXPECT_EQ(subjectColour("S1"), "#f9cfc8");
}

TEST(TimetablePage, ThePageGoesBesideTheDocumentNamedAfterIt) {
    struct Case {
        fs::path document;
        fs::path page;
    };
    for (const Case& c : {Case{"escuela.xml", "escuela-horario.html"},
                          Case{"/srv/saga/escola.XML", "/srv/saga/escola-horario.html"},
                          Case{"datos/centro.2024.xml", "datos/centro.2024-horario.html"},
                          Case{"sin-extension", "sin-extension-horario.html"}}) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(defaultTimetablePagePath(c.document), c.page);
    }
}

// Failures leave no page, and the document as it was.
TEST(TimetablePage, ADocumentThatGivesNoPageIsNamedInTheWordsOfTheConversions) {
    TempDir tmp;
    struct Case {
        const char* name;
        std::string xml;
        std::string message;  // empty: what loading the document says
    };
    const fs::path named = tmp / "escuela.xml";
    const std::string noTimetable =
        "El archivo '" + named.string() +
        "' no tiene horario (no hay elemento time-tables): impórtelo primero desde "
        "Merivane";
    const Case cases[] = {
        {"without time-tables", "<document><groups/></document>", noTimetable},
        {"time-tables without a time-table", "<document><time-tables/></document>", noTimetable},
        {"time-tables deeper down", "<document><x><time-tables><time-table/></time-tables></x></document>",
         noTimetable},
        {"malformed", "<document><time-tables><time-table></document>", ""},
        {"not SAGA's", "<horario><time-tables><time-table/></time-tables></horario>", ""},
        {"not in its encoding",
         "<?xml version=\"1.0\"?><document name=\"Mar\xED"
         "a\"/>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(named, c.xml);
        const std::string expected =
            c.message.empty() ? errorOf([&] { planTimeTablesReplacement(named); }) : c.message;
        EXPECT_NE(expected, "(no error)");
        EXPECT_EQ(errorOf([&] { writeTimetablePage(named, tmp / "escuela-horario.html"); }), expected);
        EXPECT_FALSE(fs::exists(tmp / "escuela-horario.html"));
        EXPECT_EQ(readFile(named), c.xml);
    }
    EXPECT_EQ(errorOf([&] { writeTimetablePage(tmp / "no-existe.xml", tmp / "p.html"); }),
              "No se puede leer el archivo '" + (tmp / "no-existe.xml").string() +
                  "': no existe el archivo o la carpeta");
}

TEST(TimetablePage, ThePageReplacesAnOldOneAtOnceButNeverTheDocument) {
    TempDir tmp;
    const fs::path document = tmp / "escuela.xml";
    fs::copy_file(kClashDocument, document);
    const std::string original = readFile(document);

    // The document itself, or a link to it.
    fs::create_symlink(document, tmp / "enlace.xml");
    for (const fs::path& page : {document, tmp / "enlace.xml"}) {
        SCOPED_TRACE(page.string());
        EXPECT_EQ(errorOf([&] { writeTimetablePage(document, page); }),
                  "La página del horario no puede sustituir al documento '" + document.string() +
                      "': elija otro archivo para la página");
        EXPECT_EQ(readFile(document), original);
    }

    // An old page is replaced, keeping its permissions, and leaves no
    // temporary file behind.
    const fs::path page = tmp / "escuela-horario.html";
    writeFile(page, "old");
    ::chmod(page.c_str(), 0640);
    writeTimetablePage(document, page);
    EXPECT_NE(readFile(page).find("<h1>Horario de escuela.xml</h1>"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(tmp.path())) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"enlace.xml", "escuela-horario.html", "escuela.xml"}));

    ::chmod(page.c_str(), 0444);
    EXPECT_EQ(errorOf([&] { writeTimetablePage(document, page); }),
              "No se puede guardar el archivo '" + page.string() + "': el archivo es de solo lectura");
    EXPECT_NE(readFile(page).find("<h1>Horario de escuela.xml</h1>"), std::string::npos);

    EXPECT_EQ(errorOf([&] { writeTimetablePage(document, tmp / "no-existe" / "horario.html"); }),
              "No se puede guardar el archivo '" + (tmp / "no-existe" / "horario.html").string() +
                  "': no existe el archivo o la carpeta");
}

// A lesson a cell marks as naming what the document's catalogue lacks: the
// grid's heading, the row and day, the subject, the mark and its text.
using MarkedLesson = std::tuple<std::string, std::string, std::string, std::string, bool, std::string>;

// Every lesson of every cell that has the mark or its text.
std::vector<MarkedLesson> markedLessons(const HtmlPage& page) {
    std::vector<MarkedLesson> marked;
    for (const Grid& grid : page.grids())
        for (std::size_t r = 0; r < grid.rows.size(); ++r)
            for (std::size_t d = 0; d < grid.days.size(); ++d)
                for (const test::CellLesson& lesson : grid.cells[r][d].lessons)
                    if (lesson.markedMissing || !lesson.missing.empty())
                        marked.emplace_back(grid.heading, grid.rows[r], grid.days[d], lesson.subject,
                                            lesson.markedMissing, lesson.missing);
    std::sort(marked.begin(), marked.end());
    return marked;
}

TEST(TimetablePage, LessonsNamingWhatTheDocumentLacksAreMarkedInTheirCellsAndListed) {
    TempDir tmp;
    const fs::path page = tmp / "horario.html";
    const TimetablePageSummary summary = writeTimetablePage(kLackingDocument, page);
    const HtmlPage html(readFile(page));
    EXPECT_EQ(summary.lessons, 8u);
    EXPECT_EQ(summary.lacking, 5u);

    // Each lesson in a cell that lacks something, in its group's, teacher's
    // and room's grid; no other lesson is marked.
    const std::string nine = "9:00\u201309:55", eight = "8:00\u201308:55";
    struct Lacking {
        std::string day, row, subject, missing;
        std::array<std::string, 3> grids;
    };
    const Lacking lacking[] = {
        {"Lunes", nine, "Historia", "profesor P-99", {"Grupo 1 ESO A", "Profesor P-99", "Aula Aula 1"}},
        {"Martes", eight, "Matemáticas", "grupo G-99", {"Grupo G-99", "Profesor Luis Gil", "Aula Aula 2"}},
        {"Martes", nine, "Física", "asignatura S-FIS", {"Grupo 1 ESO B", "Profesor Luis Gil", "Aula Aula 2"}},
        {"Lunes", nine, "Matemáticas", "aula L-99", {"Grupo 1 ESO A", "Profesor Luis Gil", "Aula L-99"}},
    };
    std::vector<MarkedLesson> expected;
    for (const Lacking& l : lacking)
        for (const std::string& grid : l.grids)
            expected.emplace_back(grid, l.row, l.day, l.subject, true,
                                  "No está en el documento de SAGA: " + l.missing);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(markedLessons(html), expected);

    // The mark leaves what the lesson shows as it was, in a cell of two
    // lessons as in one of its own.
    const auto grids = html.grids();
    ASSERT_EQ(grids.size(), 3u + 4u + 4u);
    ASSERT_EQ(grids[0].heading, "Grupo 1 ESO A");
    const test::Cell& shared = grids[0].cell(nine, "Lunes");
    EXPECT_TRUE(shared.clash);
    EXPECT_EQ(
        shared.lessons,
        (std::vector<test::CellLesson>{
            {"Historia", {"P-99", "Aula 1"}, "", true, "No está en el documento de SAGA: profesor P-99"},
            {"Matemáticas", {"Luis Gil", "L-99"}, "", true, "No está en el documento de SAGA: aula L-99"}}));
    ASSERT_EQ(grids[1].heading, "Grupo 1 ESO B");
    EXPECT_EQ(grids[1].cell(eight, "Lunes").lessons,
              (std::vector<test::CellLesson>{{"Tutoría", {"Eva Sanz", "sin aula"}, ""}}));

    // The list, in document order; the one on a day the time-table lacks
    // keeps its interval's identifier.
    EXPECT_EQ(
        html.tableRows("faltan"),
        (std::vector<std::vector<std::string>>{
            {"Lunes", nine, "Historia", "1 ESO A", "P-99", "Aula 1", "profesor P-99"},
            {"Martes", eight, "Matemáticas", "G-99", "Luis Gil", "Aula 2", "grupo G-99"},
            {"Martes", nine, "Física", "1 ESO B", "Luis Gil", "Aula 2", "asignatura S-FIS"},
            {"Lunes", nine, "Matemáticas", "1 ESO A", "Luis Gil", "L-99", "aula L-99"},
            {"9", "i1", "Física", "1 ESO A", "P-99", "L-99", "asignatura S-FIS, profesor P-99 y aula L-99"},
        }));
    const std::vector<std::string> title{"Clases con datos que faltan en el documento (5)"};
    EXPECT_EQ(html.texts("//section[@id='faltan']/h2"), title);
    EXPECT_EQ(html.texts("//nav//a[@href='#faltan']"), title);
    // Its links lead to the grids they name.
    const auto targets = html.texts("//section[@id='faltan']//td/a/@href");
    EXPECT_EQ(targets.size(), 5u * 3u);
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(html.count("//section[@id='" + target.substr(1) + "' and @class='rejilla']"), 1u);
    }
}

TEST(TimetablePage, ADocumentThatLacksNothingHasNoMarksAndNoListOfThem) {
    TempDir tmp;
    // Lessons without a teacher or a room, an activity without a subject or
    // that the time-table does not define, a room the catalogue has without
    // a name, a teacher by the identifier the exchange tables cut.
    const fs::path nothing = tmp / "nada.xml";
    writeFile(nothing,
              "<document><subjects><subject id=\"S1\" name=\"Lengua\"/></subjects>"
              "<teachers><teacher id=\"PROFESORA-CON-UN-IDENTIFICADOR-TAN-LARGO-QUE-LAS-TABLAS-LO-CORTAN\">"
              "Eva Sanz</teacher></teachers><locations><location id=\"L3\"/></locations>"
              "<groups><group id=\"G1\" name=\"1 ESO A\"/></groups><time-tables><time-table><days>"
              "<day id=\"1\" name=\"Lunes\"><interval id=\"i1\" begin=\"8:00\" end=\"08:55\"/>"
              "<interval id=\"i2\" begin=\"9:00\" end=\"09:55\"/></day></days><activities>"
              "<activity id=\"a1\" name=\"Lengua\" subject=\"S1\"/><activity id=\"a2\" name=\"Tutoría\"/>"
              "</activities><inputs>"
              "<input day=\"1\" interval=\"i1\" activity=\"a1\"><groups><group id=\"G1\"/></groups>"
              "<members><member id=\"PROFESORA-CON-UN-IDENTIFICADOR-TAN-LARGO-QUE-LAS-TABLAS-LO-C\"/>"
              "</members><locations><location id=\"L3\"/></locations></input>"
              "<input day=\"1\" interval=\"i2\" activity=\"a2\"><groups><group id=\"G1\"/></groups>"
              "<locations><location id=\"\"/></locations></input>"
              "<input day=\"1\" interval=\"i2\" activity=\"a9\"><groups><group id=\"G1\"/></groups>"
              "<members><member/></members></input>"
              "</inputs></time-table></time-tables></document>");
    struct Case {
        const char* name;
        fs::path document;
        std::size_t lessons;  // at least
    };
    const Case cases[] = {{"the sample school", importedSample(tmp), 300},
                          {"lessons naming nothing or the identifier the tables cut", nothing, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path page = tmp / "horario.html";
        const TimetablePageSummary summary = writeTimetablePage(c.document, page);
        const std::string bytes = readFile(page);
        const HtmlPage html(bytes);
        EXPECT_GE(summary.lessons, c.lessons);
        EXPECT_GE(html.count("//td/div"), c.lessons);
        EXPECT_EQ(summary.lacking, 0u);
        EXPECT_EQ(markedLessons(html), std::vector<MarkedLesson>{});
        EXPECT_EQ(html.count("//*[contains(concat(' ', @class, ' '), ' ausente ')]"), 0u);
        EXPECT_EQ(html.count("//section[@id='faltan'] | //a[@href='#faltan']"), 0u);
        EXPECT_EQ(bytes.find("documento de SAGA"), std::string::npos);
        EXPECT_EQ(bytes.find("faltan en el documento"), std::string::npos);
    }
}

}  // namespace
}  // namespace lantrevo
