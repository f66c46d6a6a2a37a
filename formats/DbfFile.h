// The dBase file engine: reads and validates a table file whole, keeps its
// records in memory, builds new dBase III+ tables and writes a table back
// atomically. It knows nothing of what the tables hold.
#pragma once

#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "formats/FormatError.h"
#include "formats/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lantrevo {

// How the bytes of a field are to be read.
enum class FieldKind {
    Text,          // C, and any type this engine does not decode (memo pointers...)
    Number,        // N and F: a decimal number written as text
    Logical,       // L
    Date,          // D: YYYYMMDD as text
    Int32LE,       // FoxPro I
    DoubleLE,      // FoxPro B
    CurrencyLE,    // FoxPro Y: 64-bit integer in ten-thousandths
    Int32Dbase7,   // level-7 I and +: big-endian with the sign bit flipped
    DoubleDbase7,  // level-7 O: big-endian, sign bit flipped when positive,
                   // every bit inverted when negative (so bytes sort as numbers)
};

struct DbfField {
    std::string name;
    char type = 'C';
    std::size_t length = 0;
    int decimals = 0;
    std::size_t offset = 0;  // within the record, whose byte 0 is the deletion flag
    FieldKind kind = FieldKind::Text;
};

class DbfFile {
public:
    // Validates and takes a whole table file's bytes. Every length, count and
    // offset of the header is checked against the bytes before use; an
    // impossible or truncated table throws DbfFormatError saying what is
    // wrong; source is the path the table keeps.
    static DbfFile parse(std::string bytes, const std::filesystem::path& source);
    // The same judgement without an exception, for a caller to whom bytes
    // that are no table are an ordinary outcome: the table, or what is wrong.
    static std::variant<DbfFile, DbfFormatError> tryParse(std::string bytes,
                                                          const std::filesystem::path& source);
    // Reads the whole file behind fd (usually from openLocked) and keeps fd,
    // and with it the lock, until this object ends. A failed read throws
    // std::system_error, a bad table DbfFormatError.
    static DbfFile read(UniqueFd fd, const std::filesystem::path& path, LockMode mode);
    // The bytes read() reads, for a caller that only looks at them (and
    // keeps fd): the whole regular file behind fd. Throws as read() does.
    static std::string readBytes(int fd, const std::filesystem::path& path);
    // A new table without records in dBase III+ form, to be saved at path.
    // Fields are C(1..254), N/F(1..20), L(1) or D(8); names are stored upper
    // case. Other fields throw DbfFormatError.
    static DbfFile create(std::vector<DbfField> fields, const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const std::vector<DbfField>& fields() const { return fields_; }
    std::size_t recordCount() const { return recordCount_; }
    bool isDeleted(std::size_t record) const;
    // The field's bytes as stored.
    std::string_view value(std::size_t record, std::size_t field) const;
    // Stores bytes cut to the field's width and padded with blanks.
    void setValue(std::size_t record, std::size_t field, std::string_view bytes);
    // A field of all blanks holds no value, whatever its type.
    bool isBlank(std::size_t record, std::size_t field) const;
    // The number a binary field (Int32LE ... DoubleDbase7) holds.
    double binaryNumber(std::size_t record, std::size_t field) const;

    // Adds a record with every byte blank and returns its index.
    std::size_t appendBlank();
    void removeLastRecord();

    // The file as it is to be written: header (with today's date and the
    // record count), records and the end-of-file marker.
    std::string bytes() const;
    // Writes the same bytes to out, without a copy of the records.
    void writeTo(AtomicFile& out) const;
    // Room for this many records, so that appending them moves nothing.
    void reserve(std::size_t records);
    // Writes bytes() over path() through AtomicFile. The new file stays
    // locked while this object lives (in the mode of read, exclusive for a
    // created table). Throws std::system_error; the old file is then kept.
    void save();

private:
    DbfFile() = default;
    std::string header() const;

    std::filesystem::path path_;
    LockMode lockMode_ = LockMode::Exclusive;
    UniqueFd fd_;
    std::string header_;  // the whole header area, descriptors included
    std::vector<DbfField> fields_;
    std::size_t recordLength_ = 0;
    std::size_t recordCount_ = 0;
    std::string records_;
};

}  // namespace lantrevo
