// Tables written anew as one set, which replaces the old tables all at once
// or not at all: each new table is built in memory and saved to a temporary
// file beside its old one, and only when every one is complete do they take
// the old ones' places, in one quick series of renames. A record of those
// renames, written before the first, lets the next run finish them when a
// crash cuts the series short (ReplacementRecord).
#pragma once

#include "exchange/ExchangeTables.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/Table.h"
#include "formats/AtomicFile.h"
#include "formats/FileIdentity.h"
#include "formats/FileLease.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lantrevo {

class NewTableSet {
public:
    explicit NewTableSet(std::filesystem::path directory);
    // A set that stays in memory: its tables are built and looked up as in
    // a set on disk, but no file is created, saved or replaced. For a run
    // that only checks what an export would write.
    NewTableSet();
    // Removes the temporary files of a set that was not put in place; the
    // old tables are then as they were.
    ~NewTableSet();
    NewTableSet(const NewTableSet&) = delete;
    NewTableSet& operator=(const NewTableSet&) = delete;

    // Takes every file of these tables (in any letter case) for exclusive
    // use until the set is in place or given up, so that nobody reads the
    // exchange directory while this run reads or replaces it. Where the file
    // system grants it, each file also gets a write lease, which tells the
    // run when any other program opens it meanwhile (a Windows program under
    // Wine takes no lock that the run could see). First it
    // finishes a replacement that a crash cut short, and it returns what
    // that put in place. Throws "La tabla X está en uso por otro programa"
    // when another program holds a lock on one of them, and names the
    // program when it holds one open without a lock (as a Windows program
    // under Wine does), with nothing changed.
    FinishedReplacement holdOldTables(std::span<const TableDef* const> defs);

    // The table that def's new one will replace, as holdOldTables holds it,
    // read whole for looking at (read-only): nothing when there is none or
    // the set does not hold it. A file that is no valid dBase table, or
    // cannot be read, throws Error naming it, as Table::open does.
    std::optional<Table> readOldTable(const TableDef& def) const;

    // Starts def's table anew: creates its temporary file, locked, and returns
    // the table, open in memory, empty, for appending rows. Fails, naming the
    // table, when the directory cannot take the file or the old table is
    // read-only.
    Table& create(const TableDef& def);
    // Writes def's table as it is now to its temporary file and flushes it to
    // disk. The table stays open, for lookups through table().
    void save(const TableDef& def);
    // A table of the set as it has been built: the new content, before it is
    // in place.
    Table& table(const TableDef& def);

    // Puts every saved table in place of its old files, in the order the
    // tables were created. The old files of a table that holdOldTables did
    // not take are taken now: a table that another program holds stops
    // here, named, with nothing changed. Then the record of the renames is
    // written and synced; just before the first rename, a table that another
    // program opened since it was held (its lease broken, or, where no lease
    // was granted, a look through the open files) stops the run, named,
    // with nothing changed; then the new files are renamed over the old ones
    // one after another, the old ones under other letter cases are removed, and
    // last the old ".MDX" index files and the record. The new tables stay
    // locked until all of that is done, so no other program opens a set
    // that is half old and half new. A rename that fails after the first
    // leaves the record and the remaining temporary files for the next run
    // to finish.
    void replaceOldTables();

private:
    struct NewTable {
        std::string name;  // as in messages: "ASIGNOMT"
        std::string fileName;
        std::unique_ptr<AtomicFile> file;
        std::unique_ptr<Table> table;
        bool saved = false;
    };

    NewTable& find(const TableDef& def);

    std::filesystem::path directory_;
    bool inMemory_ = false;
    std::vector<NewTable> tables_;
    std::map<std::string, HeldTableFiles> held_;  // by table name
    // The leases on held_'s files, and whether every file got one.
    struct LeasedFile {
        std::filesystem::path file;
        WriteLease lease;
    };
    std::vector<LeasedFile> leases_;
    // What each held file was when the run held it, by path.
    std::map<std::filesystem::path, std::optional<FileIdentity>> heldAs_;
    bool allLeased_ = false;

    void leaseHeldFiles();
    // Throws Error, naming the table and the program, when another program
    // opened one of the held files since they were held.
    void refuseTablesOpenedMeanwhile();
};

// For the tests that kill a run between its renames: called before the
// rename of the set's table number index, and with the number of tables
// once all are renamed, before the record goes. None by default.
using RenameFaultHook = void (*)(std::size_t index);
void setRenameFaultHook(RenameFaultHook hook);

}  // namespace lantrevo
