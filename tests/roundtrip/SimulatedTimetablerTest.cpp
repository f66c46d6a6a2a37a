// The simulated timetabler that the round trips, the benchmarks and the
// sample school rely on: each lesson goes to the first period of the week
// where its group, its teacher and a room are free, and a lesson that fits
// nowhere is left unplaced (DIA 0), so that no group, teacher or room is ever
// in two lessons at once.
#include "bench/SchoolGenerator.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "export/ExportRun.h"
#include "import/ScheduleInputs.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

// A row of SOLUC, with its period worked out as the import does; an
// unplaced lesson (DIA 0) has its HORA instead.
struct Lesson {
    std::string group;
    std::string teacher;
    std::string room;
    int day = 0;
    double period = 0;

    bool operator==(const Lesson&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Lesson& l) {
        return out << "{" << l.group << ", '" << l.teacher << "', '" << l.room << "', day " << l.day << ", "
                   << l.period << "}";
    }
};

std::vector<Lesson> readSolution(const fs::path& dir) {
    Table soluc(dir, std::string(kSolution.name), Table::Access::Shared);
    soluc.open();
    const auto codgrupo = soluc.column(col::CODGRUPO), prof = soluc.column(col::PROF),
               aula = soluc.column(col::AULA), dia = soluc.column(col::DIA), hora = soluc.column(col::HORA),
               sesiones = soluc.column(col::SESIONES);
    std::vector<Lesson> lessons;
    for (const auto& row : soluc.rows()) {
        const int day = row.integer(dia);
        lessons.push_back(
            {row.text(codgrupo), row.text(prof), row.text(aula), day,
             day == 0 ? row.number(hora) : intervalNumber(row.number(hora), row.number(sesiones))});
    }
    return lessons;
}

std::vector<std::string> readRooms(const fs::path& dir) {
    Table aulat(dir, std::string(kRooms.name), Table::Access::Shared);
    aulat.open();
    const auto abrev = aulat.column(col::ABREV);
    std::vector<std::string> rooms;
    for (const auto& row : aulat.rows()) rooms.push_back(row.text(abrev));
    return rooms;
}

// What must hold of any solution: every placed lesson in a period of the
// week and in a room of AULAT (none when AULAT has none), every unplaced one
// with DIA 0, HORA 0 and no room, and no group, teacher or room in two
// lessons of one period. Teachers and rooms left blank clash with nothing.
void expectSound(const std::vector<Lesson>& lessons, const std::vector<std::string>& rooms, test::Week week) {
    const std::set<std::string> roomCodes(rooms.begin(), rooms.end());
    std::map<std::tuple<std::string, std::string, int, double>, int> held;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const Lesson& l = lessons[i];
        SCOPED_TRACE("SOLUC row " + std::to_string(i + 1));
        if (l.day == 0) {
            EXPECT_EQ(l.period, 0.0);
            EXPECT_EQ(l.room, "");
            continue;
        }
        EXPECT_TRUE(l.day >= 1 && l.day <= week.days) << l;
        EXPECT_TRUE(l.period >= 1 && l.period <= week.periods && l.period == std::trunc(l.period)) << l;
        if (rooms.empty())
            EXPECT_EQ(l.room, "");
        else
            EXPECT_TRUE(roomCodes.contains(l.room)) << l;
        for (const auto& [kind, code] :
             {std::pair{"group", l.group}, {"teacher", l.teacher}, {"room", l.room}}) {
            if (code.empty()) continue;
            const int lessonsThen = ++held[{kind, code, l.day, l.period}];
            EXPECT_EQ(lessonsThen, 1) << "the " << kind << " clashes: " << l;
        }
    }
}

struct Assignment {
    const char* group;
    const char* teacher;
    const char* hours;
};

TEST(SimulatedTimetabler, PlacesEachLessonWhereItsGroupTeacherAndRoomAreFreeOrLeavesItUnplaced) {
    struct Case {
        const char* what;
        test::Week week;
        std::vector<std::string> rooms;
        std::vector<Assignment> assignments;
        std::vector<Lesson> expected;  // in SOLUC order
    };
    const Case cases[] = {
        {"a teacher shared by two groups",
         {},
         {"R1", "R2"},
         {{"G1", "P1", "2"}, {"G2", "P1", "2"}, {"G2", "P2", "1"}},
         // The rooms go in turn, R2 instead of R1 when G1 holds R1.
         {{"G1", "P1", "R1", 1, 1},
          {"G1", "P1", "R2", 1, 2},
          {"G2", "P1", "R1", 1, 3},
          {"G2", "P1", "R2", 1, 4},
          {"G2", "P2", "R2", 1, 1}}},
        {"one room for two groups",
         {},
         {"R1"},
         {{"G1", "P1", "2"}, {"G2", "P2", "2"}},
         {{"G1", "P1", "R1", 1, 1},
          {"G1", "P1", "R1", 1, 2},
          {"G2", "P2", "R1", 1, 3},
          {"G2", "P2", "R1", 1, 4}}},
        {"lessons without a teacher",
         {},
         {"R1", "R2"},
         {{"G1", "", "2"}, {"G2", "", "2"}},
         {{"G1", "", "R1", 1, 1}, {"G1", "", "R2", 1, 2}, {"G2", "", "R2", 1, 1}, {"G2", "", "R1", 1, 2}}},
        {"no rooms in AULAT",
         {},
         {},
         {{"G1", "P1", "2"}, {"G2", "P2", "1"}, {"G3", "P1", "1"}},
         {{"G1", "P1", "", 1, 1}, {"G1", "P1", "", 1, 2}, {"G2", "P2", "", 1, 1}, {"G3", "P1", "", 1, 3}}},
        {"a week that goes on to the next day, 2.5 hours giving three lessons",
         {2, 2},
         {"R1"},
         {{"G1", "P1", "2.5"}},
         {{"G1", "P1", "R1", 1, 1}, {"G1", "P1", "R1", 1, 2}, {"G1", "P1", "R1", 2, 1}}},
        {"more lessons than the week has periods",
         {1, 2},
         {"R1", "R2"},
         {{"G1", "P1", "3"}},
         {{"G1", "P1", "R1", 1, 1}, {"G1", "P1", "R2", 1, 2}, {"G1", "P1", "", 0, 0}}},
        {"the teacher busy whenever the group is free",
         {1, 2},
         {"R1", "R2"},
         // G2's lesson with P2 still gets the period left free.
         {{"G1", "P1", "2"}, {"G2", "P1", "1"}, {"G2", "P2", "1"}},
         {{"G1", "P1", "R1", 1, 1},
          {"G1", "P1", "R2", 1, 2},
          {"G2", "P1", "", 0, 0},
          {"G2", "P2", "R2", 1, 1}}},
        {"every room taken",
         {1, 2},
         {"R1"},
         {{"G1", "P1", "2"}, {"G2", "P2", "1"}},
         {{"G1", "P1", "R1", 1, 1}, {"G1", "P1", "R1", 1, 2}, {"G2", "P2", "", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        test::TableRows rooms, assignments;
        for (const std::string& room : c.rooms) rooms.push_back({room, "Aula " + room, "", "", ""});
        for (const Assignment& a : c.assignments)
            assignments.push_back({"MAT", a.teacher, a.group, "", "", "", "", "", a.hours, ""});
        test::writeTable(tmp.path(), kRooms, rooms);
        test::writeTable(tmp.path(), kAssignments, assignments);

        const test::SimulatedSolution solution = test::placeLessons(tmp.path(), c.week);
        const std::vector<Lesson> lessons = readSolution(tmp.path());
        EXPECT_EQ(lessons, c.expected);
        expectSound(lessons, c.rooms, c.week);
        EXPECT_EQ(solution.lessons, c.expected.size());
        std::size_t unplaced = 0;
        for (const Lesson& l : c.expected) unplaced += l.day == 0;
        EXPECT_EQ(solution.unplaced, unplaced);
    }
}

// A school with more lessons than its week holds and fewer rooms than
// groups, so that groups, teachers and rooms all run out: whatever is left
// unplaced had no period with its group, its teacher and a room free, even
// once every other lesson was placed.
TEST(SimulatedTimetabler, LeavesALessonUnplacedOnlyWhenNoPeriodHasItsGroupTeacherAndARoomFree) {
    test::TempDir tmp;
    const fs::path exchange = tmp / "MTEMP";
    fs::create_directory(exchange);
    test::writeFile(tmp / "school.xml", bench::generateSchool(1, 3, {30, 8, 12, 60, 20}));
    Session session;
    session.exchangeOverride = exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = (tmp / "school.xml").string();
    ASSERT_TRUE(runExport(session, frontend).completed);

    const test::Week week;
    const test::SimulatedSolution solution = test::placeLessons(exchange, week);
    const std::vector<Lesson> lessons = readSolution(exchange);
    const std::vector<std::string> rooms = readRooms(exchange);
    ASSERT_EQ(lessons.size(), solution.lessons);
    expectSound(lessons, rooms, week);

    std::set<std::tuple<std::string, int, double>> groupBusy, teacherBusy;
    std::map<std::pair<int, double>, std::size_t> roomsTaken;
    std::size_t unplaced = 0;
    for (const Lesson& l : lessons) {
        if (l.day == 0) {
            ++unplaced;
            continue;
        }
        groupBusy.insert({l.group, l.day, l.period});
        if (!l.teacher.empty()) teacherBusy.insert({l.teacher, l.day, l.period});
        ++roomsTaken[{l.day, l.period}];
    }
    EXPECT_EQ(solution.unplaced, unplaced);
    // Both kinds of lesson are there, and the rooms ran out somewhere.
    EXPECT_GT(unplaced, 0u);
    EXPECT_LT(unplaced, lessons.size());
    EXPECT_TRUE(std::any_of(roomsTaken.begin(), roomsTaken.end(),
                            [&](const auto& slot) { return slot.second == rooms.size(); }));

    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const Lesson& l = lessons[i];
        if (l.day != 0) continue;
        for (int day = 1; day <= week.days; ++day)
            for (int period = 1; period <= week.periods; ++period) {
                const bool free = !groupBusy.contains({l.group, day, period}) &&
                                  (l.teacher.empty() || !teacherBusy.contains({l.teacher, day, period})) &&
                                  roomsTaken[{day, period}] < rooms.size();
                EXPECT_FALSE(free) << "SOLUC row " << i + 1 << " " << l << " fits on day " << day
                                   << ", period " << period;
            }
    }
}

}  // namespace
}  // namespace lantrevo
