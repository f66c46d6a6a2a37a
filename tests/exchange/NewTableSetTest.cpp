// A set of tables written anew: nothing of the old tables changes until the
// whole set is put in place, a set given up or cut short by a crash leaves
// the old tables and only temporary files that the next save removes, and a
// table in use stops the replacement before the first rename.
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/Table.h"
#include "formats/AtomicFile.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> temporariesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const std::string& name : filesIn(dir))
        if (name.find(".lantrevo-tmp-") != std::string::npos) names.insert(name);
    return names;
}

// The first column of every row.
std::vector<std::string> firstColumn(const Table& table) {
    std::vector<std::string> values;
    const auto first = table.columnAt(0);
    for (const auto& row : table.rows()) values.push_back(row.text(first));
    return values;
}

std::vector<std::string> firstColumnOf(const fs::path& dir, const std::string& name) {
    Table table(dir, name, Table::Access::Shared);
    table.open();
    return firstColumn(table);
}

struct NewTableSetFixture : ::testing::Test {
    TempDir dir;

    NewTableSetFixture() { writeOldTables(dir.path()); }

    // Old subjects and teachers, the teachers under another letter case, each
    // with an index file.
    static void writeOldTables(const fs::path& dir) {
        test::writeTable(dir, kSubjects, {{"OLD1", "Old", "Vieja", "S0", "4"}});
        test::writeTable(dir, kTeachers, {{"OT", "Old Teacher", "", "", "P0"}});
        fs::rename(dir / "PROFT.DBF", dir / "proft.dbf");
        test::writeFile(dir / "ASIGNOMT.MDX", "index");
        test::writeFile(dir / "Proft.mdx", "index");
    }

    // New subjects and teachers, one row each, saved but not in place.
    static void build(NewTableSet& tables) {
        Table& subjects = tables.create(kSubjects);
        subjects.appendRow().setText(subjects.column(col::COD), "NEW1");
        tables.save(kSubjects);
        Table& teachers = tables.create(kTeachers);
        teachers.appendRow().setText(teachers.column(col::ABREV), "NT");
        tables.save(kTeachers);
    }
};

TEST_F(NewTableSetFixture, OldTablesStayUntilTheWholeSetReplacesThem) {
    const test::FileSnapshot old = test::snapshotFiles(dir.path());
    NewTableSet tables(dir.path());
    build(tables);

    // Built and on disk, but only as locked temporaries beside the old files,
    // which no clean-up of abandoned saves takes away.
    removeAbandonedTemporaries(dir.path());
    const std::set<std::string> temporaries = temporariesIn(dir.path());
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_EQ(temporaries.begin()->rfind(".ASIGNOMT.DBF.lantrevo-tmp-", 0), 0u) << *temporaries.begin();
    EXPECT_EQ(temporaries.rbegin()->rfind(".PROFT.DBF.lantrevo-tmp-", 0), 0u) << *temporaries.rbegin();
    for (const auto& [name, bytes] : old) EXPECT_TRUE(test::readFile(dir / name) == bytes) << name;
    // Lookups see the new rows already.
    EXPECT_EQ(firstColumn(tables.table(kSubjects)), std::vector<std::string>{"NEW1"});
    EXPECT_EQ(firstColumnOf(dir.path(), "ASIGNOMT"), std::vector<std::string>{"OLD1"});

    tables.replaceOldTables();
    // The exact names the timetabler expects; the other spelling and the old
    // index files are gone.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"ASIGNOMT.DBF", "PROFT.DBF"}));
    EXPECT_EQ(firstColumnOf(dir.path(), "ASIGNOMT"), std::vector<std::string>{"NEW1"});
    EXPECT_EQ(firstColumnOf(dir.path(), "PROFT"), std::vector<std::string>{"NT"});
}

TEST_F(NewTableSetFixture, ASetThatIsNotPutInPlaceChangesNothing) {
    const test::FileSnapshot old = test::snapshotFiles(dir.path());
    struct Case {
        const char* what;
        void (*run)(NewTableSet&);
        std::string error;
    } cases[] = {
        {"given up after building", [](NewTableSet& t) { build(t); }, ""},
        {"a table not saved",
         [](NewTableSet& t) {
             build(t);
             t.create(kRooms).appendRow();
             t.replaceOldTables();
         },
         "La tabla AULAT no está completa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        try {
            NewTableSet tables(dir.path());
            c.run(tables);
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(test::snapshotFiles(dir.path()) == old) << "the directory changed";
    }
}

// Windows refuses to replace a read-only file; a rename over it would not.
TEST_F(NewTableSetFixture, AReadOnlyOldTableStopsTheSetAtThatTable) {
    fs::permissions(dir / "proft.dbf",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const test::FileSnapshot old = test::snapshotFiles(dir.path());
    std::string error;
    try {
        NewTableSet tables(dir.path());
        build(tables);
    } catch (const Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "La tabla PROFT es de solo lectura");
    EXPECT_TRUE(test::snapshotFiles(dir.path()) == old) << "the directory changed";
}

TEST_F(NewTableSetFixture, ATableInUseStopsTheReplacementBeforeAnyRename) {
    const test::FileSnapshot old = test::snapshotFiles(dir.path());
    {
        // Held as another program holds it: the teachers, the second table.
        Table holder(dir.path(), "PROFT", Table::Access::Shared);
        holder.open();
        NewTableSet tables(dir.path());
        build(tables);
        try {
            tables.replaceOldTables();
            FAIL() << "a table in use must stop the replacement";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "La tabla PROFT está en uso por otro programa");
        }
        EXPECT_EQ(firstColumnOf(dir.path(), "ASIGNOMT"), std::vector<std::string>{"OLD1"});
    }
    EXPECT_TRUE(test::snapshotFiles(dir.path()) == old) << "the directory changed";
}

TEST_F(NewTableSetFixture, ACrashLeavesTheOldTablesAndTemporariesTheNextSaveRemoves) {
    const test::FileSnapshot old = test::snapshotFiles(dir.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies with the set built, without running a destructor.
        try {
            auto* tables = new NewTableSet(dir.path());
            build(*tables);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(temporariesIn(dir.path()).size(), 2u);
    removeAbandonedTemporaries(dir.path());
    EXPECT_TRUE(test::snapshotFiles(dir.path()) == old) << "not the old tables alone";
}

void dieBeforeTheFirstRename(std::size_t index) {
    if (index == 0) ::_exit(0);
}

// The record of the renames says what each old table was as the set found
// it, under whatever letter case, or that there was none: after a crash
// between the renames, the next run puts in place the tables nobody touched,
// and keeps one that Merivane saved since, with its index.
TEST(NewTableSetTest, ACrashBetweenTheRenamesLeavesWhatTheOldTablesWereForTheNextRun) {
    const struct {
        const char* what;
        std::string savedFile;  // what Merivane saves after the crash; none when empty
        std::vector<std::string> kept;
        std::set<std::string> files;  // after the next run
    } cases[] = {
        {"nobody touched them", "", {}, {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF"}},
        {"Merivane saved the teachers in place, under their letter case",
         "proft.dbf",
         {"PROFT.DBF"},
         {"ASIGNOMT.DBF", "proft.dbf", "Proft.mdx", "AULAT.DBF"}},
        {"Merivane made the rooms, which were not there",
         "AULAT.DBF",
         {"AULAT.DBF"},
         {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF"}},
    };
    const TableDef* defs[] = {&kSubjects, &kTeachers, &kRooms};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        NewTableSetFixture::writeOldTables(dir.path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                setRenameFaultHook(dieBeforeTheFirstRename);
                NewTableSet tables(dir.path());
                tables.holdOldTables(defs);
                NewTableSetFixture::build(tables);
                tables.create(kRooms).appendRow();
                tables.save(kRooms);
                tables.replaceOldTables();
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the set did not reach its renames";
        ASSERT_TRUE(replacementPending(dir.path()));
        if (!c.savedFile.empty()) test::writeFile(dir / c.savedFile, "saved by Merivane");

        const FinishedReplacement finished = finishInterruptedReplacement(dir.path());
        std::vector<std::string> placed;
        for (const TableDef* def : defs) {
            const std::string file = std::string(def->name) + ".DBF";
            if (std::find(c.kept.begin(), c.kept.end(), file) == c.kept.end()) placed.push_back(file);
        }
        EXPECT_EQ(finished.placed, placed);
        EXPECT_EQ(finished.kept, c.kept);
        EXPECT_EQ(filesIn(dir.path()), c.files);
        if (!c.savedFile.empty()) {
            EXPECT_EQ(test::readFile(dir / c.savedFile), "saved by Merivane");
        }
        EXPECT_EQ(firstColumnOf(dir.path(), "ASIGNOMT"), std::vector<std::string>{"NEW1"});
    }
}

}  // namespace
}  // namespace lantrevo
