// The table service: one dBase table reached by directory and name, read as
// a range of rows with columns looked up once by name, and written by
// appending new rows.
//
// Text is 8-bit (Windows-1252 bytes) in both directions; the service never
// converts it. Numbers in the file always use "." whatever the locale.
#pragma once

#include "exchange/ColumnDef.h"
#include "formats/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

class AtomicFile;
class DbfFile;
enum class ValueProblem;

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
    // Releases the table; rows appended but not written by close() are
    // dropped.
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;

    class Row;
    class NewRow;
    class Rows;

    // A column of the table, as column() or columnAt() found it.
    class Column {
    public:
        std::size_t index() const { return index_; }

    private:
        friend class Table;
        explicit Column(std::size_t index) : index_(index) {}
        std::size_t index_;
    };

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
    // Writes the whole table as it is now to file; the table stays open. Throws std::system_error as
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
    // Writes the table (atomically) when rows were appended, then
    // releases the lock (also one that lock() took). Closing a closed table
    // does nothing.
    void close();
    bool isOpen() const;

    // Index of a column by name (letter case ignored); the first of two
    // columns of one name. A missing name throws "No se encuentra el campo
    // 'X' en T.DBF", naming the table by its file.
    Column column(std::string_view name) const;
    // The column at index, from 0, for a reader that goes through every
    // column; past the last it throws "La tabla T no tiene la columna número N".
    Column columnAt(std::size_t index) const;
    std::size_t columnCount() const;

    // The rows in stored order, without those marked deleted:
    //     for (const auto& row : table.rows()) use(row.text(day));
    // Rows appended after this call are not in the range. The rows and the
    // range hold no copy of the records and serve while the table stays open.
    Rows rows() const;
    // Starts a new last row with every column blank, and returns it for its
    // values. close() writes it to the table's file, or writeTo() to another,
    // with the rows before it. A table from bytes refuses: "La tabla T es de
    // solo lectura".
    NewRow appendRow();

    // Rows that are not deleted (opens nothing; the table must be open).
    std::size_t rowCount() const;
    // The name used in messages: the table name without extension.
    const std::string& displayName() const { return displayName_; }

private:
    std::filesystem::path directory_;
    std::string fileName_;     // as given, with ".DBF"
    std::string displayName_;  // without extension
    Access access_;
    UniqueFd locked_;                   // lock() taken, table not yet read
    std::filesystem::path lockedPath_;  // the file locked_ is
    std::vector<ColumnDef> definition_;
    std::unique_ptr<DbfFile> file_;
    bool appended_ = false;   // rows were appended since open
    bool inMemory_ = false;   // made by createInMemory: close() saves nothing
    bool fromBytes_ = false;  // made by fromBytes: read-only, never closed

    // A value read as a number: its text, as messages quote it; whether the
    // column is a number column (N, F or binary); and the number when the
    // text need not be parsed for it (a blank number column is 0).
    struct NumericValue {
        std::string text;
        bool numberColumn = false;
        std::optional<double> known;
    };

    const DbfFile& openFile() const;
    const DbfFile& fileFor(Column column) const;
    std::string textAt(std::size_t record, Column column) const;
    NumericValue numericAt(std::size_t record, Column column) const;
    std::int32_t integerAt(std::size_t record, Column column) const;
    double numberAt(std::size_t record, Column column) const;
    void setTextAt(std::size_t record, Column column, std::string_view text);
    void setNumberAt(std::size_t record, Column column, double value);
    std::string valueError(std::size_t record, Column column, std::string_view text,
                           ValueProblem problem) const;
    std::string unsupportedWrite(Column column) const;
};

// One row of an open table: its record, read through the columns the
// table's column() gave.
class Table::Row {
public:
    // A character column without its right padding (leading blanks stay); a
    // number column as decimal text ("" when blank).
    std::string text(Column column) const { return table_->textAt(record_, column); }
    // A blank number column is 0. Text that is no number is an error that
    // names the table, the column and the row: "'x' no es un valor entero
    // válido en el campo 'DIA' de la fila 3 de SOLUC". integer() rounds a
    // number column's value to the nearest integer, ties to even, and takes
    // only a whole number from any other column.
    std::int32_t integer(Column column) const { return table_->integerAt(record_, column); }
    double number(Column column) const { return table_->numberAt(record_, column); }
    // The row's number as messages name it: from 1, deleted rows counted, as
    // dBase numbers its records.
    std::size_t recordNumber() const { return record_ + 1; }

protected:
    friend class Table;
    Row(const Table& table, std::size_t record) : table_(&table), record_(record) {}

    const Table* table_;
    std::size_t record_;
};

// A row that appendRow() started: read as any row, and written.
class Table::NewRow : public Row {
public:
    // Text longer than a character column is cut to its width; empty text
    // leaves the column blank. A number column takes decimal text ("2.5" or
    // "2,5").
    void setText(Column column, std::string_view text) { owner_->setTextAt(record_, column, text); }
    void setNumber(Column column, double value) { owner_->setNumberAt(record_, column, value); }

private:
    friend class Table;
    NewRow(Table& table, std::size_t record) : Row(table, record), owner_(&table) {}

    Table* owner_;
};

class Table::Rows {
public:
    class Iterator {
    public:
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Row operator*() const { return Row(*table_, record_); }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return record_ == other.record_; }

    private:
        friend class Rows;
        Iterator(const Table* table, const DbfFile* file, std::size_t record, std::size_t end);
        const Table* table_ = nullptr;
        const DbfFile* file_ = nullptr;
        std::size_t record_ = 0;
        std::size_t end_ = 0;
    };

    Iterator begin() const { return Iterator(table_, file_, 0, end_); }
    Iterator end() const { return Iterator(table_, file_, end_, end_); }
    bool empty() const { return begin() == end(); }

private:
    friend class Table;
    Rows(const Table& table, const DbfFile& file, std::size_t end)
        : table_(&table), file_(&file), end_(end) {}
    const Table* table_;
    const DbfFile* file_;
    std::size_t end_;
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
