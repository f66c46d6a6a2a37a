// Runs killed with SIGKILL at random moments, a hundred times each: the SAGA
// document is always the old file or the complete new one, every table on
// disk opens and holds all its rows or none, and the temporary file a kill
// leaves behind is removed by the next run.
#include "ChildProcess.h"
#include "ExchangeTables.h"
#include "ExportRun.h"
#include "ImportRun.h"
#include "SchoolGenerator.h"
#include "ScriptedFrontend.h"
#include "SimulatedTimetabler.h"
#include "Table.h"
#include "TempDir.h"
#include "XmlDocument.h"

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

// Starts run() in a child, kills it at a random moment and tells whether the
// kill found it still running. Every other kill falls anywhere in (a little
// more than) the typical run. The others wait until a new temporary file
// shows in the watched directory, that is until a save has begun, and fall
// within the time the saves took in the measured runs: so a good share of the
// kills land while a file is being written.
class RandomKiller {
public:
    RandomKiller(fs::path watched, const RunTiming& timing, unsigned seed)
        : watched_(std::move(watched)), random_(seed) {
        using std::chrono::duration_cast;
        using us = std::chrono::microseconds;
        anywhere_ = Range(0, duration_cast<us>(timing.total).count() * 6 / 5);
        inSave_ = Range(0, duration_cast<us>(timing.saving).count() * 6 / 5);
    }

    bool killDuring(const std::function<void()>& run) {
        const bool waitForSave = turn_++ % 2 == 1;
        const std::vector<std::string> before = temporariesIn(watched_);
        const pid_t pid = test::startChild(run);
        if (waitForSave) {
            while (true) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed on its own";
                    return false;
                }
                if (temporariesIn(watched_) != before) break;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds((waitForSave ? inSave_ : anywhere_)(random_)));
        ::kill(pid, SIGKILL);
        const test::ChildResult result = test::waitForChild(pid);
        EXPECT_TRUE(result.signal == SIGKILL || result.exitCode == 0)
            << "the run failed on its own: exit " << result.exitCode;
        return result.signal == SIGKILL;
    }

private:
    using Range = std::uniform_int_distribution<long>;
    fs::path watched_;
    Range anywhere_, inSave_;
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

    const RunTiming timing =
        measureRuns(tmp.path(), [&] { writeFile(document, original); }, [&] { importDocument(); });
    const std::string complete = readFile(document);
    ASSERT_FALSE(complete == original) << "the import did not change the document";
    {
        const auto doc = XmlDocument::load(document);
        ASSERT_EQ(doc->selectNodes("/document/time-tables").size(), 1u);
        ASSERT_FALSE(doc->selectNodes("/document/time-tables/time-table/inputs/input").empty());
    }
    ASSERT_TRUE(temporariesIn(tmp.path()).empty());

    RandomKiller killer(tmp.path(), timing, 20240611);
    int completed = 0, beforeSave = 0, insideSave = 0, afterRename = 0, staleRemoved = 0;
    std::optional<std::string> leftByLastKill;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        writeFile(document, original);
        const bool killed = killer.killDuring([&] { importDocument(); });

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
            ++(killed ? afterRename : completed);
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
    std::printf("import of %zu bytes, typical run %.0f ms of which saving %.0f ms: %d kills before "
                "the save, %d inside it, %d after the rename, %d runs finished first; %d temporary "
                "files removed by the next run\n",
                complete.size(), ms(timing.total), ms(timing.saving), beforeSave, insideSave,
                afterRename, completed, staleRemoved);
    RecordProperty("kills_inside_save", insideSave);
}

const TableDef* const kExportedTables[] = {&kSubjects, &kTeachers, &kRooms,
                                            &kGroups,   &kAssignments, &kDayHours};

// What every table on disk must be after a kill: a valid table with all its
// columns, whose every value reads, with all the rows of a complete export or
// none (its builder had created it but not yet filled it). Temporary files
// are left to the caller.
void expectOnlyWholeTables(const fs::path& exchange, const std::map<std::string, std::size_t>& rows) {
    for (const auto& entry : fs::directory_iterator(exchange)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        if (name.find(".lantrevo-tmp") != std::string::npos) continue;
        const auto def = std::find_if(std::begin(kExportedTables), std::end(kExportedTables),
                                      [&](const TableDef* d) {
                                          return std::string(d->name) + ".DBF" == name;
                                      });
        ASSERT_NE(def, std::end(kExportedTables)) << "unexpected file";
        try {
            Table table(exchange, name, Table::Access::Shared);
            table.open();
            std::size_t count = 0;
            for (table.first(); !table.eof(); table.next()) {
                ++count;
                for (const ColumnDef& column : (*def)->columns) table.asString(column.name);
            }
            EXPECT_TRUE(count == 0 || count == rows.at(name)) << count << " rows of " << rows.at(name);
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(KilledRunFixture, ExportKilledAnywhereLeavesOnlyTablesWithAllTheirRowsOrNone) {
    std::map<std::string, std::size_t> rows;
    {
        Session session;
        session.exchangeOverride = exchange;
        test::ScriptedFrontend frontend;
        frontend.nextFile = document.string();
        for (const TableCount& t : runExport(session, frontend).tables) rows[t.table + ".DBF"] = t.rows;
    }
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_GT(rows.at("ASIGT.DBF"), 1000u);

    const RunTiming timing = measureRuns(exchange, [] {}, [&] { exportDocument(); });
    RandomKiller killer(exchange, timing, 20240612);
    int killed = 0, insideSave = 0;
    std::vector<std::string> leftByLastKill;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        if (killer.killDuring([&] { exportDocument(); })) ++killed;
        expectOnlyWholeTables(exchange, rows);
        // Each export first clears what an earlier one left, so a kill leaves
        // at most the one temporary file it interrupted.
        const std::vector<std::string> temporaries = temporariesIn(exchange);
        ASSERT_LE(temporaries.size(), 1u) << temporaries.front() << ", " << temporaries.back();
        if (!temporaries.empty() && temporaries != leftByLastKill) ++insideSave;
        leftByLastKill = temporaries;
    }

    // The next complete run removes what the last kill left.
    exportDocument();
    EXPECT_TRUE(temporariesIn(exchange).empty());
    expectOnlyWholeTables(exchange, rows);
    for (const auto& [name, count] : rows) {
        Table table(exchange, name, Table::Access::Shared);
        table.open();
        EXPECT_EQ(table.rowCount(), count) << name;
    }

    std::printf("export, typical run %.0f ms: %d of %d runs killed, %d kills inside a table's save "
                "(temporary file left)\n",
                std::chrono::duration<double, std::milli>(timing.total).count(), killed, kKills,
                insideSave);
    RecordProperty("kills_inside_table_save", insideSave);
}

}  // namespace
}  // namespace lantrevo
