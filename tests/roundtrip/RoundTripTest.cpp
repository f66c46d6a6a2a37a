// Export a school, let a simulated timetabler place every lesson (half
// sessions and hours written with "." and "," among them), import the
// solution, and check that every assignment came back with the right group,
// teacher and subject identifiers, in the period where it was placed.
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
    std::size_t placed = 0;
    ImportReport report;
    std::unique_ptr<XmlDocument> saved;
};

// The school through export, the simulated timetabler and import.
RoundTrip roundTrip(const std::string& school) {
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
    result.placed = test::placeLessons(exchange);
    result.report = runImport(session, frontend);
    result.saved = XmlDocument::load(document);
    return result;
}

std::string idOf(const XmlNode& input, const std::string& list) {
    return input.selectNodes(list)[0].attribute("id").value_or("");
}

TEST(RoundTrip, EveryAssignedLessonComesBackWithItsIdentifiers) {
    const std::string school = bench::generateSchool(1, 7);
    const RoundTrip trip = roundTrip(school);
    ASSERT_GT(trip.placed, 1000u);
    ASSERT_TRUE(trip.report.completed);
    EXPECT_EQ(trip.report.inputs, trip.placed);
    EXPECT_EQ(trip.report.days, 5u);
    EXPECT_EQ(trip.report.intervals, 40u);

    const auto original = XmlDocument::parse(school, "school.xml");
    EXPECT_EQ(lessonsImportedIn(*trip.saved), lessonsAssignedIn(*original));

    // Every input names a day and an interval that exist, and a known room.
    std::set<std::string> rooms;
    for (const XmlNode& l : trip.saved->selectNodes("/document/locations/location"))
        rooms.insert(*l.attribute("id"));
    for (const XmlNode& input : trip.saved->selectNodes("/document/time-tables/time-table/inputs/input")) {
        const int day = std::stoi(*input.attribute("day"));
        const int period = std::stoi(input.attribute("interval")->substr(1));
        EXPECT_TRUE(day >= 1 && day <= 5 && period >= 1 && period <= 8);
        EXPECT_TRUE(rooms.contains(idOf(input, "locations/location")));
    }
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
    ASSERT_EQ(trip.placed, 27u);
    EXPECT_EQ(trip.report.inputs, trip.placed);

    const auto original = XmlDocument::parse(kLookAlikes, "look-alikes.xml");
    EXPECT_EQ(lessonsImportedIn(*trip.saved), lessonsAssignedIn(*original));

    // Each group's lessons fill its first periods one after another, the
    // half sessions among them included; the rooms alternate.
    std::map<std::string, std::vector<std::pair<int, int>>> periods;
    std::map<std::string, int> lessonsInRoom;
    for (const XmlNode& input : trip.saved->selectNodes("/document/time-tables/time-table/inputs/input")) {
        const int day = std::stoi(*input.attribute("day"));
        const int interval = std::stoi(input.attribute("interval")->substr(1));
        periods[idOf(input, "groups/group")].emplace_back(day, interval);
        ++lessonsInRoom[idOf(input, "locations/location")];
    }
    for (const auto& [group, placed] : periods) {
        SCOPED_TRACE(group);
        std::vector<std::pair<int, int>> expected;
        for (std::size_t slot = 0; slot < placed.size(); ++slot)
            expected.emplace_back(int(slot / 8) + 1, int(slot % 8) + 1);
        EXPECT_EQ(placed, expected);
    }
    EXPECT_EQ(periods.size(), 2u);
    EXPECT_EQ(lessonsInRoom, (std::map<std::string, int>{{"L1", 14}, {"L2", 13}}));
}

}  // namespace
}  // namespace lantrevo
