// Tables written anew as one set, which replaces the old tables all at once
// or not at all: each new table is built in memory and saved to a temporary
// file beside its old one, and only when every one is complete do they take
// the old ones' places, in one quick series of renames.
#pragma once

#include "AtomicFile.h"
#include "ExchangeTables.h"
#include "Table.h"

#include <filesystem>
#include <memory>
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
    // tables were created. First every file of every old table (in any
    // letter case) is taken for exclusive use: a table that another program
    // holds stops here, named, with nothing changed. Then the new files are
    // renamed over the old ones one after another, the old ones under other
    // letter cases are removed, and last the old ".MDX" index files. The new
    // tables stay locked until all of that is done, so no other program
    // opens a set that is half old and half new.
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
};

}  // namespace lantrevo
