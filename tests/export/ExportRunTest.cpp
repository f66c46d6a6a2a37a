// Whole export runs: a small school in ISO-8859-1 read back with an
// independent dBase reader, and the runs that must touch nothing.
#include "exchange/Error.h"
#include "exchange/NewTableSet.h"
#include "exchange/Table.h"
#include "export/ExportRun.h"
#include "tests/support/DbfDump.h"
#include "tests/support/FileHoldingProcess.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

using test::dumpWithDbfread;
using test::ScriptedFrontend;
using test::TempDir;
using Rows = std::vector<std::string>;

const std::string kSchool = std::string(LANTREVO_TEST_DATA) + "/export/school-latin1.xml";
const char* const kTables[] = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"};

struct ExportFixture : ::testing::Test {
    TempDir tmp;
    std::filesystem::path exchange = tmp / "MTEMP";
    // A copy: a run holds its document for itself, and the tests run in
    // parallel processes.
    std::string school = (tmp / "school.xml").string();
    Session session;
    ScriptedFrontend frontend;

    ExportFixture() {
        std::filesystem::create_directory(exchange);
        std::filesystem::copy_file(kSchool, school);
        session.exchangeOverride = exchange;
    }
    ExportReport exportFile(const std::string& path) {
        frontend.nextFile = path;
        return runExport(session, frontend);
    }
    test::FileSnapshot snapshot() const { return test::snapshotFiles(exchange); }
    // Another school, whose tables differ from kSchool's in every file but
    // DIASHORAST.
    std::string oldSchool() const {
        const auto path = tmp / "old.xml";
        test::writeFile(path, R"(<document>
  <subjects><subject id="SUBJ-MAT1" name="Antigua" hours="3"/></subjects>
  <teachers><teacher id="T2">Otra Persona</teacher></teachers>
  <locations><location id="L1">Sala</location></locations>
  <groups><group id="G1" name="OLD"><assigned-subjects>
    <assigned-subject id="SUBJ-MAT1"><assigned-teachers><assigned-teacher id="T2"/></assigned-teachers>
    </assigned-subject></assigned-subjects></group></groups>
</document>)");
        return path.string();
    }
};

TEST_F(ExportFixture, SmallSchoolGivesTheTablesWorkedOutByHand) {
    const ExportReport report = exportFile(school);
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(frontend.messages, Rows{"Proceso finalizado"});
    EXPECT_EQ(frontend.busyDepth, 0);

    for (const char* t : kTables)
        EXPECT_TRUE(std::filesystem::exists(exchange / (std::string(t) + ".DBF"))) << t;

    EXPECT_EQ(dumpWithDbfread(exchange / "ASIGNOMT.DBF"),
              (Rows{
                  "MAT1|Matem|Matemáticas|SUBJ-MAT1|4",
                  "MAT2|Matem1|Matemáticas II|SUBJ-MAT2|2.5",
                  "-LEN|Lengu|Lengua Castellana|X-LEN|4",
                  "AB|Educa|Educación Física|AB|4",
                  // Its identifier ends as SUBJ-MAT1's: MAT1 and MAT2 are taken.
                  "MAT3|Músic|Música|ZZ-MAT1|4",
              }));
    EXPECT_EQ(dumpWithDbfread(exchange / "PROFT.DBF"), (Rows{
                                                           "MÁ|María Ángeles Núñez||~|T1",
                                                           "MÁ1|Marta Álvarez||~|T2",
                                                           "má2|mario ábalos||~|T3",
                                                           "JP|Jordi Puig||~|T4",
                                                       }));
    // "A R" gives the base "A " (the reader drops the padding blank), which
    // the column stores as "A": the base "A" of the next room is taken.
    EXPECT_EQ(dumpWithDbfread(exchange / "AULAT.DBF"), (Rows{
                                                           "AR|Aula Roja Grande||~|L1",
                                                           "AR1|Aula Rosa||~|L2",
                                                           "ar2|aula roja||~|L3",
                                                           "A|Aula  Roja||~|L4",
                                                           "A1|Aula||~|L5",
                                                       }));
    EXPECT_EQ(dumpWithDbfread(exchange / "GRUPOST.DBF"), (Rows{
                                                             "1EA||ESO|1|A|G1| ESO 1 A",
                                                             "2BC||BACH|2|B|G2| BACH CIENCIAS 2 B",
                                                             "4E|||4|O|G3|  4 O",
                                                             "3|||3|A|G1|  3 A",
                                                         }));
    // The duplicate group id takes the first GRUPOST row; the last teacher
    // wins even when it has no row; an unknown subject leaves HORAS blank.
    EXPECT_EQ(dumpWithDbfread(exchange / "ASIGT.DBF"), (Rows{
                                                           "MAT1|MÁ1|1EA|||ESO|1|A|4.0|1111",
                                                           "-LEN||1EA|||ESO|1|A|4.0|1111",
                                                           "MAT2||2BC|||BACH|2|B|2.5|111",
                                                           "||2BC|||BACH|2|B|~|",
                                                           "MAT3|JP|1EA|||ESO|1|A|4.0|1111",
                                                       }));
    EXPECT_TRUE(dumpWithDbfread(exchange / "DIASHORAST.DBF").empty());
    EXPECT_EQ(test::columnsWithDbfread(exchange / "DIASHORAST.DBF"),
              (Rows{"DIHO", "CODDIHO", "DIA", "TEXTODIA", "HORA", "HORADESDE", "HORAHASTA", "MINUTOS"}));

    ASSERT_EQ(report.tables.size(), 6u);
    EXPECT_EQ(report.tables[4].table, "ASIGT");
    EXPECT_EQ(report.tables[4].rows, 5u);
}

TEST_F(ExportFixture, ExportingTwiceLeavesOneSetOfTablesAndEmptiesDayHours) {
    exportFile(school);
    // The timetabler has filled DIASHORAST, written under another letter case.
    std::filesystem::rename(exchange / "DIASHORAST.DBF", exchange / "diashorast.dbf");
    test::writeFile(exchange / "ASIGNOMT.MDX", "old index");
    {
        Table t(exchange, "DIASHORAST", Table::Access::Exclusive);
        t.open();
        t.appendRow().setText(t.column("DIA"), "1");
        t.close();
    }
    exportFile(school);
    EXPECT_FALSE(std::filesystem::exists(exchange / "diashorast.dbf"));
    EXPECT_FALSE(std::filesystem::exists(exchange / "ASIGNOMT.MDX"));
    EXPECT_TRUE(dumpWithDbfread(exchange / "DIASHORAST.DBF").empty());
    EXPECT_EQ(snapshot().size(), 6u);
}

TEST_F(ExportFixture, RunsThatFailTouchNothing) {
    exportFile(school);
    const auto before = snapshot();
    test::writeFile(tmp / "broken.xml", "<document>\n<subjects>\n</document>\n");
    frontend.nextFile = (tmp / "broken.xml").string();
    try {
        runExport(session, frontend);
        FAIL() << "a malformed document must not export";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("broken.xml"), std::string::npos) << message;
        EXPECT_NE(message.find("línea 3"), std::string::npos) << message;
    }
    EXPECT_EQ(frontend.busyDepth, 0);
    EXPECT_EQ(snapshot(), before);

    session.exchangeOverride = tmp / "missing";
    frontend.nextFile = school;
    try {
        runExport(session, frontend);
        FAIL() << "a missing exchange directory must stop the run";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find((tmp / "missing").string()), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

TEST_F(ExportFixture, ALockedTableStopsTheRunBeforeAnythingChanges) {
    exportFile(oldSchool());
    const auto before = snapshot();
    {
        Table holder(exchange, "GRUPOST", Table::Access::Exclusive);
        holder.open();
        try {
            exportFile(school);
            FAIL() << "a held table must stop the export";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "La tabla GRUPOST está en uso por otro programa");
        }
        EXPECT_EQ(frontend.busyDepth, 0);
        // Not even the tables before GRUPOST were replaced.
        EXPECT_TRUE(snapshot() == before) << "the exchange directory changed";
    }
    // Nothing of the failed run stays open: the next run in this process works.
    EXPECT_TRUE(exportFile(school).completed);
    EXPECT_EQ(dumpWithDbfread(exchange / "GRUPOST.DBF").size(), 4u);
}

// A program that holds a table open without a lock, as a Windows program
// under Wine does, is seen in /proc: the table is not replaced under it.
TEST_F(ExportFixture, ATableAnotherProgramHoldsOpenStopsTheRunBeforeAnythingChanges) {
    exportFile(oldSchool());
    const auto before = snapshot();
    {
        const test::FileHoldingProcess holder(test::programNamed(tmp.path(), "horarios"),
                                              {exchange / "DIASHORAST.DBF"});
        try {
            exportFile(school);
            FAIL() << "a table held open must stop the export";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "La tabla DIASHORAST.DBF está en uso por otro programa (horarios, proceso " +
                          std::to_string(holder.pid()) + ")");
        }
        EXPECT_TRUE(snapshot() == before) << "the exchange directory changed";
    }
    EXPECT_TRUE(exportFile(school).completed);
}

// A program that opens a table after the run held it, as a Windows program
// under Wine does without a lock, just before the first rename: the run
// stops before anything is replaced, names the program, and the program's
// write lands in the table that stays.
pid_t lateOpener = -1;
std::filesystem::path lateOpened;

void openTheTableJustBeforeTheFirstRename(std::size_t rename) {
    if (rename != 0) return;
    lateOpener = ::fork();
    if (lateOpener == 0) {
        const int file = ::open(lateOpened.c_str(), O_WRONLY | O_APPEND);
        if (file < 0 || ::write(file, "!", 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    // The opener waits in its open while the run's lease on the table is
    // breaking; the kernel lists that lease as such.
    for (int tries = 0; tries < 500; ++tries) {
        if (test::readFile("/proc/locks").find("BREAK") != std::string::npos) return;
        ::usleep(10'000);
    }
}

TEST_F(ExportFixture, ATableAnotherProgramOpensDuringTheRunStopsItBeforeTheFirstRename) {
    exportFile(oldSchool());
    const auto before = snapshot();
    lateOpened = exchange / "ASIGNOMT.DBF";
    setRenameFaultHook(openTheTableJustBeforeTheFirstRename);
    std::string message = "(sin error)";
    try {
        exportFile(school);
    } catch (const Error& e) {
        message = e.what();
    }
    setRenameFaultHook(nullptr);
    ASSERT_GT(lateOpener, 0);
    // Its write is done once it has the file open.
    for (int tries = 0; tries < 500 && test::readFile(lateOpened).back() != '!'; ++tries) ::usleep(10'000);
    ::kill(lateOpener, SIGTERM);
    ::waitpid(lateOpener, nullptr, 0);

    EXPECT_EQ(message.rfind("La tabla ASIGNOMT.DBF está en uso por otro programa (", 0), 0u) << message;
    EXPECT_NE(message.find("proceso " + std::to_string(lateOpener) + ")"), std::string::npos) << message;
    auto after = snapshot();
    EXPECT_EQ(after["ASIGNOMT.DBF"], before.at("ASIGNOMT.DBF") + "!");
    after["ASIGNOMT.DBF"] = before.at("ASIGNOMT.DBF");
    EXPECT_TRUE(after == before) << "a table was replaced, or a temporary or the record was left";
}

// Hours too large for ASIGT's number column stop the run in the assignment
// step, after the four catalogue tables were built.
const char* const kHoursTooLarge = R"(<document>
  <subjects><subject id="S1" name="Uno" hours="2"/><subject id="S2" name="Dos" hours="1e30"/></subjects>
  <teachers><teacher id="T1">Nuevo Profesor</teacher></teachers>
  <locations><location id="L1">Aula Nueva</location></locations>
  <groups><group id="G" name="1 ESO A"><assigned-subjects>
    <assigned-subject id="S1"/><assigned-subject id="S2"/>
  </assigned-subjects></group></groups>
</document>)";

TEST_F(ExportFixture, ARunThatFailsLeavesEveryOldTableByteForByte) {
    struct Case {
        const char* what;
        std::function<void()> earlierTables;
    } cases[] = {
        {"no tables yet", [] {}},
        {"an earlier export, one table under another letter case and an index",
         [&] {
             exportFile(oldSchool());
             std::filesystem::rename(exchange / "DIASHORAST.DBF", exchange / "diashorast.dbf");
             test::writeFile(exchange / "ASIGNOMT.MDX", "old index");
         }},
    };
    test::writeFile(tmp / "hours.xml", kHoursTooLarge);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(exchange))
            std::filesystem::remove(entry.path());
        c.earlierTables();
        const auto before = snapshot();
        try {
            exportFile((tmp / "hours.xml").string());
            FAIL() << "hours that do not fit must stop the run";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("ASIGT"), std::string::npos) << e.what();
        }
        EXPECT_EQ(frontend.busyDepth, 0);
        // No new table, no temporary file: the directory is as it was.
        EXPECT_TRUE(snapshot() == before) << "the exchange directory changed";
    }
}

TEST_F(ExportFixture, AssignmentsTakeTheCodesOfTheTablesOfTheSameRun) {
    exportFile(oldSchool());
    exportFile(school);
    // The old tables gave T2 the code "OP" and G1 "O", which they keep,
    // although a first export would give them "MÁ1" and "1EA": ASIGT names
    // them by the codes of the new PROFT and GRUPOST.
    EXPECT_EQ(dumpWithDbfread(exchange / "ASIGT.DBF").front(), "MAT1|OP|O|||ESO|1|A|4.0|1111");
    EXPECT_EQ(dumpWithDbfread(exchange / "PROFT.DBF")[1], "OP|Marta Álvarez||~|T2");
    EXPECT_EQ(dumpWithDbfread(exchange / "GRUPOST.DBF")[0].substr(0, 2), "O|");
}

// No file: a cancelled dialog, in a fresh process or after a run that chose
// one, or a chosen file that does not exist. Nothing is converted; the
// timetabler's filled DIASHORAST of the earlier run survives.
TEST_F(ExportFixture, MissingFileAndCancelledDialog) {
    struct Case {
        const char* what;
        std::optional<std::string> earlierRun;  // the file an earlier run chose
        std::optional<std::string> answer;      // the dialog's answer; nothing: cancel
    } cases[] = {
        {"fresh process, cancel", {}, {}},
        {"cancel after a run", school, {}},
        {"missing file", {}, (tmp / "nowhere.xml").string()},
        {"empty answer", school, std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(exchange))
            std::filesystem::remove(entry.path());
        Session s;
        s.exchangeOverride = exchange;
        ScriptedFrontend f;
        if (c.earlierRun) {
            f.nextFile = *c.earlierRun;
            ASSERT_TRUE(runExport(s, f).completed);
            // The timetabler has generated its timetable since.
            test::writeFile(exchange / "DIASHORAST.DBF", "the timetabler's days");
            f.messages.clear();
            f.busyCalls = 0;
        }
        const test::FileSnapshot before = snapshot();
        f.nextFile = c.answer;
        EXPECT_FALSE(runExport(s, f).completed);
        // A path that was chosen is named.
        EXPECT_EQ(f.messages, Rows{c.answer && !c.answer->empty() ? "No existe el archivo '" + *c.answer + "'"
                                                                  : "No existe archivo"});
        EXPECT_EQ(f.busyCalls, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

// The dialog opens on the file chosen last, even after a cancel.
TEST_F(ExportFixture, CancelKeepsTheLastChoiceForTheDialog) {
    exportFile(school);
    frontend.nextFile = std::nullopt;
    EXPECT_FALSE(runExport(session, frontend).completed);
    EXPECT_EQ(session.documentPath, school);
}

}  // namespace
}  // namespace lantrevo
