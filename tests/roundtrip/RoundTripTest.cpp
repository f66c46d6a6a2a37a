// Export a school, let a simulated timetabler place every lesson (half
// sessions and hours written with "." and "," among them), import the
// solution, and check that every assignment came back with the right group,
// teacher and subject identifiers, in the period where it was placed, with
// no group, teacher or room in two lessons at once.
#include "bench/SchoolGenerator.h"
#include "exchange/Error.h"
#include "export/ExportRun.h"
#include "import/ImportRun.h"
#include "tests/support/Lessons.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lantrevo {
namespace {

using test::lessonsAssignedIn;
using test::lessonsImportedIn;

struct RoundTrip {
    test::SimulatedSolution placed;
    ImportReport report;
    std::unique_ptr<XmlDocument> saved;
};

// The school through export, the simulated timetabler and import.
RoundTrip roundTrip(const std::string& school, test::Week week = {}) {
    test::TempDir tmp;
    const auto exchange = tmp / "MTEMP";
    std::filesystem::create_directory(exchange);
    const auto document = tmp / "school.xml";
    test::writeFile(document, school);

    Session session;
    session.exchangeOverride = exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = document.string();
    RoundTrip result;
    if (!runExport(session, frontend).completed) throw Error("the export did not complete");
    result.placed = test::placeLessons(exchange, week);
    result.report = runImport(session, frontend);
    result.saved = XmlDocument::load(document);
    return result;
}

std::string idOf(const XmlNode& input, const std::string& list) {
    return input.selectNodes(list)[0].attribute("id").value_or("");
}

// Every group, teacher and room that has two or more inputs on one day and
// interval, as "group G1 on day 1, i3".
std::vector<std::string> clashesIn(const XmlDocument& doc) {
    std::map<std::string, int> lessons;
    for (const XmlNode& input : doc.selectNodes("/document/time-tables/time-table/inputs/input")) {
        const std::string when = " on day " + *input.attribute("day") + ", " + *input.attribute("interval");
        for (const auto& [kind, list] : {std::pair{"group ", "groups/group"},
                                         {"teacher ", "members/member"},
                                         {"room ", "locations/location"}}) {
            const std::string id = idOf(input, list);
            if (!id.empty()) ++lessons[kind + id + when];
        }
    }
    std::vector<std::string> clashes;
    for (const auto& [what, count] : lessons)
        if (count > 1) clashes.push_back(what);
    return clashes;
}

TEST(RoundTrip, EveryAssignedLessonComesBackWithItsIdentifiers) {
    const std::string school = bench::generateSchool(1, 7);
    // The generated groups have more lessons than the default week holds.
    const RoundTrip trip = roundTrip(school, test::kGeneratedSchoolWeek);
    ASSERT_GT(trip.placed.lessons, 1000u);
    ASSERT_EQ(trip.placed.unplaced, 0u);
    ASSERT_TRUE(trip.report.completed);
    EXPECT_EQ(trip.report.inputs, trip.placed.lessons);
    EXPECT_EQ(trip.report.days, 7u);
    EXPECT_EQ(trip.report.intervals, 7u * 14u);

    const auto original = XmlDocument::parse(school, "school.xml");
    EXPECT_EQ(lessonsImportedIn(*trip.saved), lessonsAssignedIn(*original));

    // Every input names a day and an interval that exist, and a known room.
    std::set<std::string> rooms;
    for (const XmlNode& l : trip.saved->selectNodes("/document/locations/location"))
        rooms.insert(*l.attribute("id"));
    for (const XmlNode& input : trip.saved->selectNodes("/document/time-tables/time-table/inputs/input")) {
        const int day = std::stoi(*input.attribute("day"));
        const int period = std::stoi(input.attribute("interval")->substr(1));
        EXPECT_TRUE(day >= 1 && day <= 7 && period >= 1 && period <= 14);
        EXPECT_TRUE(rooms.contains(idOf(input, "locations/location")));
    }
    EXPECT_EQ(clashesIn(*trip.saved), std::vector<std::string>{});
}

// Subjects whose identifiers end in the same four characters (letter case
// aside), and teachers and rooms whose names hold two blanks in a row, so
// that their codes differ from others' only by a trailing blank.
const char* const kLookAlikes = R"(<?xml version="1.0" encoding="UTF-8"?>
<document>
  <subjects>
    <subject id="SUBJ-MAT1" name="Matemáticas" hours="3"/>
    <subject id="SUBJ-MAT2" name="Matemáticas II" hours="2.5"/>
    <subject id="ZZ-MAT1" name="Música" hours="2,5"/>
    <subject id="OTRA-MAT1" name="Física" hours=" "/>
    <subject id="mat1" name="Química"/>
  </subjects>
  <teachers>
    <teacher id="T1">Ana  Roca</teacher>
    <teacher id="T2">Ana</teacher>
    <teacher id="T3">Antonio  Ruiz</teacher>
    <teacher id="T4">ana</teacher>
  </teachers>
  <locations>
    <location id="L1">Aula  Roja</location>
    <location id="L2">Aula</location>
  </locations>
  <groups>
    <group id="G1" name="1 ESO A"><assigned-subjects>
      <assigned-subject id="SUBJ-MAT1"><assigned-teachers><assigned-teacher id="T1"/></assigned-teachers></assigned-subject>
      <assigned-subject id="ZZ-MAT1"><assigned-teachers><assigned-teacher id="T2"/></assigned-teachers></assigned-subject>
      <assigned-subject id="SUBJ-MAT2"><assigned-teachers><assigned-teacher id="T3"/></assigned-teachers></assigned-subject>
      <assigned-subject id="OTRA-MAT1"><assigned-teachers><assigned-teacher id="T4"/></assigned-teachers></assigned-subject>
      <assigned-subject id="mat1"><assigned-teachers><assigned-teacher id="T2"/></assigned-teachers></assigned-subject>
    </assigned-subjects></group>
    <group id="G2" name="1 ESO B"><assigned-subjects>
      <assigned-subject id="ZZ-MAT1"><assigned-teachers><assigned-teacher id="T1"/></assigned-teachers></assigned-subject>
      <assigned-subject id="mat1"><assigned-teachers><assigned-teacher id="T3"/></assigned-teachers></assigned-subject>
      <assigned-subject id="SUBJ-MAT1"><assigned-teachers><assigned-teacher id="T4"/></assigned-teachers></assigned-subject>
    </assigned-subjects></group>
  </groups>
</document>
)";

TEST(RoundTrip, LookAlikeCodesKeepEveryLessonOnItsOwnSubjectTeacherAndRoom) {
    const RoundTrip trip = roundTrip(kLookAlikes);
    ASSERT_TRUE(trip.report.completed);
    // G1: 3 + 3 + 3 + 4 + 4 lessons (2.5 hours give three), G2: 3 + 4 + 3.
    ASSERT_EQ(trip.placed.lessons, 27u);
    ASSERT_EQ(trip.placed.unplaced, 0u);
    EXPECT_EQ(trip.report.inputs, trip.placed.lessons);

    const auto original = XmlDocument::parse(kLookAlikes, "look-alikes.xml");
    EXPECT_EQ(lessonsImportedIn(*trip.saved), lessonsAssignedIn(*original));

    // G1, placed first, fills its first periods one after another, the half
    // sessions among them included. G2's lessons go to its first periods
    // where their teacher is free too: T1 teaches G1 in periods 1 to 3 of
    // Monday, T3 in 7, 8 and Tuesday's 1, T4 in Tuesday's 2 to 5. The rooms
    // alternate, but for one the other group holds then.
    std::map<std::string, std::vector<std::pair<int, int>>> periods;
    std::map<std::string, int> lessonsInRoom;
    for (const XmlNode& input : trip.saved->selectNodes("/document/time-tables/time-table/inputs/input")) {
        const int day = std::stoi(*input.attribute("day"));
        const int interval = std::stoi(input.attribute("interval")->substr(1));
        periods[idOf(input, "groups/group")].emplace_back(day, interval);
        ++lessonsInRoom[idOf(input, "locations/location")];
    }
    std::vector<std::pair<int, int>> firstPeriods;
    for (int slot = 0; slot < 17; ++slot) firstPeriods.emplace_back(slot / 8 + 1, slot % 8 + 1);
    EXPECT_EQ(periods["G1"], firstPeriods);
    EXPECT_EQ(periods["G2"], (std::vector<std::pair<int, int>>{{1, 4},  // ZZ-MAT1, T1
                                                               {1, 5},
                                                               {1, 6},
                                                               {1, 1},  // mat1, T3
                                                               {1, 2},
                                                               {1, 3},
                                                               {2, 2},
                                                               {1, 7},  // SUBJ-MAT1, T4
                                                               {1, 8},
                                                               {2, 1}}));
    EXPECT_EQ(periods.size(), 2u);
    EXPECT_EQ(clashesIn(*trip.saved), std::vector<std::string>{});
    EXPECT_EQ(lessonsInRoom, (std::map<std::string, int>{{"L1", 14}, {"L2", 13}}));
}

}  // namespace
}  // namespace lantrevo
