// Export a school, let a simulated timetabler place every lesson, import the
// solution, and check that every assignment came back with the right group,
// teacher and subject identifiers.
#include "ExportRun.h"
#include "ImportRun.h"
#include "Lessons.h"
#include "SchoolGenerator.h"
#include "ScriptedFrontend.h"
#include "SimulatedTimetabler.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

using test::lessonsAssignedIn;
using test::lessonsImportedIn;

TEST(RoundTrip, EveryAssignedLessonComesBackWithItsIdentifiers) {
    test::TempDir tmp;
    const auto exchange = tmp / "MTEMP";
    std::filesystem::create_directory(exchange);
    const auto document = tmp / "school.xml";
    const std::string school = bench::generateSchool(1, 7);
    test::writeFile(document, school);

    Session session;
    session.exchangeOverride = exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = document.string();
    ASSERT_TRUE(runExport(session, frontend).completed);

    const std::size_t placed = test::placeLessons(exchange);
    ASSERT_GT(placed, 1000u);

    const ImportReport report = runImport(session, frontend);
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(report.inputs, placed);
    EXPECT_EQ(report.days, 5u);
    EXPECT_EQ(report.intervals, 40u);

    const auto saved = XmlDocument::load(document);
    const auto original = XmlDocument::parse(school, "school.xml");
    EXPECT_EQ(lessonsImportedIn(*saved), lessonsAssignedIn(*original));

    // Every input names a day and an interval that exist, and a known room.
    std::set<std::string> rooms;
    for (const XmlNode& l : saved->selectNodes("/document/locations/location"))
        rooms.insert(*l.attribute("id"));
    for (const XmlNode& input : saved->selectNodes("/document/time-tables/time-table/inputs/input")) {
        const int day = std::stoi(*input.attribute("day"));
        const int period = std::stoi(input.attribute("interval")->substr(1));
        EXPECT_TRUE(day >= 1 && day <= 5 && period >= 1 && period <= 8);
        EXPECT_TRUE(rooms.contains(*input.selectNodes("locations/location")[0].attribute("id")));
    }
}

}  // namespace
}  // namespace lantrevo
