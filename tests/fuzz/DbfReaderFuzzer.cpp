// fuzz_dbf_reader: any bytes as a table file, read by the engine and, when
// it takes them, through the table service as the runs read the exchange
// tables, then rewritten with one more record and read again, all in memory.
// A refused file must give DbfFormatError, a value the table service cannot
// read lantrevo::Error; any other exception escaping, a sanitizer report or a
// failed check is a finding.
#include "exchange/Error.h"
#include "exchange/Table.h"
#include "formats/DbfFile.h"
#include "formats/FormatError.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lantrevo {
namespace {

template <typename Read>
auto attempt(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Error&) {
        return std::nullopt;
    } catch (const DbfFormatError&) {
        return std::nullopt;
    }
}

// N and F columns and the binary number types.
bool isNumeric(FieldKind kind) {
    return kind != FieldKind::Text && kind != FieldKind::Logical && kind != FieldKind::Date;
}

// A value decodes the same way in every row and, by its kind, in every
// column, while a read that fails costs an exception: rows other than the
// first and the last are only counted, and of the first row one column is
// also read as numbers, one the input picks (by its size), so that every
// column can be reached and a table of thousands of short rows or hundreds
// of columns costs no more than one of a few.
using Texts = std::vector<std::optional<std::string>>;

// Every column of a row as text and the column numbers, when given, as
// integer and float too, with the agreements between the three that hold
// whatever the bytes.
Texts readRow(const Table& table, const Table::Row& row, const std::vector<DbfField>& fields,
              std::optional<std::size_t> numbers) {
    Texts texts;
    texts.reserve(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const Table::Column column = table.columnAt(c);
        const auto text = attempt([&] { return row.text(column); });
        texts.push_back(text);
        if (c != numbers) continue;
        const auto integer = attempt([&] { return row.integer(column); });
        const auto real = attempt([&] { return row.number(column); });
        if (isNumeric(fields[c].kind)) {
            FUZZ_CHECK(text.has_value());
            if (text->empty()) FUZZ_CHECK(integer == 0 && real == 0.0);
            // The integer is the float rounded, whenever the float fits.
            if (real && std::fabs(*real) < 2147483647.0) {
                FUZZ_CHECK(integer.has_value());
                FUZZ_CHECK(std::fabs(*integer - *real) <= 0.5);
            }
        } else if (integer) {
            FUZZ_CHECK(real.has_value() && *real == double(*integer));
        }
    }
    return texts;
}

// Counts the rows; the first and the last row are read, into first and last,
// and numbers, when given, is the column of the first row read as numbers.
std::size_t scan(const Table& table, const std::vector<DbfField>& fields, Texts& first, Texts& last,
                 std::optional<std::size_t> numbers) {
    std::size_t rows = 0;
    std::optional<Table::Row> firstRow, lastRow;
    for (const Table::Row& row : table.rows()) {
        if (!firstRow) firstRow = row;
        lastRow = row;
        ++rows;
    }
    FUZZ_CHECK(rows == table.rowCount());
    if (firstRow) first = readRow(table, *firstRow, fields, numbers);
    if (lastRow) last = rows == 1 ? first : readRow(table, *lastRow, fields, std::nullopt);
    return rows;
}

// A table the engine reads must survive a rewrite by the engine unchanged:
// read again, its bytes are the same but for the date of the last update,
// which is today's at each rewrite.
void checkRewrite(const DbfFile& file) {
    const std::string bytes = file.bytes();
    const std::optional<DbfFile> again = attempt([&] { return DbfFile::parse(bytes, file.path()); });
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->recordCount() == file.recordCount());
    FUZZ_CHECK(again->fields().size() == file.fields().size());
    for (std::size_t f = 0; f < file.fields().size(); ++f) {
        FUZZ_CHECK(again->fields()[f].kind == file.fields()[f].kind);
        FUZZ_CHECK(again->fields()[f].length == file.fields()[f].length);
    }
    const std::string rewritten = again->bytes();
    FUZZ_CHECK(rewritten.size() == bytes.size());
    FUZZ_CHECK(rewritten[0] == bytes[0]);
    FUZZ_CHECK(rewritten.compare(4, std::string::npos, bytes, 4) == 0);
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    const std::string_view bytes = fuzz::asText(data, size);
    auto engine = DbfFile::tryParse(std::string(bytes), "FUZZ.DBF");
    if (std::holds_alternative<DbfFormatError>(engine)) return 0;
    DbfFile& parsed = std::get<DbfFile>(engine);
    const Table table = Table::fromBytes("FUZZ", std::string(bytes));
    if (fuzz::verbose())
        std::fprintf(stderr, "dbf: %zu fields, %zu records\n", parsed.fields().size(), parsed.recordCount());
    checkRewrite(parsed);
    const std::vector<DbfField> fields = parsed.fields();
    // One column, picked by the input, is also found by its name: the
    // first column of that name.
    const std::size_t picked = size % fields.size();
    FUZZ_CHECK(table.column(fields[picked].name).index() <= picked);
    Texts firstRow, lastRow;
    const std::size_t rows = scan(table, fields, firstRow, lastRow, picked);
    if (rows == 0) return 0;

    // The first row copied to a new last record: the engine's bytes of the
    // grown table must read back, through the table service, with that
    // record last and reading as the first row does.
    std::size_t first = 0;
    while (parsed.isDeleted(first)) ++first;
    const std::size_t added = parsed.appendBlank();
    for (std::size_t f = 0; f < fields.size(); ++f) parsed.setValue(added, f, parsed.value(first, f));
    const std::optional<Table> grown = attempt([&] { return Table::fromBytes("FUZZ", parsed.bytes()); });
    FUZZ_CHECK(grown.has_value());
    FUZZ_CHECK(scan(*grown, fields, firstRow, lastRow, std::nullopt) == rows + 1);
    FUZZ_CHECK(lastRow == firstRow);
    return 0;
}
