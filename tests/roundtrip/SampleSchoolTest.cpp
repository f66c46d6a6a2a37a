// The sample school of examples/ is what a newcomer runs first: its committed
// tables must be what the export makes of its document today, and importing
// its solution must bring every lesson back.
#include "DbfDump.h"
#include "ExportRun.h"
#include "Hours.h"
#include "ImportRun.h"
#include "ScriptedFrontend.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

const fs::path kSampleDriveC = fs::path(LANTREVO_TEST_DATA) / ".." / ".." / "examples" / "drive_c";
const fs::path kSampleExchange = kSampleDriveC / "MTEMP";
const fs::path kSampleDocument = kSampleExchange / "SAGA" / "escola.xml";

using Lesson = std::tuple<std::string, std::string, std::string>;  // group, teacher, subject

// Each assigned subject is taught by its last assigned teacher, ceil(hours)
// times a week; a subject without hours has 4.
std::vector<Lesson> lessonsAssignedIn(const XmlDocument& doc) {
    std::map<std::string, double> hours;
    for (const XmlNode& s : doc.selectNodes("/document/subjects/subject")) {
        const std::string h = s.attribute("hours").value_or("");
        hours[*s.attribute("id")] = h.empty() ? 4 : parseHours(h);
    }
    std::vector<Lesson> lessons;
    for (const XmlNode& g : doc.selectNodes("/document/groups/group"))
        for (const XmlNode& s : g.selectNodes("assigned-subjects/assigned-subject")) {
            std::string teacher;
            for (const XmlNode& t : s.selectNodes("assigned-teachers/assigned-teacher"))
                teacher = *t.attribute("id");
            for (int i = 0; i < std::ceil(hours.at(*s.attribute("id"))); ++i)
                lessons.emplace_back(*g.attribute("id"), teacher, *s.attribute("id"));
        }
    std::sort(lessons.begin(), lessons.end());
    return lessons;
}

std::vector<Lesson> lessonsImportedIn(const XmlDocument& doc) {
    const std::string tt = "/document/time-tables/time-table";
    std::map<std::string, std::string> subjectOfActivity;
    for (const XmlNode& a : doc.selectNodes(tt + "/activities/activity"))
        subjectOfActivity[*a.attribute("id")] = *a.attribute("subject");
    std::vector<Lesson> lessons;
    for (const XmlNode& input : doc.selectNodes(tt + "/inputs/input"))
        lessons.emplace_back(input.selectNodes("groups/group")[0].attribute("id").value_or(""),
                             input.selectNodes("members/member")[0].attribute("id").value_or(""),
                             subjectOfActivity[input.attribute("activity").value_or("")]);
    std::sort(lessons.begin(), lessons.end());
    return lessons;
}

TEST(SampleSchool, CommittedTablesAreWhatTheExportMakesOfTheDocument) {
    test::TempDir tmp;
    Session session;
    session.exchangeOverride = tmp.path();
    test::ScriptedFrontend frontend;
    frontend.nextFile = kSampleDocument.string();
    ASSERT_TRUE(runExport(session, frontend).completed);

    for (const char* table : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT"}) {
        SCOPED_TRACE(table);
        const std::string file = std::string(table) + ".DBF";
        const auto committed = test::dumpWithDbfread(kSampleExchange / file);
        EXPECT_FALSE(committed.empty());
        EXPECT_EQ(test::dumpWithDbfread(tmp / file), committed);
    }
}

TEST(SampleSchool, ImportOfACopyBringsBackEveryLesson) {
    test::TempDir tmp;
    fs::copy(kSampleDriveC, tmp / "drive_c", fs::copy_options::recursive);
    const fs::path document = tmp / "drive_c" / "MTEMP" / "SAGA" / "escola.xml";

    Session session;
    session.exchangeOverride = tmp / "drive_c" / "MTEMP";
    test::ScriptedFrontend frontend;
    frontend.nextFile = document.string();
    const ImportReport report = runImport(session, frontend);
    ASSERT_TRUE(report.completed);
    EXPECT_TRUE(frontend.errors.empty());
    EXPECT_EQ(report.days, 5u);
    EXPECT_EQ(report.intervals, 40u);
    EXPECT_EQ(report.inputs, test::dumpWithDbfread(tmp / "drive_c" / "MTEMP" / "SOLUC.DBF").size());

    const auto original = XmlDocument::load(kSampleDocument);
    const auto imported = XmlDocument::load(document);
    const auto assigned = lessonsAssignedIn(*original);
    EXPECT_GT(assigned.size(), 300u);
    EXPECT_EQ(lessonsImportedIn(*imported), assigned);
}

}  // namespace
}  // namespace lantrevo
