// fuzz_dbf_reader: any bytes as a table file, read through the table service
// as the runs read the exchange tables, then appended to and read again. A
// refused file must give FormatError from the engine and lantrevo::Error from
// the table service; any other exception escaping, a sanitizer report or a
// failed check is a finding.
#include "DbfFile.h"
#include "Error.h"
#include "FormatError.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "Table.h"
#include "TempDir.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

template <typename Read>
auto attempt(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Error&) {
        return std::nullopt;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// N and F columns and the binary number types.
bool isNumeric(FieldKind kind) {
    return kind != FieldKind::Text && kind != FieldKind::Logical && kind != FieldKind::Date;
}

// Every column of the current row as text, integer and float, with the
// agreements between the three that hold whatever the bytes.
std::vector<std::optional<std::string>> readRow(const Table& table,
                                                const std::vector<DbfField>& fields) {
    std::vector<std::optional<std::string>> texts;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const auto text = attempt([&] { return table.asString(c); });
        const auto integer = attempt([&] { return table.asInteger(c); });
        const auto real = attempt([&] { return table.asFloat(c); });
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
        texts.push_back(text);
    }
    return texts;
}

std::size_t scan(Table& table, const std::vector<DbfField>& fields,
                 std::vector<std::optional<std::string>>* firstRow) {
    std::size_t rows = 0;
    for (table.first(); !table.eof(); table.next()) {
        auto texts = readRow(table, fields);
        if (rows++ == 0 && firstRow) *firstRow = std::move(texts);
    }
    FUZZ_CHECK(rows == table.rowCount());
    return rows;
}

// A table the engine reads must survive a rewrite by the engine unchanged.
void checkRewrite(const DbfFile& file) {
    const std::optional<DbfFile> again =
        attempt([&] { return DbfFile::parse(file.bytes(), file.path()); });
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->recordCount() == file.recordCount());
    FUZZ_CHECK(again->fields().size() == file.fields().size());
    for (std::size_t f = 0; f < file.fields().size(); ++f) {
        FUZZ_CHECK(again->fields()[f].kind == file.fields()[f].kind);
        FUZZ_CHECK(again->fields()[f].length == file.fields()[f].length);
    }
    for (std::size_t r = 0; r < file.recordCount(); ++r) {
        FUZZ_CHECK(again->isDeleted(r) == file.isDeleted(r));
        for (std::size_t f = 0; f < file.fields().size(); ++f)
            FUZZ_CHECK(again->value(r, f) == file.value(r, f));
    }
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    const std::string bytes = fuzz::asBytes(data, size);
    const std::filesystem::path dir = fuzz::freshDir("dbf");
    test::writeFile(dir / "FUZZ.DBF", bytes);

    const std::optional<DbfFile> parsed = attempt([&] { return DbfFile::parse(bytes, "FUZZ.DBF"); });
    std::vector<DbfField> fields;
    std::size_t rows = 0;
    std::vector<std::optional<std::string>> firstRow;
    {
        Table table(dir, "FUZZ", Table::Access::Shared);
        const bool opened = attempt([&] {
                                table.open();
                                return true;
                            }).has_value();
        // The table service and the engine judge the same bytes alike.
        FUZZ_CHECK(opened == parsed.has_value());
        if (!opened) return 0;
        if (fuzz::verbose())
            std::fprintf(stderr, "dbf: %zu fields, %zu records\n", parsed->fields().size(),
                         parsed->recordCount());
        checkRewrite(*parsed);
        fields = parsed->fields();
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::size_t found = table.column(fields[c].name);
            FUZZ_CHECK(found <= c);
        }
        rows = scan(table, fields, &firstRow);
        table.close();
    }

    // Append a copy of the first row's texts; what the engine accepted to
    // write it must read back.
    Table table(dir, "FUZZ", Table::Access::Exclusive);
    table.open();
    table.append();
    std::vector<std::optional<std::string>> written(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (c >= firstRow.size() || !firstRow[c]) continue;
        if (attempt([&] {
                table.setString(c, *firstRow[c]);
                return true;
            }))
            written[c] = firstRow[c];
    }
    table.post();
    if (!attempt([&] {
            table.close();
            return true;
        }))
        return 0;  // e.g. a header too long to write back

    Table reread(dir, "FUZZ", Table::Access::Shared);
    FUZZ_CHECK(attempt([&] {
        reread.open();
        return true;
    }));
    std::vector<std::optional<std::string>> lastRow;
    std::size_t count = 0;
    for (reread.first(); !reread.eof(); reread.next()) {
        ++count;
        lastRow = readRow(reread, fields);
    }
    FUZZ_CHECK(count == rows + 1);
    for (std::size_t c = 0; c < fields.size(); ++c)
        if (written[c] && !isNumeric(fields[c].kind)) FUZZ_CHECK(lastRow[c] == written[c]);
    return 0;
}
