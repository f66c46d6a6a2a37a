#include "exchange/Table.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "formats/AtomicFile.h"
#include "formats/CodePage.h"
#include "formats/DbfFile.h"
#include "formats/FileLock.h"
#include "formats/FormatError.h"
#include "formats/Text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

// How often a table that is replaced while we lock it is opened again.
constexpr int kLockAttempts = 100;

// A table name without extension means the ".DBF" file of that name.
std::string withExtension(std::string_view name) {
    std::string result(name);
    if (result.find('.') == std::string::npos) result += ".DBF";
    return result;
}

// The name used in messages: a file name without its extension.
std::string displayNameOf(std::string_view fileName) {
    return std::string(fileName.substr(0, fileName.rfind('.')));
}

// Every entry of dir that is name in some letter case.
std::vector<fs::path> spellings(const fs::path& dir, std::string_view name) {
    std::vector<fs::path> found;
    std::error_code ec;
    const FileNameMatcher sameName(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (sameName.matches(it->path().filename().string())) found.push_back(it->path());
    return found;
}

LockMode lockMode(Table::Access access) {
    return access == Table::Access::Shared ? LockMode::Shared : LockMode::Exclusive;
}

// The dBase fields of a table's column definitions.
std::vector<DbfField> dbfFields(const std::vector<ColumnDef>& columns) {
    std::vector<DbfField> fields;
    for (const ColumnDef& def : columns) {
        DbfField field;
        field.name = std::string(def.name);
        switch (def.type) {
        case ColumnType::String:
            field.type = 'C';
            field.length = def.size < 0 ? 0 : std::size_t(def.size);
            break;
        case ColumnType::Integer:
            field.type = 'N';
            field.length = 11;
            break;
        case ColumnType::Float:
            field.type = 'N';
            field.length = 20;
            field.decimals = 6;
            break;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// Locks every path for exclusive use; nothing when one of them is in use.
std::optional<std::vector<UniqueFd>> lockAll(const std::vector<fs::path>& paths) {
    std::vector<UniqueFd> locks;
    for (const fs::path& path : paths) {
        try {
            locks.push_back(openLocked(path, LockMode::Exclusive));
        } catch (const std::system_error& e) {
            throw Error(openFailure(e.code().value(), path));
        } catch (const NotARegularFile& e) {
            throw Error(notARegularFile(e));
        }
        if (!locks.back()) return std::nullopt;
    }
    return locks;
}

bool isReadOnlyFailure(int error) { return error == EROFS || error == EACCES || error == EPERM; }

// Whether the file at path is read-only (for everyone, or for us), which
// makes Windows refuse to delete or overwrite it.
bool isReadOnly(const fs::path& path) {
    try {
        requireWritable(path);
    } catch (const std::system_error& e) {
        return isReadOnlyFailure(e.code().value());
    }
    return false;
}

// Removes every spelling of name in dir that nobody holds locked and that is
// not read-only; failures are left unreported.
void removeSpellings(const fs::path& dir, std::string_view name) {
    for (const fs::path& path : spellings(dir, name)) {
        if (isReadOnly(path)) continue;
        UniqueFd lock;
        try {
            lock = openLocked(path, LockMode::Exclusive);
            if (!lock) continue;  // in use: Windows would refuse to delete it
        } catch (const std::system_error&) {
            // Not readable, so its lock cannot be tested; try deleting all the same.
        } catch (const NotARegularFile&) {
            continue;  // named like a table, but none
        }
        ::unlink(path.c_str());
    }
}

// Decimal text of a number: whole numbers without decimals, otherwise the
// shortest text that reads back as the same double.
std::string formatNumber(double value) {
    if (value == 0) value = 0;  // no "-0"
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) return {};
    return std::string(buffer, end);
}

enum class IntegerText { Ok, NotNumber, OutOfRange };

IntegerText parseInteger(std::string_view text, std::int32_t& out) {
    text = trim(text, " ");
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // from_chars takes a "-" but no "+".
    std::size_t firstDigit = 0;
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    else if (!text.empty() && text[0] == '-')
        firstDigit = 1;
    if (text.size() <= firstDigit || !isDigit(text[firstDigit])) return IntegerText::NotNumber;
    std::int64_t value = 0;
    auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (stop != text.data() + text.size()) return IntegerText::NotNumber;
    if (ec == std::errc::result_out_of_range || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return IntegerText::OutOfRange;
    if (ec != std::errc{}) return IntegerText::NotNumber;
    out = std::int32_t(value);
    return IntegerText::Ok;
}

// Nearest whole number, ties to even; nothing when it is out of int32 range.
std::optional<std::int32_t> roundToInt32(double value) {
    const double low = std::floor(value);
    const double fraction = value - low;
    double rounded = low;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0)) rounded = low + 1;
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return std::int32_t(rounded);
}

bool isBinary(FieldKind kind) {
    switch (kind) {
    case FieldKind::Int32LE:
    case FieldKind::DoubleLE:
    case FieldKind::CurrencyLE:
    case FieldKind::Int32Dbase7:
    case FieldKind::DoubleDbase7:
        return true;
    default:
        return false;
    }
}

// All blanks; in a number column also the asterisks with which some writers
// mark a number that is missing or does not fit.
bool noValue(const DbfFile& file, std::size_t row, std::size_t column) {
    if (file.isBlank(row, column)) return true;
    if (file.fields()[column].kind != FieldKind::Number) return false;
    for (const char c : file.value(row, column))
        if (c != ' ' && c != '*') return false;
    return true;
}

}  // namespace

Table::Table(fs::path directory, std::string tableName, Access access)
    : directory_(std::move(directory)),
      fileName_(withExtension(tableName)),
      displayName_(displayNameOf(fileName_)),
      access_(access) {}

Table Table::fromBytes(std::string tableName, std::string bytes) {
    Table table({}, std::move(tableName), Access::Shared);
    try {
        table.file_ = std::make_unique<DbfFile>(DbfFile::parse(std::move(bytes), table.fileName_));
    } catch (const DbfFormatError& e) {
        throw Error(invalidTable(table.fileName_, e));
    }
    table.fromBytes_ = true;
    return table;
}

Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

// Reached without close() only when a run stops on an error: the rows
// appended since the table was opened are dropped, so a run that fails never
// leaves a half-filled table that looks complete.
Table::~Table() = default;

void Table::defineColumns(std::vector<ColumnDef> columns) { definition_ = std::move(columns); }

void Table::create() {
    if (file_) throw Error(misuse::tableCreatedWhileOpen(displayName_));
    std::error_code ec;
    if (!fs::is_directory(directory_, ec))
        throw Error(cannotCreateTable(displayName_, directoryMissing(directory_)));

    std::vector<DbfField> fields = dbfFields(definition_);

    // Every spelling of the old table is held until the new one is in place,
    // and none may be read-only or in use by someone else.
    requireReplaceable(directory_, fileName_);
    const std::vector<fs::path> old = spellings(directory_, fileName_);
    std::optional<std::vector<UniqueFd>> held;
    const fs::path path = directory_ / fileName_;
    const auto fail = [&](const std::string& why) { return Error(cannotCreateTable(displayName_, why)); };
    try {
        held = lockAll(old);
        if (held) DbfFile::create(std::move(fields), path).save();
    } catch (const std::system_error& e) {
        throw fail(writeFailure(e.code().value(), path));
    } catch (const DbfFormatError& e) {
        throw fail(dbfProblem(e));
    } catch (const Error& e) {
        throw fail(e.what());
    }
    if (!held) throw Error(tableInUse(displayName_));
    for (const fs::path& path : old)
        if (path.filename() != fileName_) ::unlink(path.c_str());
}

void Table::createInMemory() {
    if (file_) throw Error(misuse::tableCreatedWhileOpen(displayName_));
    try {
        file_ = std::make_unique<DbfFile>(DbfFile::create(dbfFields(definition_), directory_ / fileName_));
    } catch (const DbfFormatError& e) {
        throw Error(cannotCreateTable(displayName_, dbfProblem(e)));
    }
    inMemory_ = true;
    appended_ = false;
}

void Table::writeTo(AtomicFile& file) { openFile().writeTo(file); }

void Table::reserveRows(std::size_t rows) {
    openFile();
    file_->reserve(rows);
}

void Table::lock() {
    if (file_ || locked_) return;
    const std::optional<fs::path> found = findIgnoringCase(directory_, fileName_);
    if (!found) throw Error(tableNotFound(displayName_, directory_));
    // A table replaced by a rename between our open and our lock would leave
    // us holding, and later reading, the file that is no longer the table.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        UniqueFd fd;
        try {
            fd = openLocked(*found, lockMode(access_));
        } catch (const std::system_error& e) {
            throw Error(openFailure(e.code().value(), *found));
        } catch (const NotARegularFile& e) {
            throw Error(notARegularFile(e));
        }
        if (!fd) break;
        if (isFileAt(fd.get(), *found)) {
            locked_ = std::move(fd);
            lockedPath_ = *found;
            return;
        }
    }
    throw Error(tableInUse(displayName_));
}

void Table::open() {
    if (file_) return;
    lock();
    const fs::path path = std::move(lockedPath_);
    try {
        file_ = std::make_unique<DbfFile>(DbfFile::read(std::move(locked_), path, lockMode(access_)));
    } catch (const std::system_error& e) {
        throw Error(readFailure(e.code().value(), path));
    } catch (const DbfFormatError& e) {
        throw Error(invalidTable(path, e));
    }
    appended_ = false;
}

void Table::close() {
    if (fromBytes_) return;
    locked_ = UniqueFd();
    if (!file_) return;
    // The table counts as closed whatever the save does; the lock goes with it.
    const std::unique_ptr<DbfFile> file = std::move(file_);
    // A table made in memory reaches a file only through writeTo().
    const bool inMemory = std::exchange(inMemory_, false);
    if (std::exchange(appended_, false) && !inMemory) {
        try {
            file->save();
        } catch (const std::system_error& e) {
            throw Error(cannotSaveTable(displayName_, writeFailure(e.code().value(), file->path())));
        }
    }
}

bool Table::isOpen() const { return file_ != nullptr; }

const DbfFile& Table::openFile() const {
    if (!file_) throw Error(misuse::tableNotOpen(displayName_));
    return *file_;
}

Table::Rows Table::rows() const {
    const DbfFile& file = openFile();
    return Rows(*this, file, file.recordCount());
}

Table::Rows::Iterator::Iterator(const Table* table, const DbfFile* file, std::size_t record, std::size_t end)
    : table_(table), file_(file), record_(record), end_(end) {
    while (record_ < end_ && file_->isDeleted(record_)) ++record_;
}

Table::Rows::Iterator& Table::Rows::Iterator::operator++() {
    do ++record_;
    while (record_ < end_ && file_->isDeleted(record_));
    return *this;
}

Table::NewRow Table::appendRow() {
    openFile();
    if (fromBytes_) throw Error(tableReadOnly(displayName_));
    appended_ = true;
    return NewRow(*this, file_->appendBlank());
}

Table::Column Table::column(std::string_view name) const {
    const std::vector<DbfField>& fields = openFile().fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (equalsIgnoringCase(fields[i].name, name)) return Column(i);
    throw Error(columnNotFound(name, fileName_));
}

Table::Column Table::columnAt(std::size_t index) const {
    const Column column(index);
    fileFor(column);
    return column;
}

std::size_t Table::columnCount() const { return openFile().fields().size(); }

const DbfFile& Table::fileFor(Column column) const {
    const DbfFile& file = openFile();
    if (column.index() >= file.fields().size())
        throw Error(misuse::noColumnNumber(displayName_, column.index() + 1));
    return file;
}

// Text and column names are the table's Windows-1252 bytes; messages are UTF-8.
std::string Table::valueError(std::size_t record, Column column, std::string_view text,
                              ValueProblem problem) const {
    return invalidValue(fromAnsi(text), problem, fromAnsi(file_->fields()[column.index()].name), record + 1,
                        displayName_);
}

std::string Table::textAt(std::size_t record, Column column) const {
    const DbfFile& file = fileFor(column);
    const std::size_t c = column.index();
    const std::string_view raw = file.value(record, c);
    switch (file.fields()[c].kind) {
    case FieldKind::Text:
        return std::string(storedText(raw, raw.size()));
    case FieldKind::Date:
        return std::string(trim(raw, " "));
    case FieldKind::Logical:
        switch (raw[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return "T";
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return "F";
        default:
            return "";
        }
    case FieldKind::Number: {
        if (noValue(file, record, c)) return "";
        const std::optional<double> value = parseDecimal(raw);
        // Text that is no number is shown as it is.
        return value ? formatNumber(*value) : std::string(trim(raw, " "));
    }
    default:
        return noValue(file, record, c) ? "" : formatNumber(file.binaryNumber(record, c));
    }
}

Table::NumericValue Table::numericAt(std::size_t record, Column column) const {
    const DbfFile& file = fileFor(column);
    const std::size_t c = column.index();
    const FieldKind kind = file.fields()[c].kind;
    if (kind != FieldKind::Number && !isBinary(kind)) return {textAt(record, column), false, std::nullopt};
    if (noValue(file, record, c)) return {"", true, 0.0};
    if (isBinary(kind)) {
        const double value = file.binaryNumber(record, c);
        return {formatNumber(value), true, value};
    }
    return {std::string(trim(file.value(record, c), " ")), true, std::nullopt};
}

double Table::numberAt(std::size_t record, Column column) const {
    const NumericValue value = numericAt(record, column);
    if (value.known) return *value.known;
    const std::optional<double> parsed = parseDecimal(value.text);
    if (!parsed) throw Error(valueError(record, column, value.text, ValueProblem::NotFloatingPoint));
    return *parsed;
}

// A number column's value is rounded; other text must be an integer as written.
std::int32_t Table::integerAt(std::size_t record, Column column) const {
    const NumericValue value = numericAt(record, column);
    const auto error = [&](ValueProblem problem) {
        return Error(valueError(record, column, value.text, problem));
    };
    if (value.numberColumn) {
        const std::optional<double> number = value.known ? value.known : parseDecimal(value.text);
        if (!number) throw error(ValueProblem::NotInteger);
        const std::optional<std::int32_t> rounded = roundToInt32(*number);
        if (!rounded) throw error(ValueProblem::OutOfIntegerRange);
        return *rounded;
    }
    std::int32_t integer = 0;
    switch (parseInteger(value.text, integer)) {
    case IntegerText::Ok:
        return integer;
    case IntegerText::OutOfRange:
        throw error(ValueProblem::OutOfIntegerRange);
    case IntegerText::NotNumber:
        break;
    }
    throw error(ValueProblem::NotInteger);
}

void Table::setTextAt(std::size_t record, Column column, std::string_view text) {
    const DbfField& field = fileFor(column).fields()[column.index()];
    if (field.kind == FieldKind::Number) {
        if (text.empty()) {
            file_->setValue(record, column.index(), {});
            return;
        }
        const std::optional<double> value = parseDecimal(text);
        if (!value) throw Error(valueError(record, column, text, ValueProblem::NotFloatingPoint));
        setNumberAt(record, column, *value);
        return;
    }
    if (isBinary(field.kind)) throw Error(unsupportedWrite(column));
    file_->setValue(record, column.index(), text);
}

void Table::setNumberAt(std::size_t record, Column column, double value) {
    const DbfField& field = fileFor(column).fields()[column.index()];
    if (field.kind == FieldKind::Text) {
        file_->setValue(record, column.index(), formatNumber(value));
        return;
    }
    if (field.kind != FieldKind::Number) throw Error(unsupportedWrite(column));
    if (value == 0) value = 0;  // no "-0.000000"
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, field.decimals);
    const std::size_t length = std::size_t(end - buffer);
    if (ec != std::errc{} || !std::isfinite(value) || length > field.length)
        throw Error(valueDoesNotFit(formatNumber(value), fromAnsi(field.name), displayName_));
    std::string text(field.length - length, ' ');
    text.append(buffer, length);
    file_->setValue(record, column.index(), text);
}

std::string Table::unsupportedWrite(Column column) const {
    const DbfField& field = file_->fields()[column.index()];
    return unsupportedFieldType(fromAnsi(field.name), displayName_,
                                fromAnsi(std::string_view(&field.type, 1)));
}

std::size_t Table::rowCount() const {
    const DbfFile& file = openFile();
    std::size_t rows = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (!file.isDeleted(i)) ++rows;
    return rows;
}

void removeTableFile(const fs::path& directory, std::string_view fileName) {
    removeSpellings(directory, withExtension(fileName));
}

std::string_view storedText(std::string_view value, std::size_t width) {
    return trimEnd(leftChars(value, width), std::string_view(" \0", 2));
}

void requireReplaceable(const fs::path& directory, std::string_view tableName) {
    const std::string fileName = withExtension(tableName);
    for (const fs::path& path : spellings(directory, fileName)) {
        try {
            requireWritable(path);
        } catch (const std::system_error& e) {
            const int error = e.code().value();
            if (error == ENOENT) continue;  // gone meanwhile: nothing to replace
            if (isReadOnlyFailure(error)) throw Error(tableReadOnly(displayNameOf(fileName)));
            throw Error(cannotCreateTable(displayNameOf(fileName), writeFailure(error, path)));
        }
    }
}

HeldTableFiles holdTableFiles(const fs::path& directory, std::string_view fileName) {
    const std::string name = withExtension(fileName);
    HeldTableFiles held{spellings(directory, name), {}};
    std::optional<std::vector<UniqueFd>> locks = lockAll(held.paths);
    if (!locks) throw Error(tableInUse(displayNameOf(name)));
    held.locks = std::move(*locks);
    return held;
}

}  // namespace lantrevo
