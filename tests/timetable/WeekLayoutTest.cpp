// How a time-table is laid out in week grids: the rows and their order, the
// cell of each lesson, the lessons that fall in none, the clashes, the grids
// and what the page calls everything, on time-tables built in the test.
#include "timetable/Timetable.h"
#include "timetable/WeekLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Two days: Monday with i1, i2 and i10, Tuesday with i1 at other times and
// i2; "recreo" an interval without a number.
Timetable twoDays() {
    Timetable t;
    t.addDay("1", "Lunes");
    t.addInterval("i10", "15:00", "15:55");
    t.addInterval("i1", "8:00", "08:55");
    t.addInterval("recreo", "10:55", "11:25");
    t.addInterval("i2", "9:00", "09:55");
    t.addDay("2", "Martes");
    t.addInterval("i1", "8:30", "09:25");
    t.addInterval("i2", "9:00", "09:55");
    t.addActivity("a1", "Matematicas", "ASIG1");
    t.addActivity("a2", "Lengua", "ASIG2");
    return t;
}

std::vector<std::string> rowIds(const WeekLayout& layout) {
    std::vector<std::string> ids;
    for (const auto& row : layout.rows()) ids.push_back(layout.timetable().intervalIds()[row.interval]);
    return ids;
}

std::vector<std::string> gridNames(const WeekLayout& layout, Resource kind) {
    std::vector<std::string> names;
    for (const std::uint32_t r : layout.grids(kind)) names.emplace_back(layout.name(kind, r));
    return names;
}

TEST(WeekLayout, RowsFollowTheIntervalNumbersAndEachDayKeepsItsOwnTimes) {
    Timetable t = twoDays();
    const WeekLayout layout(t);
    EXPECT_EQ(rowIds(layout), (std::vector<std::string>{"i1", "i2", "i10", "recreo"}));
    // A row's times are those of the first day that has it.
    EXPECT_EQ(layout.rows()[0].first->begin, "8:00");
    ASSERT_NE(layout.slot(1, 0), nullptr);
    EXPECT_EQ(layout.slot(1, 0)->begin, "8:30");
    // Tuesday has neither i10 nor the break.
    EXPECT_EQ(layout.slot(1, 2), nullptr);
    EXPECT_EQ(layout.slot(1, 3), nullptr);
    EXPECT_NE(layout.slot(0, 3), nullptr);
}

TEST(WeekLayout, EachLessonFallsInTheCellOfItsDayAndIntervalOrIsListedApart) {
    Timetable t = twoDays();
    struct Case {
        const char* day;
        const char* interval;
        std::uint32_t dayPlace;
        std::uint32_t row;
    };
    const Case cases[] = {
        {"1", "i1", 0, 0},
        {"2", "i2", 1, 1},
        {"1", "i10", 0, 2},
        {"1", "recreo", 0, 3},
        {"2", "i10", kNoNumber, kNoNumber},   // Tuesday has no i10
        {"9", "i1", kNoNumber, kNoNumber},    // no day 9
        {"1", "i2,5", kNoNumber, kNoNumber},  // a half period no day has
        {"", "", kNoNumber, kNoNumber},
    };
    for (const Case& c : cases) t.addLesson(c.day, c.interval, "a1", {"G1", "P1", "A1"});
    const WeekLayout layout(t);
    std::vector<std::uint32_t> expectedOutside;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].day) + " " + cases[i].interval);
        EXPECT_EQ(layout.dayOf(i), cases[i].dayPlace);
        EXPECT_EQ(layout.rowOf(i), cases[i].row);
        if (cases[i].row == kNoNumber) expectedOutside.push_back(static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(layout.outside(), expectedOutside);
    // The lessons outside come last in their grid, so a grid shows them apart.
    const auto lessons = layout.lessonsOf(Resource::Group, 0);
    ASSERT_EQ(lessons.size(), std::size(cases));
    EXPECT_EQ(std::vector<std::uint32_t>(lessons.end() - 4, lessons.end()), expectedOutside);
}

// A clash is two lessons of one group, teacher or room in one cell; lessons
// without that resource, in other cells or outside every cell never clash.
TEST(WeekLayout, ClashesAreFoundPerGroupTeacherAndRoomAndMarkedOnTheirLessons) {
    Timetable t = twoDays();
    t.addLesson("1", "i1", "a1", {"G1", "P1", "A1"});   // 0: teacher P1 and room A1 twice
    t.addLesson("1", "i1", "a2", {"G2", "P1", "A1"});   // 1
    t.addLesson("1", "i1", "a2", {"G3", "P2", "A2"});   // 2: no clash
    t.addLesson("2", "i1", "a1", {"G1", "", ""});       // 3: group G1 three times on Tuesday i1
    t.addLesson("2", "i1", "a2", {"G1", "", ""});       // 4
    t.addLesson("2", "i1", "a2", {"G1", "P2", ""});     // 5
    t.addLesson("2", "i2", "a1", {"G2", "", ""});       // 6: no teacher, no room: no clash
    t.addLesson("2", "i2", "a1", {"G3", "", ""});       // 7
    t.addLesson("2", "i10", "a1", {"G2", "P2", "A2"});  // 8, 9: outside, never a clash
    t.addLesson("2", "i10", "a1", {"G2", "P2", "A2"});
    const WeekLayout layout(t);

    struct Expected {
        Resource kind;
        std::string name;
        std::uint32_t day;
        std::uint32_t row;
        std::vector<std::uint32_t> lessons;
    };
    const std::vector<Expected> expected{
        {Resource::Group, "G1", 1, 0, {3, 4, 5}},
        {Resource::Teacher, "P1", 0, 0, {0, 1}},
        {Resource::Room, "A1", 0, 0, {0, 1}},
    };
    ASSERT_EQ(layout.clashes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const WeekLayout::Clash& clash = layout.clashes()[i];
        EXPECT_EQ(clash.kind, expected[i].kind);
        EXPECT_EQ(layout.name(clash.kind, clash.resource), expected[i].name);
        EXPECT_EQ(clash.day, expected[i].day);
        EXPECT_EQ(clash.row, expected[i].row);
        EXPECT_EQ(std::vector<std::uint32_t>(clash.lessons.begin(), clash.lessons.end()),
                  expected[i].lessons);
    }
    const std::uint8_t teacherAndRoom = (1u << index(Resource::Teacher)) | (1u << index(Resource::Room));
    const std::vector<std::uint8_t> kinds{teacherAndRoom, teacherAndRoom, 0, 1, 1, 1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(layout.clashKinds(i), kinds[i]) << "lesson " << i;
}

TEST(WeekLayout, GridsFollowTheCatalogueThenTheLessonsAndOnlyThoseWithLessonsHaveOne) {
    Timetable t = twoDays();
    t.addLesson("1", "i1", "a1", {"G-unnamed-2", "", ""});
    t.addLesson("1", "i2", "a1", {"G-b", "", ""});
    t.addLesson("1", "i2", "a1", {"G-unnamed-1", "", ""});
    t.addLesson("2", "i1", "a1", {"G-a", "", ""});
    t.nameResource(Resource::Group, "G-a", "1 ESO A");
    t.nameResource(Resource::Group, "G-idle", "Sin clases");
    t.nameResource(Resource::Group, "G-b", "1 ESO B");
    const WeekLayout layout(t);
    EXPECT_EQ(gridNames(layout, Resource::Group),
              (std::vector<std::string>{"1 ESO A", "1 ESO B", "G-unnamed-2", "G-unnamed-1"}));
    EXPECT_TRUE(layout.grids(Resource::Teacher).empty());
}

// The time-table names catalogue elements as the exchange tables kept their
// identifiers: in Windows-1252, cut to 60 characters and without trailing
// blanks. Names found either way; the first element of an identifier counts.
TEST(WeekLayout, ResourcesAreNamedByTheCatalogueAlsoUnderTheIdentifierTheTablesKept) {
    const std::string longId = std::string(58, 'x') + "  tail";
    const std::string greek = "PROF-\xCE\xA9";  // Ω: no place in Windows-1252
    Timetable t = twoDays();
    t.nameResource(Resource::Teacher, longId, "Maria Long");
    t.nameResource(Resource::Teacher, greek, "Omega Prof");
    t.nameResource(Resource::Teacher, "P1", "Primera");
    t.nameResource(Resource::Teacher, "P1", "Segunda");
    t.nameResource(Resource::Room, "A1", "");
    t.addLesson("1", "i1", "a1", {"", std::string(58, 'x'), "A1"});
    t.addLesson("1", "i1", "a1", {"", "PROF-?", "A2"});
    t.addLesson("1", "i2", "a1", {"", "P1", ""});
    t.addLesson("1", "i2", "a1", {"", greek, ""});
    const WeekLayout layout(t);
    // Both forms of an identifier stand where its element stands.
    EXPECT_EQ(gridNames(layout, Resource::Teacher),
              (std::vector<std::string>{"Maria Long", "Omega Prof", "Omega Prof", "Primera"}));
    // A catalogue element without a name, and none at all: the identifier.
    EXPECT_EQ(gridNames(layout, Resource::Room), (std::vector<std::string>{"A1", "A2"}));
}

TEST(WeekLayout, SubjectsAreNamedByTheCatalogueThenTheActivityAndColouredByTheirIdentifier) {
    Timetable t = twoDays();
    t.addActivity("a3", "", "ASIG3");
    t.addActivity("a4", "Solo en la actividad", "");
    t.addActivity("a1", "Otra", "ASIG9");  // a second a1: the first counts
    t.nameSubject("ASIG1", "Matemáticas");
    for (const char* activity : {"a1", "a2", "a3", "a4", "a9"})
        t.addLesson("1", "i1", activity, {"", "", ""});
    const WeekLayout layout(t);
    struct Case {
        const char* activity;
        const char* name;
        const char* key;
    };
    for (const Case& c :
         {Case{"a1", "Matemáticas", "ASIG1"}, Case{"a2", "Lengua", "ASIG2"}, Case{"a3", "ASIG3", "ASIG3"},
          Case{"a4", "Solo en la actividad", "Solo en la actividad"}, Case{"a9", "a9", "a9"}}) {
        SCOPED_TRACE(c.activity);
        const std::uint32_t number = *t.activityIds().find(c.activity);
        EXPECT_EQ(layout.subjectName(number), c.name);
        EXPECT_EQ(layout.subjectKey(number), c.key);
    }
}

}  // namespace
}  // namespace lantrevo
