// The record of a replacement of tables: a run finishes the renames that
// one cut short listed, once, and never trusts a record to rename anything
// but a table's own temporary; a replacement still going on is in use; a
// failed rename after the first leaves the record for the next run.
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "exchange/ReplacementRecord.h"
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::string temporaryOf(const std::string& table) { return "." + table + ".lantrevo-tmp-Ab12Cd"; }

std::string recordOf(const std::vector<std::pair<std::string, std::string>>& renames) {
    std::string text = "lantrevo: sustitucion de tablas 1\n";
    for (const auto& [temporary, table] : renames) text += temporary + "\t" + table + "\n";
    return text + "fin\n";
}

TEST(ReplacementRecordTest, FinishesTheRenamesThatRemainOnce) {
    TempDir dir;
    // Cut short after ASIGNOMT: its temporary is gone, and an old spelling
    // of it and its index are still there; PROFT and AULAT wait.
    writeFile(dir / "ASIGNOMT.DBF", "new subjects");
    writeFile(dir / "asignomt.dbf", "old subjects");
    writeFile(dir / "ASIGNOMT.MDX", "old index");
    writeFile(dir / "PROFT.DBF", "old teachers");
    writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
    writeFile(dir / "AULAT.DBF", "old rooms");
    writeFile(dir / temporaryOf("AULAT.DBF"), "new rooms");
    writeFile(dir / "SOLUC.DBF", "solution");
    writeFile(dir.path() / kReplacementRecordName, recordOf({{temporaryOf("ASIGNOMT.DBF"), "ASIGNOMT.DBF"},
                                                             {temporaryOf("PROFT.DBF"), "PROFT.DBF"},
                                                             {temporaryOf("AULAT.DBF"), "AULAT.DBF"}}));
    ASSERT_TRUE(replacementPending(dir.path()));

    const FinishedReplacement finished = finishInterruptedReplacement(dir.path());
    EXPECT_TRUE(finished.found);
    EXPECT_EQ(finished.placed, (std::vector<std::string>{"PROFT.DBF", "AULAT.DBF"}));
    EXPECT_EQ(filesIn(dir.path()),
              (std::set<std::string>{"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "SOLUC.DBF"}));
    EXPECT_EQ(readFile(dir / "ASIGNOMT.DBF"), "new subjects");
    EXPECT_EQ(readFile(dir / "PROFT.DBF"), "new teachers");
    EXPECT_EQ(readFile(dir / "AULAT.DBF"), "new rooms");
    EXPECT_FALSE(replacementPending(dir.path()));

    const FinishedReplacement again = finishInterruptedReplacement(dir.path());
    EXPECT_FALSE(again.found);
    EXPECT_TRUE(again.placed.empty());
    EXPECT_EQ(readFile(dir / "PROFT.DBF"), "new teachers");
}

TEST(ReplacementRecordTest, ARecordThatIsNotWholeOrNamesOtherFilesRenamesNothing) {
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"cut short", "lantrevo: sustitucion de tablas 1\n" + temporaryOf("PROFT.DBF") + "\tPROFT.DBF\n"},
        {"empty", ""},
        {"another file as the temporary", recordOf({{"SOLUC.DBF", "PROFT.DBF"}})},
        {"another table's temporary", recordOf({{temporaryOf("SOLUC.DBF"), "PROFT.DBF"}})},
        {"a path outside", recordOf({{temporaryOf("../x"), "../x"}})},
        {"no tab", "lantrevo: sustitucion de tablas 1\nPROFT.DBF\nfin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "PROFT.DBF", "old teachers");
        writeFile(dir / "SOLUC.DBF", "solution");
        writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
        writeFile(dir.path() / kReplacementRecordName, c.record);
        try {
            finishInterruptedReplacement(dir.path());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("no es un registro válido de sustitución de tablas"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(readFile(dir / "PROFT.DBF"), "old teachers");
        EXPECT_EQ(readFile(dir / "SOLUC.DBF"), "solution");
        EXPECT_TRUE(replacementPending(dir.path()));
    }
}

TEST(ReplacementRecordTest, AReplacementGoingOnIsInUse) {
    TempDir dir;
    writeFile(dir / "PROFT.DBF", "old teachers");
    writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
    ReplacementRecord live(dir.path(), {{temporaryOf("PROFT.DBF"), "PROFT.DBF"}});
    try {
        finishInterruptedReplacement(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("en uso por otra conversión"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(dir / "PROFT.DBF"), "old teachers");
    live.done();
    EXPECT_FALSE(replacementPending(dir.path()));
}

// The export holds the old tables from before it reads the directory: a
// reader meanwhile finds each of them in use.
TEST(ReplacementRecordTest, HeldOldTablesAreInUseUntilTheSetIsGivenUp) {
    TempDir dir;
    for (const TableDef* def : kExportedTables) test::writeTable(dir.path(), *def, {});
    {
        NewTableSet tables(dir.path());
        EXPECT_FALSE(tables.holdOldTables(kExportedTables).found);
        for (const TableDef* def : kExportedTables) {
            SCOPED_TRACE(def->name);
            EXPECT_FALSE(openLocked(dir / (std::string(def->name) + ".DBF"), LockMode::Shared));
        }
    }
    EXPECT_TRUE(openLocked(dir / "PROFT.DBF", LockMode::Shared));
}

// A rename that fails after the first leaves the record and the tables
// still to be put in place for the next run.
fs::path blockedTable;
void blockThirdRename(std::size_t index) {
    if (index != 2) return;
    fs::remove(blockedTable);
    fs::create_directories(blockedTable / "in-the-way");
}

TEST(ReplacementRecordTest, AFailedRenameAfterTheFirstIsLeftForTheNextRun) {
    TempDir dir;
    const TableDef* defs[] = {&kSubjects, &kTeachers, &kRooms, &kGroups};
    for (const TableDef* def : defs) test::writeTable(dir.path(), *def, {});
    blockedTable = dir / "AULAT.DBF";
    setRenameFaultHook(blockThirdRename);
    try {
        NewTableSet tables(dir.path());
        tables.holdOldTables(defs);
        for (const TableDef* def : defs) {
            tables.create(*def);
            tables.save(*def);
        }
        tables.replaceOldTables();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("ya se habían sustituido ASIGNOMT, PROFT"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("la próxima conversión completará"), std::string::npos)
            << e.what();
    }
    setRenameFaultHook(nullptr);
    ASSERT_TRUE(replacementPending(dir.path()));
    fs::remove_all(blockedTable);
    const FinishedReplacement finished = finishInterruptedReplacement(dir.path());
    EXPECT_EQ(finished.placed, (std::vector<std::string>{"AULAT.DBF", "GRUPOST.DBF"}));
    EXPECT_TRUE(fs::is_regular_file(dir / "AULAT.DBF"));
    for (const std::string& name : filesIn(dir.path()))
        EXPECT_EQ(name.find(".lantrevo-tmp-"), std::string::npos) << name;
}

}  // namespace
}  // namespace lantrevo
