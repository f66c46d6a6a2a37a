// The table service: one dBase table reached by directory and name, with the
// cursor, append and column operations the conversions rely on.
//
// Text is 8-bit (Windows-1252 bytes) in both directions; the service never
// converts it. Numbers in the file always use "." whatever the locale.
#pragma once

#include "ColumnDef.h"
#include "UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

class AtomicFile;
class DbfFile;

class Table {
public:
    enum class Access { Shared, Exclusive };

    // tableName may carry the ".DBF" extension or not; both reach the same
    // file. The file is found in directory without regard to letter case.
    Table(std::filesystem::path directory, std::string tableName, Access access);
    // A table read from the bytes of a whole table file held in memory, with
    // no file behind it: open from the start, read-only, and taking no lock;
    // lock(), open() and close() leave it as it is. tableName names it in
    // messages as a file would ("SOLUC" or "SOLUC.DBF"). Bytes that are no
    // valid dBase table throw Error as open() does for a file:
    // "'SOLUC.DBF' no es una tabla dBase válida: ...". For reading a table
    // that did not come from disk, as a fuzzer's input.
    static Table fromBytes(std::string tableName, std::string bytes);
    // Releases the table; rows posted but not written by close() are dropped.
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;

    // Clears the column list, then adds these columns in order.
    void defineColumns(std::vector<ColumnDef> columns);
    // Writes a new empty table with the defined columns, named exactly as
    // given (upper-case ".DBF" added when missing). An existing table of that
    // name, in any letter case, is replaced. Fails, naming the table, when
    // another process holds it or it is read-only. The table stays closed.
    void create();

    // Starts the table anew in memory: open, empty, with the defined
    // columns. No file is read, written or locked; the rows reach a file only
    // through writeTo(), and close() drops them. NewTableSet writes tables so.
    void createInMemory();
    // Writes the whole table as it is now (an append not posted is dropped)
    // to file; the table stays open. Throws std::system_error as
    // AtomicFile::write does.
    void writeTo(AtomicFile& file);
    // Room for this many rows of a table made in memory.
    void reserveRows(std::size_t rows);

    // Takes the table for shared or exclusive use (an advisory lock held
    // until close) without reading it, so that a run can hold every table it
    // needs before it reads any. Fails with a message that names the table
    // when it is missing or locked by someone else. Locking a locked or open
    // table does nothing.
    void lock();
    // Reads the table, locking it first when lock() has not. Fails as lock()
    // does, or with a message that names the file when it is not a valid
    // dBase file.
    void open();
    // Writes the posted rows (atomically) when any were appended, then
    // releases the lock (also one that lock() took). Closing a closed table
    // does nothing.
    void close();
    bool isOpen() const;

    // Cursor in stored order; rows marked deleted are skipped.
    void first();
    void next();
    bool eof() const;

    // Starts a new last row with every column blank; post() keeps it.
    void append();
    void post();

    // Index of a column by name (letter case ignored). A missing name throws
    // "No se encuentra el campo 'X' en T.DBF", naming the table by its file.
    std::size_t column(std::string_view name) const;

    // Reads of the current row (the row being appended, before post).
    // Text: a character column without its right padding (leading blanks
    // stay); a numeric column as decimal text ("" when blank).
    std::string asString(std::size_t column) const;
    // 0 when blank; a character text that is not a number is an error that
    // names the table, the column and the row.
    std::int32_t asInteger(std::size_t column) const;
    double asFloat(std::size_t column) const;

    // Writes to the row being appended. Text longer than a character column
    // is cut to its width; empty text leaves the column blank.
    void setString(std::size_t column, std::string_view text);
    void setFloat(std::size_t column, double value);

    // Convenience overloads by column name.
    std::string asString(std::string_view name) const { return asString(column(name)); }
    std::int32_t asInteger(std::string_view name) const { return asInteger(column(name)); }
    double asFloat(std::string_view name) const { return asFloat(column(name)); }
    void setString(std::string_view name, std::string_view text) { setString(column(name), text); }
    void setFloat(std::string_view name, double value) { setFloat(column(name), value); }

    // Rows that are not deleted (opens nothing; the table must be open).
    std::size_t rowCount() const;
    // The current row's number as messages name it: from 1, deleted rows
    // counted, as dBase numbers its records.
    std::size_t rowNumber() const;
    // The name used in messages: the table name without extension.
    const std::string& displayName() const { return displayName_; }

private:
    std::filesystem::path directory_;
    std::string fileName_;     // as given, with ".DBF"
    std::string displayName_;  // without extension
    Access access_;
    UniqueFd locked_;                  // lock() taken, table not yet read
    std::filesystem::path lockedPath_;  // the file locked_ is
    std::vector<ColumnDef> definition_;
    std::unique_ptr<DbfFile> file_;
    std::size_t cursor_ = 0;  // physical record of the current row
    bool eof_ = true;
    bool appending_ = false;  // the last record is an append not yet posted
    bool posted_ = false;     // rows were posted since open
    bool inMemory_ = false;   // made by createInMemory: close() saves nothing
    bool fromBytes_ = false;  // made by fromBytes: read-only, never closed

    const DbfFile& openFile() const;
    std::size_t currentRow(std::size_t column) const;
    std::size_t writableRow(std::size_t column) const;
    std::string inUse() const;
    std::string valueError(std::size_t column, std::string_view text,
                           std::string_view problem) const;
    std::string unsupportedWrite(std::size_t column) const;
};

// Deletes a table's file (and, separately, its ".MDX" index) when it exists
// under any letter case. A failed deletion is silent, and a file that another
// process holds locked or that is read-only is left alone, as Windows refuses
// to delete it.
void removeTableFile(const std::filesystem::path& directory, std::string_view fileName);

// What a character column width wide gives back of value once stored: cut
// to the width, without the blanks (or NULs) of its padding at the end.
// Leading blanks are part of the value.
std::string_view storedText(std::string_view value, std::size_t width);

// Throws "La tabla X es de solo lectura" when a file of the table (tableName,
// ".DBF" added when it has no extension, in any letter case) has no write
// permission or may not be written by this user: create() would refuse to
// replace it. Nothing there is no error.
void requireReplaceable(const std::filesystem::path& directory, std::string_view tableName);

// Every file of a table (fileName in any letter case) in a directory, taken
// for exclusive use so that nobody opens it while it is being replaced; the
// locks last as long as this object.
struct HeldTableFiles {
    std::vector<std::filesystem::path> paths;
    std::vector<UniqueFd> locks;
};
// Throws "La tabla X está en uso por otro programa" when another program
// holds one of them, and an Error naming the file when one cannot be opened.
HeldTableFiles holdTableFiles(const std::filesystem::path& directory, std::string_view fileName);

}  // namespace lantrevo
