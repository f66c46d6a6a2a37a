// The record of a replacement of tables: a run finishes the renames that
// one cut short listed, once, and never trusts a record to rename anything
// but an exchange table's own temporary; a table saved after the record
// keeps its content; a file to replace or remove that is read-only or held
// by another program stops the run before anything changes; a replacement
// still going on is in use; a failed rename after the first leaves the
// record for the next run.
#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "exchange/ReplacementRecord.h"
#include "formats/AtomicFile.h"
#include "formats/FileIdentity.h"
#include "formats/FileLock.h"
#include "formats/UniqueFd.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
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

// A record as an earlier version wrote them, which does not say what the
// tables were.
std::string recordOf(const std::vector<std::pair<std::string, std::string>>& renames) {
    std::string text = "lantrevo: sustitucion de tablas 1\n";
    for (const auto& [temporary, table] : renames) text += temporary + "\t" + table + "\n";
    return text + "fin\n";
}

// What a crash between the renames leaves: each table's new content in its
// temporary, and the record of the renames, written as the export writes
// it, with what stands under each table's name now.
void leaveRecord(const fs::path& dir, const std::vector<std::string>& tables) {
    std::vector<PendingRename> renames;
    for (const std::string& table : tables) {
        writeFile(dir / temporaryOf(table), "new " + table);
        const std::optional<fs::path> old = findIgnoringCase(dir, table);
        renames.push_back({temporaryOf(table), table, old ? identityAt(*old) : std::nullopt});
    }
    ReplacementRecord record(dir, renames);  // not done(): the crash came first
}

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return "(sin error)";
}

void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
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
    const std::string proft = temporaryOf("PROFT.DBF") + "\tPROFT.DBF";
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
        // Files of the directory that are no exchange table, with
        // temporaries of the right form.
        {"a file of notes", recordOf({{temporaryOf("notas.txt"), "notas.txt"}})},
        {"another program's file, in other letters",
         recordOf({{temporaryOf("proyecto.mrv"), "proyecto.mrv"}})},
        {"the SAGA document", recordOf({{temporaryOf("saga.xml"), "saga.xml"}})},
        {"a table's index", recordOf({{temporaryOf("PROFT.MDX"), "PROFT.MDX"}})},
        {"a table in a folder", recordOf({{temporaryOf("sub/PROFT.DBF"), "sub/PROFT.DBF"}})},
        {"a table named without its extension", recordOf({{temporaryOf("PROFT"), "PROFT"}})},
        {"a random part no save draws", recordOf({{".PROFT.DBF.lantrevo-tmp-A/../b", "PROFT.DBF"}})},
        {"one table twice",
         recordOf({{temporaryOf("PROFT.DBF"), "PROFT.DBF"}, {temporaryOf("proft.dbf"), "proft.dbf"}})},
        // The whole record is checked before the first rename.
        {"a good rename before a bad one",
         recordOf({{temporaryOf("PROFT.DBF"), "PROFT.DBF"}, {temporaryOf("notas.txt"), "notas.txt"}})},
        {"a temporary that is a folder", recordOf({{temporaryOf("AULAT.DBF"), "AULAT.DBF"}})},
        {"a temporary that is a symbolic link", recordOf({{temporaryOf("ASIGT.DBF"), "ASIGT.DBF"}})},
        // What the current version writes after each rename: what the table was.
        {"a version to come", "lantrevo: sustitucion de tablas 3\n" + proft + "\tninguna\nfin\n"},
        {"without what the table was", "lantrevo: sustitucion de tablas 2\n" + proft + "\nfin\n"},
        {"what the table was, not numbers",
         "lantrevo: sustitucion de tablas 2\n" + proft + "\t1 2 x 4\nfin\n"},
        {"what the table was, a number short",
         "lantrevo: sustitucion de tablas 2\n" + proft + "\t1 2 3\nfin\n"},
        {"what the table was, a negative size",
         "lantrevo: sustitucion de tablas 2\n" + proft + "\t1 2 -3 4\nfin\n"},
        {"an earlier version's record saying what the table was",
         "lantrevo: sustitucion de tablas 1\n" + proft + "\tninguna\nfin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "PROFT.DBF", "old teachers");
        writeFile(dir / "SOLUC.DBF", "solution");
        writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
        for (const char* name : {"notas.txt", "PROYECTO.MRV", "saga.xml", "PROFT.MDX"}) {
            writeFile(dir / name, std::string("keep ") + name);
            writeFile(dir / temporaryOf(name), "<document/>");
        }
        makeReadOnly(dir / "PROYECTO.MRV");
        fs::create_directory(dir / temporaryOf("AULAT.DBF"));
        writeFile(dir / "AULAT.DBF", "old rooms");
        fs::create_symlink(dir / "notas.txt", dir / temporaryOf("ASIGT.DBF"));
        writeFile(dir.path() / kReplacementRecordName, c.record);
        const test::FileSnapshot before = test::snapshotFiles(dir.path());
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
        EXPECT_TRUE(test::snapshotFiles(dir.path()) == before) << "the directory changed";
        EXPECT_TRUE(fs::is_symlink(dir / temporaryOf("ASIGT.DBF")));
    }
}

// The timetabler saved some tables after the crash (in place, or as a new
// file under the name): those keep what it saved, and their temporaries go;
// the others get the export's new content.
TEST(ReplacementRecordTest, ATableSavedAfterTheRecordKeepsItsContentAndTheOthersArePlaced) {
    TempDir dir;
    const auto nothing = [](const fs::path&) {};
    const struct {
        const char* what;
        std::string table;
        bool thereBefore;
        std::function<void(const fs::path&)> since;  // what happens to the table after the record
        bool kept;
    } cases[] = {
        {"unchanged", "ASIGNOMT.DBF", true, nothing, false},
        {"saved in place, longer", "PROFT.DBF", true,
         [](const fs::path& table) { writeFile(table, "saved by Merivane, with more rows"); }, true},
        {"saved in place, as long, a second later", "SOLUC.DBF", true,
         [](const fs::path& table) {
             const auto time = fs::last_write_time(table);
             writeFile(table, std::string(readFile(table).size(), 'x'));
             fs::last_write_time(table, time + std::chrono::seconds(1));
         },
         true},
        {"a new file with the same bytes and time put in its place", "AULAT.DBF", true,
         [](const fs::path& table) {
             const fs::path other = table.string() + ".new";
             writeFile(other, readFile(table));
             fs::last_write_time(other, fs::last_write_time(table));
             fs::rename(other, table);
         },
         true},
        {"none then, one now", "GRUPOST.DBF", false,
         [](const fs::path& table) { writeFile(table, "made by Merivane"); }, true},
        {"there then, gone now", "ASIGT.DBF", true, [](const fs::path& table) { fs::remove(table); }, false},
        {"none then, none now", "DIASHORAST.DBF", false, nothing, false},
    };
    std::vector<std::string> tables, placed, kept;
    for (const auto& c : cases) {
        if (c.thereBefore) writeFile(dir / c.table, "old " + c.table);
        tables.push_back(c.table);
        (c.kept ? kept : placed).push_back(c.table);
    }
    writeFile(dir / "asignomt.dbf", "old subjects in other letters");
    writeFile(dir / "ASIGNOMT.MDX", "old index");
    writeFile(dir / "PROFT.MDX", "Merivane's index");
    leaveRecord(dir.path(), tables);
    std::map<std::string, std::string> expected;
    for (const auto& c : cases) {
        c.since(dir / c.table);
        if (c.kept)
            expected[c.table] = readFile(dir / c.table);
        else
            expected[c.table] = "new " + c.table;
    }
    // A reader of a table does not stop its replacement: an import holds
    // its tables so when it finishes one that another run cut short.
    const UniqueFd reader = openLocked(dir / "ASIGNOMT.DBF", LockMode::Shared);
    ASSERT_TRUE(reader);

    const FinishedReplacement finished = finishInterruptedReplacement(dir.path());
    EXPECT_TRUE(finished.found);
    EXPECT_EQ(finished.placed, placed);
    EXPECT_EQ(finished.kept, kept);
    std::set<std::string> files{"PROFT.MDX"};
    for (const auto& [table, bytes] : expected) {
        SCOPED_TRACE(table);
        files.insert(table);
        EXPECT_EQ(readFile(dir / table), bytes);
    }
    EXPECT_EQ(filesIn(dir.path()), files);

    const FinishedReplacement again = finishInterruptedReplacement(dir.path());
    EXPECT_FALSE(again.found);
    EXPECT_EQ(readFile(dir / "PROFT.DBF"), expected["PROFT.DBF"]);
}

// An earlier version's record does not say what the tables were: a table
// modified after the record was written counts as saved since.
TEST(ReplacementRecordTest, AnEarlierVersionsRecordKeepsTheTablesModifiedAfterIt) {
    TempDir dir;
    const fs::path record = dir.path() / kReplacementRecordName;
    writeFile(dir / "PROFT.DBF", "old teachers");
    writeFile(dir / "AULAT.DBF", "old rooms");
    writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
    writeFile(dir / temporaryOf("AULAT.DBF"), "new rooms");
    writeFile(record,
              recordOf({{temporaryOf("PROFT.DBF"), "PROFT.DBF"}, {temporaryOf("AULAT.DBF"), "AULAT.DBF"}}));
    writeFile(dir / "PROFT.DBF", "saved by Merivane");
    fs::last_write_time(dir / "PROFT.DBF", fs::last_write_time(record) + std::chrono::milliseconds(10));

    const FinishedReplacement finished = finishInterruptedReplacement(dir.path());
    EXPECT_EQ(finished.placed, std::vector<std::string>{"AULAT.DBF"});
    EXPECT_EQ(finished.kept, std::vector<std::string>{"PROFT.DBF"});
    EXPECT_EQ(readFile(dir / "PROFT.DBF"), "saved by Merivane");
    EXPECT_EQ(readFile(dir / "AULAT.DBF"), "new rooms");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"PROFT.DBF", "AULAT.DBF"}));
}

// A run that fails after it finished a replacement says so under its
// error, the run's report being lost, and names the tables it kept.
TEST(ReplacementRecordTest, ARunThatFailsAfterFinishingNamesTheTablesItKept) {
    const std::string finishedLine =
        "Falta SOLUC\nAntes, esta conversión completó la sustitución de las tablas de Merivane que una "
        "exportación anterior dejó a medias: todas son ahora las de esa exportación";
    const struct {
        std::vector<std::string> savedSince;
        std::string error;
    } cases[] = {
        {{}, finishedLine + "."},
        {{"DIASHORAST.DBF"},
         finishedLine +
             " salvo DIASHORAST.DBF, que Merivane guardó después y se ha conservado tal como estaba."},
        {{"PROFT.DBF", "AULAT.DBF", "DIASHORAST.DBF"},
         finishedLine +
             " salvo PROFT.DBF, AULAT.DBF y DIASHORAST.DBF, que Merivane guardó después y se han conservado "
             "tal como estaban."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::vector<std::string> tables{"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "DIASHORAST.DBF"};
        for (const std::string& table : tables) writeFile(dir / table, "old " + table);
        leaveRecord(dir.path(), tables);
        for (const std::string& table : c.savedSince) writeFile(dir / table, "saved by Merivane");
        FinishedReplacement finished;
        EXPECT_EQ(errorOf([&] { holdWholeSet(dir.path(), finished, [] { throw Error("Falta SOLUC"); }); }),
                  c.error);
        EXPECT_EQ(finished.kept, c.savedSince);
    }
}

// Windows refuses to delete or replace a file that is read-only or that
// another program holds; finishing a replacement refuses as the rest of the
// tool does, before the first rename.
TEST(ReplacementRecordTest, AFileToReplaceOrRemoveThatIsReadOnlyOrHeldStopsItWithNothingChanged) {
    using Held = std::vector<UniqueFd>;
    // The teachers and the rooms wait for their renames.
    const auto twoTables = [](const fs::path& dir) {
        writeFile(dir / "PROFT.DBF", "old teachers");
        writeFile(dir / "AULAT.DBF", "old rooms");
    };
    const auto heldBy = [](LockMode mode, const fs::path& file, Held& held) {
        held.push_back(openLocked(file, mode));
        ASSERT_TRUE(held.back());
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&, Held&)> prepare;
        std::string error;
    } cases[] = {
        {"the table it replaces, read-only",
         [&](const fs::path& dir, Held&) {
             twoTables(dir);
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
             makeReadOnly(dir / "PROFT.DBF");
         },
         "La tabla PROFT es de solo lectura"},
        {"an old spelling of a table, read-only",
         [&](const fs::path& dir, Held&) {
             twoTables(dir);
             writeFile(dir / "aulat.dbf", "older rooms");
             makeReadOnly(dir / "aulat.dbf");
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
         },
         "La tabla AULAT es de solo lectura"},
        {"an index, read-only",
         [&](const fs::path& dir, Held&) {
             twoTables(dir);
             writeFile(dir / "PROFT.MDX", "index");
             makeReadOnly(dir / "PROFT.MDX");
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
         },
         "La tabla PROFT es de solo lectura"},
        {"the table it replaces, which another program writes",
         [&](const fs::path& dir, Held& held) {
             twoTables(dir);
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
             heldBy(LockMode::Exclusive, dir / "AULAT.DBF", held);
         },
         "La tabla AULAT está en uso por otro programa"},
        {"an old spelling of a table, which another program reads",
         [&](const fs::path& dir, Held& held) {
             twoTables(dir);
             writeFile(dir / "aulat.dbf", "older rooms");
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
             heldBy(LockMode::Shared, dir / "aulat.dbf", held);
         },
         "La tabla AULAT está en uso por otro programa"},
        {"an index another program holds",
         [&](const fs::path& dir, Held& held) {
             twoTables(dir);
             writeFile(dir / "Proft.mdx", "index");
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
             heldBy(LockMode::Exclusive, dir / "Proft.mdx", held);
         },
         "La tabla PROFT está en uso por otro programa"},
        {"the index of a table put in place before the crash, held",
         [&](const fs::path& dir, Held& held) {
             twoTables(dir);
             writeFile(dir / "PROFT.MDX", "index");
             leaveRecord(dir, {"PROFT.DBF", "AULAT.DBF"});
             fs::rename(dir / temporaryOf("PROFT.DBF"), dir / "PROFT.DBF");
             heldBy(LockMode::Exclusive, dir / "PROFT.MDX", held);
         },
         "La tabla PROFT está en uso por otro programa"},
        // An earlier version's record naming SOLUC in other letters: the
        // timetabler's SOLUC.DBF would be an old spelling to remove.
        {"SOLUC under other letters, which the timetabler writes",
         [&](const fs::path& dir, Held& held) {
             writeFile(dir / "SOLUC.DBF", "solution");
             writeFile(dir / temporaryOf("soluc.dbf"), "new solution");
             writeFile(dir / kReplacementRecordName, recordOf({{temporaryOf("soluc.dbf"), "soluc.dbf"}}));
             heldBy(LockMode::Exclusive, dir / "SOLUC.DBF", held);
         },
         "La tabla SOLUC está en uso por otro programa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Held held;
        c.prepare(dir.path(), held);
        const test::FileSnapshot before = test::snapshotFiles(dir.path());
        EXPECT_EQ(errorOf([&] { finishInterruptedReplacement(dir.path()); }), c.error);
        EXPECT_TRUE(test::snapshotFiles(dir.path()) == before) << "the directory changed";
        EXPECT_TRUE(replacementPending(dir.path()));
    }
}

TEST(ReplacementRecordTest, AReplacementGoingOnIsInUse) {
    TempDir dir;
    writeFile(dir / "PROFT.DBF", "old teachers");
    writeFile(dir / temporaryOf("PROFT.DBF"), "new teachers");
    ReplacementRecord live(dir.path(),
                           {{temporaryOf("PROFT.DBF"), "PROFT.DBF", identityAt(dir / "PROFT.DBF")}});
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
