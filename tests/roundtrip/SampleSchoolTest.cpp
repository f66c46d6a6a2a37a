// The sample school of examples/ is what a newcomer runs first: its committed
// tables must be what the export makes of its document today, and importing
// its solution must bring every lesson back.
#include "export/ExportRun.h"
#include "import/ImportRun.h"
#include "tests/support/DbfDump.h"
#include "tests/support/Lessons.h"
#include "tests/support/SampleSchool.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

using test::kSampleDocument;
using test::kSampleExchange;
using test::lessonsAssignedIn;
using test::lessonsImportedIn;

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
    const test::SampleCopy sample = test::copySampleSchool(tmp.path());

    Session session;
    session.exchangeOverride = sample.exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = sample.document.string();
    const ImportReport report = runImport(session, frontend);
    ASSERT_TRUE(report.completed);
    EXPECT_TRUE(frontend.errors.empty());
    EXPECT_EQ(report.days, 5u);
    EXPECT_EQ(report.intervals, 40u);
    EXPECT_EQ(report.inputs, test::dumpWithDbfread(sample.exchange / "SOLUC.DBF").size());

    const auto original = XmlDocument::load(kSampleDocument);
    const auto imported = XmlDocument::load(sample.document);
    const auto assigned = lessonsAssignedIn(*original);
    EXPECT_GT(assigned.size(), 300u);
    EXPECT_EQ(lessonsImportedIn(*imported), assigned);
}

}  // namespace
}  // namespace lantrevo
