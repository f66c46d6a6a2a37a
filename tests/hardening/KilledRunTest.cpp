// Runs killed with SIGKILL at random moments, a hundred times each or more:
// the SAGA document is always the old file or the complete new one, the
// exchange directory always holds the old set of six tables or the complete
// new set, never some of each, and the temporary files a kill leaves behind
// are removed by the next run. A good share of the kills must land while a
// file is being saved, or the test proves nothing. A kill between the
// export's renames leaves a mixed set, with the record of the renames that
// remain: the next run finishes them before anything else.
#include "bench/SchoolGenerator.h"
#include "exchange/ConversionReport.h"
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "exchange/ReplacementRecord.h"
#include "export/ExportRun.h"
#include "formats/AtomicFile.h"
#include "formats/XmlDocument.h"
#include "import/ImportRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::readFile;
using test::TempDir;
using test::writeFile;

// One large school: a document of some megabytes once the time-tables are in,
// whose save takes long enough to be hit, and small enough for a hundred runs.
constexpr int kSchoolTimes = 1;
constexpr int kKills = 100;
// Kills that must land inside a save: a quarter. Every other kill waits for
// a save to begin and falls within the time saves take, so far more do on an
// idle machine; on a busy one the runs go on, up to kMostKills, until this
// many have.
constexpr int kKillsInsideSaves = kKills / 4;
constexpr int kMostKills = kKills * 4;

// The record's own save leaves a temporary file too, named after it.
bool isRecordFile(const std::string& name) {
    return name == kReplacementRecordName || isTemporaryOf(name, kReplacementRecordName);
}

std::vector<std::string> temporariesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".lantrevo-tmp") != std::string::npos) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// How long a complete run takes, and how long a temporary file of a save
// was to be seen in the watched directory, from the first sight to the last.
struct RunTiming {
    Clock::duration total{};
    Clock::duration saving{};
};

// Runs run() to its end in a child a few times, each after prepare(), watching
// dir meanwhile: the median of each.
RunTiming measureRuns(const fs::path& dir, const std::function<void()>& prepare,
                      const std::function<void()>& run) {
    std::vector<Clock::duration> totals, savings;
    for (int i = 0; i < 3; ++i) {
        prepare();
        const auto start = Clock::now();
        const pid_t pid = test::startChild(run);
        std::optional<Clock::time_point> firstSeen, lastSeen;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (!temporariesIn(dir).empty()) {
                lastSeen = Clock::now();
                if (!firstSeen) firstSeen = lastSeen;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        totals.push_back(Clock::now() - start);
        savings.push_back(firstSeen ? *lastSeen - *firstSeen : Clock::duration{});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a complete run failed";
    }
    std::sort(totals.begin(), totals.end());
    std::sort(savings.begin(), savings.end());
    return {totals[1], savings[1]};
}

// What one kill found.
struct Kill {
    bool aimedAtSave = false;  // it waited for a save to begin
    bool killed = false;       // the run was still going when it fell
};

// Starts run() in a child and kills it at a random moment. Every other kill
// falls anywhere in (a little more than) the typical run. The others wait
// until a new temporary file shows in the watched directory, that is until a
// save has begun, and fall within the time the saves took in the measured
// runs: so a good share of the kills land while a file is being written. On
// a busy machine the watcher sees a save late; each aimed kill that lands
// after the save (missedSave) narrows the time those kills wait.
class RandomKiller {
public:
    RandomKiller(fs::path watched, const RunTiming& timing, unsigned seed)
        : watched_(std::move(watched)), random_(seed) {
        using std::chrono::duration_cast;
        using us = std::chrono::microseconds;
        anywhere_ = Range(0, duration_cast<us>(timing.total).count() * 6 / 5);
        inSaveLongest_ = duration_cast<us>(timing.saving).count() * 6 / 5;
    }

    void missedSave() { inSaveLongest_ = inSaveLongest_ * 2 / 3; }

    Kill killDuring(const std::function<void()>& run) {
        const bool waitForSave = turn_++ % 2 == 1;
        const std::vector<std::string> before = temporariesIn(watched_);
        const pid_t pid = test::startChild(run);
        if (waitForSave) {
            // A temporary file that was not there before: the run removing
            // what an earlier kill left is no sign that its save has begun.
            const auto saveBegun = [&] {
                for (const std::string& name : temporariesIn(watched_))
                    if (std::find(before.begin(), before.end(), name) == before.end()) return true;
                return false;
            };
            while (true) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed on its own";
                    return {true, false};
                }
                if (saveBegun()) break;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        const long wait = waitForSave ? Range(0, inSaveLongest_)(random_) : anywhere_(random_);
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        ::kill(pid, SIGKILL);
        const test::ChildResult result = test::waitForChild(pid);
        EXPECT_TRUE(result.signal == SIGKILL || result.exitCode == 0)
            << "the run failed on its own: exit " << result.exitCode;
        return {waitForSave, result.signal == SIGKILL};
    }

private:
    using Range = std::uniform_int_distribution<long>;
    fs::path watched_;
    Range anywhere_;
    long inSaveLongest_ = 0;
    std::mt19937 random_;
    int turn_ = 0;
};

struct KilledRunFixture : ::testing::Test {
    TempDir tmp;
    fs::path exchange = tmp / "MTEMP";
    fs::path document = tmp / "saga.xml";

    KilledRunFixture() {
        fs::create_directory(exchange);
        writeFile(document, bench::generateSchool(kSchoolTimes));
    }

    void exportDocument() {
        Session session;
        session.exchangeOverride = exchange;
        test::ScriptedFrontend frontend;
        frontend.nextFile = document.string();
        if (!runExport(session, frontend).completed) throw Error("export did not complete");
    }
    void importDocument() {
        Session session;
        session.exchangeOverride = exchange;
        test::ScriptedFrontend frontend;
        frontend.nextFile = document.string();
        if (!runImport(session, frontend).completed) throw Error("import did not complete");
    }
};

TEST_F(KilledRunFixture, ImportKilledAnywhereLeavesTheOldOrTheCompleteNewDocument) {
    exportDocument();
    test::placeLessons(exchange);
    const std::string original = readFile(document);

    const RunTiming timing = measureRuns(
        tmp.path(), [&] { writeFile(document, original); }, [&] { importDocument(); });
    const std::string complete = readFile(document);
    ASSERT_FALSE(complete == original) << "the import did not change the document";
    {
        const auto doc = XmlDocument::load(document);
        ASSERT_EQ(doc->selectNodes("/document/time-tables").size(), 1u);
        ASSERT_FALSE(doc->selectNodes("/document/time-tables/time-table/inputs/input").empty());
    }
    ASSERT_TRUE(temporariesIn(tmp.path()).empty());

    RandomKiller killer(tmp.path(), timing, 20240611);
    int kills = 0, completed = 0, beforeSave = 0, insideSave = 0, afterRename = 0, staleRemoved = 0;
    std::optional<std::string> leftByLastKill;
    for (; kills < kKills || (insideSave < kKillsInsideSaves && kills < kMostKills); ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills + 1));
        writeFile(document, original);
        const Kill kill = killer.killDuring([&] { importDocument(); });

        const std::string bytes = readFile(document);
        const std::vector<std::string> temporaries = temporariesIn(tmp.path());
        // Every save clears what an earlier one left, so a kill leaves at
        // most the one temporary file it interrupted.
        ASSERT_LE(temporaries.size(), 1u);
        const bool newTemporary = !temporaries.empty() && temporaries[0] != leftByLastKill;
        if (bytes == original) {
            ++(newTemporary ? insideSave : beforeSave);
        } else {
            ASSERT_TRUE(bytes == complete) << "neither the old document nor the complete new one";
            EXPECT_TRUE(temporaries.empty());
            ++(kill.killed ? afterRename : completed);
            if (kill.aimedAtSave) killer.missedSave();
        }
        if (leftByLastKill && (bytes != original || newTemporary)) {
            EXPECT_FALSE(fs::exists(tmp / *leftByLastKill)) << "the next save kept " << *leftByLastKill;
            ++staleRemoved;
        }
        leftByLastKill = temporaries.empty() ? std::nullopt : std::optional(temporaries[0]);
    }

    // The next complete run removes what the last kill left.
    writeFile(document, original);
    importDocument();
    EXPECT_TRUE(readFile(document) == complete) << "the last run did not complete the document";
    EXPECT_TRUE(temporariesIn(tmp.path()).empty());

    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf(
        "import of %zu bytes, typical run %.0f ms of which saving %.0f ms, %d runs: %d "
        "kills before the save, %d inside it, %d after the rename, %d runs finished first; "
        "%d temporary files removed by the next run\n",
        complete.size(), ms(timing.total), ms(timing.saving), kills, beforeSave, insideSave, afterRename,
        completed, staleRemoved);
    RecordProperty("kills_inside_save", insideSave);
    EXPECT_GE(insideSave, kKillsInsideSaves) << "too few kills landed inside the save to prove anything";
}

std::string fileOf(const TableDef* def) { return std::string(def->name) + ".DBF"; }

// A table's bytes as compared: without the date of the last update in its
// header (bytes 1 to 3), which a run after midnight writes anew.
std::string withoutDate(std::string bytes) {
    for (std::size_t i = 1; i < 4 && i < bytes.size(); ++i) bytes[i] = 0;
    return bytes;
}

// The six tables of a directory, in the order the export puts them in place;
// an empty text for a table that is not there.
std::vector<std::string> exportedTablesIn(const fs::path& dir) {
    std::vector<std::string> tables;
    for (const TableDef* def : kExportedTables)
        tables.push_back(fs::exists(dir / fileOf(def)) ? withoutDate(readFile(dir / fileOf(def))) : "");
    return tables;
}

// The exchange directory with an old set of tables in place, and the new set
// an export of the document gives.
struct ExportKillFixture : KilledRunFixture {
    std::vector<std::string> newSet;  // as exportedTablesIn gives them
    std::vector<std::string> oldSet;
    std::map<std::string, std::string> oldFiles;
    std::string solution;

    void prepareOldAndNewSets() {
        // The old set: another school's tables, with the timetabler's answer.
        const std::string current = readFile(document);
        writeFile(document, bench::generateSchool(kSchoolTimes, 2));
        exportDocument();
        test::placeLessons(exchange);
        writeFile(document, current);
        for (const TableDef* def : kExportedTables) oldFiles[fileOf(def)] = readFile(exchange / fileOf(def));
        solution = readFile(exchange / "SOLUC.DBF");
        oldSet = exportedTablesIn(exchange);
        // The new set: this document's tables, made elsewhere over a copy
        // of the old set, whose codes an export keeps.
        const fs::path reference = tmp / "reference";
        fs::create_directory(reference);
        for (const auto& [name, bytes] : oldFiles) writeFile(reference / name, bytes);
        writeFile(reference / "SOLUC.DBF", solution);
        {
            Session session;
            session.exchangeOverride = reference;
            test::ScriptedFrontend frontend;
            frontend.nextFile = document.string();
            ASSERT_TRUE(runExport(session, frontend).completed);
        }
        newSet = exportedTablesIn(reference);
        for (std::size_t t = 0; t < oldSet.size(); ++t)
            ASSERT_NE(oldSet[t], newSet[t]) << "the sets must differ in every table";
    }
    void restoreOldSet() {
        for (const auto& [name, bytes] : oldFiles) writeFile(exchange / name, bytes);
    }
};

TEST_F(ExportKillFixture, ExportKilledAnywhereLeavesTheOldOrTheNewSetOfTables) {
    prepareOldAndNewSets();

    const RunTiming timing = measureRuns(
        exchange, [&] { restoreOldSet(); }, [&] { exportDocument(); });
    RandomKiller killer(exchange, timing, 20240612);
    int kills = 0, killed = 0, insideSave = 0, oldKept = 0, newComplete = 0, amidRenames = 0,
        staleRemoved = 0, finishedByNextRun = 0;
    std::set<std::string> leftByLastKill;
    for (; kills < kKills || (insideSave < kKillsInsideSaves && kills < kMostKills); ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills + 1));
        restoreOldSet();
        const Kill kill = killer.killDuring([&] { exportDocument(); });
        if (kill.killed) ++killed;

        const std::vector<std::string> names = temporariesIn(exchange);
        const std::set<std::string> temporaries(names.begin(), names.end());
        // This run's temporaries: one at most for each table, named after it.
        std::set<std::string> ofThisRun;
        std::set_difference(temporaries.begin(), temporaries.end(), leftByLastKill.begin(),
                            leftByLastKill.end(), std::inserter(ofThisRun, ofThisRun.end()));
        std::map<std::string, int> perTable;
        for (const std::string& name : ofThisRun) {
            if (isRecordFile(name)) continue;
            const auto def = std::find_if(
                std::begin(kExportedTables), std::end(kExportedTables),
                [&](const TableDef* d) { return name.rfind("." + fileOf(d) + ".lantrevo-tmp-", 0) == 0; });
            ASSERT_NE(def, std::end(kExportedTables)) << "unexpected temporary " << name;
            EXPECT_EQ(++perTable[fileOf(*def)], 1) << "two temporaries of " << fileOf(*def);
        }

        // The tables: the old set, or the new one. SIGKILL cannot be held
        // off, so a kill that falls between two renames of the final series
        // leaves the first tables new and the rest old, with their
        // temporaries and the record that lists them: the next run finishes
        // the set.
        const std::vector<std::string> tables = exportedTablesIn(exchange);
        std::size_t replaced = 0;
        while (replaced < tables.size() && tables[replaced] == newSet[replaced]) ++replaced;
        for (std::size_t t = replaced; t < tables.size(); ++t) {
            SCOPED_TRACE(fileOf(kExportedTables[t]));
            ASSERT_TRUE(tables[t] == oldSet[t]) << "neither the old table nor the new one, or a mix";
            if (replaced > 0) {
                EXPECT_EQ(perTable[fileOf(kExportedTables[t])], 1) << "no temporary";
            }
        }
        const bool recorded = fs::exists(exchange / kReplacementRecordName);
        if (replaced == 0)
            ++oldKept;
        else if (replaced == tables.size())
            ++newComplete;
        else
            ++amidRenames;
        if (replaced > 0 && replaced < tables.size()) {
            EXPECT_TRUE(recorded) << "a mixed set without the record of the renames left";
        }
        if (replaced == tables.size()) {
            EXPECT_TRUE(ofThisRun.empty()) << "a complete set left temporaries";
        }
        if (!ofThisRun.empty())
            ++insideSave;
        else if (kill.aimedAtSave && replaced == tables.size())
            killer.missedSave();
        EXPECT_TRUE(readFile(exchange / "SOLUC.DBF") == solution) << "SOLUC changed";
        for (const auto& entry : fs::directory_iterator(exchange)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(oldFiles.contains(name) || name == "SOLUC.DBF" || temporaries.contains(name) ||
                        isRecordFile(name))
                << "unexpected file " << name;
        }
        // What the next run does first, on its own: a whole new set.
        if (recorded) {
            const FinishedReplacement finished = finishInterruptedReplacement(exchange);
            EXPECT_TRUE(finished.found);
            EXPECT_TRUE(exportedTablesIn(exchange) == newSet) << "the record did not give the whole new set";
            ++finishedByNextRun;
        }

        // A run that got as far as its own saves removed what the last kill left.
        if (!leftByLastKill.empty() && (!ofThisRun.empty() || replaced > 0)) {
            for (const std::string& name : leftByLastKill)
                EXPECT_FALSE(fs::exists(exchange / name)) << "the next run kept " << name;
            ++staleRemoved;
        }
        const std::vector<std::string> left = temporariesIn(exchange);
        leftByLastKill = std::set<std::string>(left.begin(), left.end());
    }

    // The next complete run removes what the last kill left.
    restoreOldSet();
    exportDocument();
    EXPECT_TRUE(temporariesIn(exchange).empty());
    EXPECT_TRUE(exportedTablesIn(exchange) == newSet) << "not the complete new set";

    std::printf(
        "export, typical run %.0f ms of which saving %.0f ms: %d of %d runs killed; %d "
        "kills inside the saves; left the old set %d times, the new set %d times, a "
        "series of renames cut short %d times, finished from the record %d times; %d times "
        "the next run removed what a kill left\n",
        std::chrono::duration<double, std::milli>(timing.total).count(),
        std::chrono::duration<double, std::milli>(timing.saving).count(), killed, kills, insideSave, oldKept,
        newComplete, amidRenames, finishedByNextRun, staleRemoved);
    RecordProperty("kills_inside_table_save", insideSave);
    EXPECT_GE(insideSave, kKillsInsideSaves) << "too few kills landed inside a save to prove anything";
}

// The rename before which the export kills itself (the set's size: after
// the last one, before the record goes).
std::size_t killBeforeRename = 0;
void killAtChosenRename(std::size_t index) {
    if (index == killBeforeRename) ::raise(SIGKILL);
}

TEST_F(ExportKillFixture, KillBetweenTheRenamesIsFinishedByTheNextRun) {
    prepareOldAndNewSets();
    const std::string current = readFile(document);
    const fs::path record = exchange / kReplacementRecordName;

    const std::size_t tableCount = std::size(kExportedTables);
    for (std::size_t kill = 0; kill <= tableCount; ++kill) {
        for (const bool nextRunImports : {true, false}) {
            SCOPED_TRACE("killed before rename " + std::to_string(kill) +
                         (nextRunImports ? ", then an import" : ", then an export"));
            restoreOldSet();
            killBeforeRename = kill;
            const test::ChildResult killed = test::waitForChild(test::startChild([&] {
                setRenameFaultHook(killAtChosenRename);
                exportDocument();
            }));
            ASSERT_EQ(killed.signal, SIGKILL);
            ASSERT_TRUE(fs::exists(record));
            const std::vector<std::string> mixed = exportedTablesIn(exchange);
            for (std::size_t t = 0; t < tableCount; ++t)
                ASSERT_TRUE(mixed[t] == (t < kill ? newSet[t] : oldSet[t])) << fileOf(kExportedTables[t]);

            if (nextRunImports) {
                // It finishes the set before it reads it; the set's empty
                // DIASHORAST then stops it, as the timetabler has not run.
                // Its error says that the set was finished all the same.
                const test::ChildResult next = test::runInChild([&] { importDocument(); });
                EXPECT_NE(next.report.find("\nAntes, esta conversión completó la sustitución de las tablas"),
                          std::string::npos)
                    << next.report;
                EXPECT_TRUE(readFile(document) == current)
                    << "the import wrote a set it should not have read";
            } else {
                Session session;
                session.exchangeOverride = exchange;
                test::ScriptedFrontend frontend;
                frontend.nextFile = document.string();
                const ExportReport report = runExport(session, frontend);
                EXPECT_TRUE(report.finishedReplacement.found);
                std::vector<std::string> expected;
                for (std::size_t t = kill; t < tableCount; ++t)
                    expected.push_back(fileOf(kExportedTables[t]));
                EXPECT_EQ(report.finishedReplacement.placed, expected);
                // The person is told, in the run's report, for information
                // (where the codes the export kept are too).
                const std::string said = report.conversion.text();
                const std::size_t forInformation = said.find("\nPara su información (");
                ASSERT_NE(forInformation, std::string::npos) << said;
                const std::size_t line =
                    said.find("\n  Una exportación anterior se interrumpió mientras sustituía las tablas",
                              forInformation);
                ASSERT_NE(line, std::string::npos) << said;
                const std::string finishedLine = said.substr(line + 1, said.find('\n', line + 1) - line - 1);
                if (!expected.empty()) {
                    EXPECT_NE(finishedLine.find(expected.back()), std::string::npos) << finishedLine;
                }
            }
            EXPECT_TRUE(exportedTablesIn(exchange) == newSet) << "not the whole new set";
            EXPECT_FALSE(fs::exists(record));
            EXPECT_TRUE(temporariesIn(exchange).empty());
            EXPECT_TRUE(readFile(exchange / "SOLUC.DBF") == solution) << "SOLUC changed";
        }
    }
}

// Merivane works on the tables it finds: after an export killed between its
// renames, it saves DIASHORAST in place, a full week. The next run keeps
// that table as Merivane saved it, drops its temporary, and puts the
// export's other tables in place.
TEST_F(ExportKillFixture, ATableMerivaneSavedAfterTheKillKeepsItsContent) {
    prepareOldAndNewSets();
    const std::string current = readFile(document);
    const fs::path record = exchange / kReplacementRecordName;
    const std::size_t tableCount = std::size(kExportedTables);
    const std::size_t dayHours = tableCount - 1;
    ASSERT_EQ(kExportedTables[dayHours], &kDayHours);

    const fs::path scratch = tmp / "saved-by-merivane";
    fs::create_directory(scratch);
    test::TableRows week;
    for (int day = 1; day <= 5; ++day)
        for (int hour = 1; hour <= 8; ++hour) {
            const std::string slot = std::to_string(day) + "-" + std::to_string(hour);
            week.push_back({slot, slot, std::to_string(day), "Día " + std::to_string(day),
                            std::to_string(hour), std::to_string(7 + hour) + ":00",
                            std::to_string(8 + hour) + ":00", "60"});
        }
    test::writeTable(scratch, kDayHours, week);
    const std::string saved = readFile(scratch / fileOf(&kDayHours));
    std::vector<std::string> expectedSet = newSet;
    expectedSet[dayHours] = withoutDate(saved);

    enum class NextRun { Import, Export, FinishAlone };
    for (const std::size_t kill : {std::size_t(0), std::size_t(3), dayHours}) {
        for (const NextRun nextRun : {NextRun::Import, NextRun::Export, NextRun::FinishAlone}) {
            SCOPED_TRACE("killed before rename " + std::to_string(kill) + ", then " +
                         (nextRun == NextRun::Import   ? "an import"
                          : nextRun == NextRun::Export ? "an export"
                                                       : "the finish alone"));
            writeFile(document, current);
            restoreOldSet();
            killBeforeRename = kill;
            const test::ChildResult killed = test::waitForChild(test::startChild([&] {
                setRenameFaultHook(killAtChosenRename);
                exportDocument();
            }));
            ASSERT_EQ(killed.signal, SIGKILL);
            ASSERT_TRUE(fs::exists(record));
            writeFile(exchange / fileOf(&kDayHours), saved);
            std::vector<std::string> placed;
            for (std::size_t t = kill; t < dayHours; ++t) placed.push_back(fileOf(kExportedTables[t]));

            FinishedReplacement finished;
            switch (nextRun) {
            case NextRun::Import: {
                // Whatever it makes of the set, it finished the set first.
                const test::ChildResult next = test::runInChild([&] { importDocument(); });
                EXPECT_EQ(next.exitCode, 0) << next.report;
                break;
            }
            case NextRun::Export: {
                Session session;
                session.exchangeOverride = exchange;
                test::ScriptedFrontend frontend;
                frontend.nextFile = document.string();
                const ExportReport report = runExport(session, frontend);
                EXPECT_TRUE(report.completed);
                finished = report.finishedReplacement;
                break;
            }
            case NextRun::FinishAlone:
                finished = finishInterruptedReplacement(exchange);
                break;
            }
            if (nextRun != NextRun::Import) {
                EXPECT_TRUE(finished.found);
                EXPECT_EQ(finished.placed, placed);
                EXPECT_EQ(finished.kept, std::vector<std::string>{fileOf(&kDayHours)});
            }
            // The export goes on to write its whole set anew.
            if (nextRun != NextRun::Export) {
                EXPECT_TRUE(exportedTablesIn(exchange) == expectedSet)
                    << "not the new set with the DIASHORAST Merivane saved";
                EXPECT_TRUE(readFile(exchange / fileOf(&kDayHours)) == saved);
            }
            EXPECT_FALSE(fs::exists(record));
            EXPECT_TRUE(temporariesIn(exchange).empty());
            EXPECT_TRUE(readFile(exchange / "SOLUC.DBF") == solution) << "SOLUC changed";
        }
    }

    // What the report of such a run says.
    ConversionReport report;
    report.finishedReplacement({"GRUPOST.DBF", "ASIGT.DBF"}, {"DIASHORAST.DBF"});
    EXPECT_NE(report.text().find("  Una exportación anterior se interrumpió mientras sustituía las tablas de "
                                 "Merivane; antes de leerlas o escribirlas, esta conversión ha completado la "
                                 "sustitución, de modo que todas son las de esa exportación salvo "
                                 "DIASHORAST.DBF, que se ha conservado tal como estaba, porque Merivane la "
                                 "guardó después de la exportación interrumpida (GRUPOST.DBF, ASIGT.DBF)\n"),
              std::string::npos)
        << report.text();
    ConversionReport two;
    two.finishedReplacement({}, {"AULAT.DBF", "ASIGT.DBF", "DIASHORAST.DBF"});
    EXPECT_NE(two.text().find("salvo AULAT.DBF, ASIGT.DBF y DIASHORAST.DBF, que se han conservado tal como "
                              "estaban, porque Merivane las guardó después de la exportación interrumpida\n"),
              std::string::npos)
        << two.text();
}

// A run that finishes the set and then stops, before it has read a table
// (a table it needs is missing) or after (the exchange tables hold no
// timetable), says under its error that the set is whole now.
TEST_F(ExportKillFixture, ARunThatFailsAfterFinishingTheSetSaysItFinishedIt) {
    prepareOldAndNewSets();
    for (const bool solutionMissing : {true, false}) {
        SCOPED_TRACE(solutionMissing ? "SOLUC.DBF missing" : "DIASHORAST.DBF without days");
        restoreOldSet();
        killBeforeRename = 2;
        const test::ChildResult killed = test::waitForChild(test::startChild([&] {
            setRenameFaultHook(killAtChosenRename);
            exportDocument();
        }));
        ASSERT_EQ(killed.signal, SIGKILL);
        if (solutionMissing) fs::remove(exchange / "SOLUC.DBF");

        const test::ChildResult next = test::runInChild([&] { importDocument(); });
        const std::string firstLine = next.report.substr(0, next.report.find('\n'));
        EXPECT_NE(firstLine.find(solutionMissing ? "SOLUC" : "DIASHORAST"), std::string::npos) << next.report;
        EXPECT_NE(next.report.find("\nAntes, esta conversión completó la sustitución de las tablas"),
                  std::string::npos)
            << next.report;
        EXPECT_TRUE(exportedTablesIn(exchange) == newSet) << "not the whole new set";
        writeFile(exchange / "SOLUC.DBF", solution);
    }
}

}  // namespace
}  // namespace lantrevo
