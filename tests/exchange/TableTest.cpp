// The table service over the dBase engine: create and replace, finding files
// without regard to letter case, appending and reading back, the text and
// number rules, the messages, and locks against other programs.
#include "exchange/Error.h"
#include "exchange/Table.h"
#include "formats/DbfFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs f and returns the text of any Error it throws, or the marker "(sin error)" when it returns
// normally, so one string comparison covers both outcomes. Exceptions of other types pass through
// uncaught.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(sin error)";
}

// Collects only the names of the directory's direct entries, in their exact letter case, into a
// set so that comparisons ignore listing order but catch every spelling left behind.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A table file with these fields and raw field values; rows listed in
// `deleted` (0-based) carry the deletion mark.
void writeTable(const fs::path& path, std::vector<DbfField> fields,
                const std::vector<std::vector<std::string>>& rows,
                const std::set<std::size_t>& deleted = {}) {
    // The count is taken before fields is moved into DbfFile::create, since the vector may be
    // empty after the move.
    const std::size_t fieldCount = fields.size();
    DbfFile file = DbfFile::create(std::move(fields), path);
    for (const auto& row : rows) {
        const std::size_t r = file.appendBlank();
        for (std::size_t f = 0; f < row.size(); ++f) file.setValue(r, f, row[f]);
    }
    std::string bytes = file.bytes();
    // A 32-byte file header, one 32-byte descriptor per field and a one-byte terminator: with two
    // fields that is 32 + 64 + 1 = 97 bytes.
    const std::size_t headerLength = 32 + 32 * fieldCount + 1;
    // Each record's length comes from the bytes after the header, less one trailing byte, shared
    // evenly over the rows: 15 such bytes over 3 rows gives 5. With no rows the length stays 0.
    const std::size_t recordLength = rows.empty() ? 0 : (bytes.size() - headerLength - 1) / rows.size();
    // The first byte of each record is its deletion flag; r is the 0-based physical position, so
    // setting '*' there marks that row deleted.
    for (std::size_t r : deleted) bytes[headerLength + r * recordLength] = '*';
    test::writeFile(path, bytes);
}

// A column's text in the table's first row.
std::string firstText(const Table& table, std::string_view column) {
    // A fresh range is taken on every call, so this always reads the first live row, not a
    // position left over from an earlier range; "(sin filas)" marks an empty table.
    const Table::Rows rows = table.rows();
    if (rows.empty()) return "(sin filas)";
    return (*rows.begin()).text(table.column(column));
}

// The raw bytes of one field as they reached the disk.
std::string storedValue(const fs::path& path, std::size_t row, std::size_t field) {
    // Parses the file as it now is on disk and returns the field's bytes untrimmed, so tests see
    // the padding, width and sign exactly as written.
    return std::string(DbfFile::parse(test::readFile(path), path).value(row, field));
}

// --- create ---

TEST(TableTest, CreateReplacesEverySpellingAndNamesTheFileAsGiven) {
    // The name passed to Table, the spelling the new file must get on disk, and the full set of
    // files expected after create().
    struct Case {
        const char* given;
        const char* onDisk;
        std::set<std::string> left;
    };
    // Every spelling of the given table's name is replaced by one file with the given spelling,
    // and ".DBF" is added when no extension is given. Files of other tables stay: for "PROFT",
    // proft.dbf becomes PROFT.DBF while both asignomt spellings remain.
    const Case cases[] = {
        {"ASIGNOMT.DBF", "ASIGNOMT.DBF", {"ASIGNOMT.DBF", "proft.dbf", "AULAT.DBF"}},
        {"PROFT", "PROFT.DBF", {"asignomt.dbf", "AsigNomt.Dbf", "PROFT.DBF", "AULAT.DBF"}},
        {"aulat.dbf", "aulat.dbf", {"asignomt.dbf", "AsigNomt.Dbf", "proft.dbf", "aulat.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TempDir dir;
        // These files hold no table at all, so create() must replace them without trying to parse
        // them.
        for (const char* name : {"asignomt.dbf", "AsigNomt.Dbf", "proft.dbf", "AULAT.DBF"})
            test::writeFile(dir / name, "not even a table");
        Table table(dir.path(), c.given, Table::Access::Shared);
        table.defineColumns({{"COD", ColumnType::String, 4}, {"DNI", ColumnType::Integer, 0}});
        table.create();
        // create() leaves the table closed; open() is needed before rows can be read or appended.
        EXPECT_FALSE(table.isOpen());
        EXPECT_EQ(filesIn(dir.path()), c.left);

        table.open();
        EXPECT_TRUE(table.rows().empty());
        EXPECT_EQ(table.rowCount(), 0u);
        // Column lookup ignores letter case, and index() is the 0-based position among the defined
        // columns.
        EXPECT_EQ(table.column("dni").index(), 1u);
        EXPECT_TRUE(fs::is_regular_file(dir / c.onDisk));
    }
}

TEST(TableTest, CreateFailsInMissingDirectoryAndWithBadColumns) {
    TempDir dir;
    Table missing(dir / "MTEMP", "ASIGT.DBF", Table::Access::Shared);
    missing.defineColumns({{"COD", ColumnType::String, 4}});
    // Create messages name the table without its extension, and this one quotes the missing
    // directory in full.
    EXPECT_EQ(errorOf([&] { missing.create(); }),
              "No se puede crear la tabla ASIGT: no existe el directorio '" + (dir / "MTEMP").string() + "'");

    Table bad(dir.path(), "ASIGT.DBF", Table::Access::Shared);
    // A String column of width 0 is rejected before any file is written.
    bad.defineColumns({{"COD", ColumnType::String, 0}});
    EXPECT_EQ(errorOf([&] { bad.create(); }),
              "No se puede crear la tabla ASIGT: el campo 'COD' tiene un tamaño no válido (0)");
    bad.defineColumns({});
    EXPECT_EQ(errorOf([&] { bad.create(); }), "No se puede crear la tabla ASIGT: la tabla no tiene campos");
    // No failed create left a file behind.
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// --- append, read back ---

TEST(TableTest, AppendedRowsComeBackInOrderAcrossSessions) {
    TempDir dir;
    {
        Table table(dir.path(), "ASIGT.DBF", Table::Access::Shared);
        table.defineColumns({{"CASIG", ColumnType::String, 4},
                             {"HORAS", ColumnType::Float, 0},
                             {"NUM", ColumnType::Integer, 0},
                             {"SESIONES", ColumnType::String, 20}});
        table.create();
        table.open();
        // Column handles are looked up once and reused for every appended row.
        const auto casig = table.column("CASIG"), horas = table.column("HORAS"), num = table.column("NUM");
        std::size_t number = 0;
        for (const char* code : {"MAT1", "LEN2", "HIS3"}) {
            Table::NewRow row = table.appendRow();
            // Record numbers are 1-based and follow append order, so the rows get 1, 2 and 3.
            EXPECT_EQ(row.recordNumber(), ++number);
            row.setText(casig, code);
            row.setNumber(horas, 2.5);
            // The new row reads back as the column holds it.
            EXPECT_EQ(row.text(casig), code);
            EXPECT_EQ(row.number(horas), 2.5);
            // An Integer column that was never set reads as empty text but as the integer 0.
            EXPECT_EQ(row.text(num), "");
            EXPECT_EQ(row.integer(num), 0);
        }
        EXPECT_EQ(table.rowCount(), 3u);
        table.close();
        table.close();  // closing a closed table does nothing
    }
    // Row and field are 0-based. The Float column is stored 20 characters wide and right-aligned
    // with six decimals; the Integer column, never set, is 11 blanks.
    EXPECT_EQ(storedValue(dir / "ASIGT.DBF", 0, 1), "            2.500000");
    EXPECT_EQ(storedValue(dir / "ASIGT.DBF", 2, 2), "           ");

    {
        // A second session adds to the rows already there.
        Table table(dir.path(), "asigt", Table::Access::Exclusive);
        table.open();
        table.appendRow().setText(table.column("CASIG"), "GEO4");
        table.close();
    }
    Table table(dir.path(), "ASIGT", Table::Access::Exclusive);
    table.open();
    const auto casig = table.column("CASIG");
    // Rows appended after the range was taken are not in it; and a session
    // that ends without close() drops its rows.
    const Table::Rows rows = table.rows();
    // The range was taken before this append; "XXXX" is never saved because this table is never
    // closed.
    table.appendRow().setText(casig, "XXXX");
    std::vector<std::string> codes;
    for (const auto& row : rows) codes.push_back(row.text(casig));
    // The second session's row follows the first session's three.
    EXPECT_EQ(codes, (std::vector<std::string>{"MAT1", "LEN2", "HIS3", "GEO4"}));
    // Neither save nor the unclosed session leaves any extra file beside the table.
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"ASIGT.DBF"});
}

// Only a row that appendRow() started takes values; the rows of a table are
// read-only.
template <typename R>
concept TakesValues = requires(R& row, Table::Column column) {
    row.setText(column, "");
    row.setNumber(column, 0.0);
};
// Checked at compile time, so the build fails if Row gains setters or NewRow loses them.
static_assert(TakesValues<Table::NewRow> && !TakesValues<Table::Row>);

TEST(TableTest, WritesCutPadAndFormatValues) {
    TempDir dir;
    Table table(dir.path(), "T.DBF", Table::Access::Shared);
    table.defineColumns(
        {{"TXT", ColumnType::String, 4}, {"REAL", ColumnType::Float, 0}, {"ENTERO", ColumnType::Integer, 0}});
    table.create();
    table.open();
    const Table::Column columns[] = {table.column("TXT"), table.column("REAL"), table.column("ENTERO")};

    struct Case {
        std::size_t column;
        std::variant<std::string, double> value;
        std::string stored, read;
    };
    // Column index, value passed to setText or setNumber, bytes expected on disk, and text read
    // back. Text is cut or right-padded to width 4, and reading drops trailing but not leading
    // spaces (" 1"). Floats use 20 characters and six decimals, "-0" is stored as 0, a comma is
    // accepted as the decimal point, and reading drops trailing zeros. The Integer column stores
    // 2.5 as 2.
    const Case cases[] = {
        {0, "ABCDEFG", "ABCD", "ABCD"},
        {0, " 1", " 1  ", " 1"},
        {0, "", "    ", ""},
        {0, "a b", "a b ", "a b"},
        {0, 2.5, "2.5 ", "2.5"},
        {1, 2.5, "            2.500000", "2.5"},
        {1, 0.1, "            0.100000", "0.1"},
        {1, -0.0, "            0.000000", "0"},
        {1, -1234567.125, "     -1234567.125000", "-1234567.125"},
        {1, 1e12, "1000000000000.000000", "1000000000000"},
        {1, std::string("3,25"), "            3.250000", "3.25"},
        {1, std::string(""), std::string(20, ' '), ""},
        {2, 7.0, "          7", "7"},
        {2, -123.0, "       -123", "-123"},
        {2, 2.5, "          2", "2"},
    };
    // Each case gets its own new row, so physical row i holds case i, which the checks after
    // reopening rely on.
    for (const Case& c : cases) {
        Table::NewRow row = table.appendRow();
        if (const auto* text = std::get_if<std::string>(&c.value))
            row.setText(columns[c.column], *text);
        else
            row.setNumber(columns[c.column], std::get<double>(c.value));
    }
    // After 15 cases this is the 16th row, hence "fila 16" in the message below.
    Table::NewRow row = table.appendRow();
    // 1e15 needs 16 digits, more than the 11-character Integer field; 1e20 plus its six decimals
    // overflows the 20-character Float field. Both errors are thrown before anything is written.
    EXPECT_EQ(errorOf([&] { row.setNumber(columns[2], 1e15); }),
              "El valor 1000000000000000 no cabe en el campo 'ENTERO' de T");
    EXPECT_EQ(errorOf([&] { row.setNumber(columns[1], 1e20); }),
              "El valor 100000000000000000000 no cabe en el campo 'REAL' de T");
    EXPECT_EQ(errorOf([&] { row.setText(columns[1], "dos"); }),
              "'dos' no es un valor de punto flotante válido en el campo 'REAL' de la fila 16 de T");
    table.close();
    // Once the table is closed, both reading and appending are refused with the same message.
    EXPECT_EQ(errorOf([&] { table.rows(); }), "La tabla T no está abierta");
    EXPECT_EQ(errorOf([&] { table.appendRow(); }), "La tabla T no está abierta");

    // Reopening reads what close() saved.
    table.open();
    const Table::Rows rows = table.rows();
    auto read = rows.begin();
    for (std::size_t i = 0; i < std::size(cases); ++i, ++read) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(read == rows.end());
        EXPECT_EQ(storedValue(dir / "T.DBF", i, cases[i].column), cases[i].stored);
        EXPECT_EQ((*read).text(columns[cases[i].column]), cases[i].read);
    }
}

// --- reading rules ---

enum class Bad { NotInteger, OutOfRange, NotFloat };
using IntegerResult = std::variant<std::int32_t, Bad>;
using FloatResult = std::variant<double, Bad>;

// Column holding the raw value (the row's other fields stay blank), the text read back, and the
// outcome of integer() and of number().
TEST(TableTest, ReadsTextAndNumbersByTheRules) {
    struct Case {
        std::size_t column;
        std::string raw;
        std::string text;
        IntegerResult integer;
        FloatResult real;
    };
    // These indexes follow the field order given to writeTable below.
    const std::size_t TXT = 0, NUM = 1, ENT = 2, LOG = 3, FEC = 4;
    // In text, integer() takes one optional sign and surrounding spaces but no decimals, and
    // number() also takes a comma or an exponent; inf, nan, hex and overflowing exponents are
    // rejected. -2147483647 - 1 spells the int32 minimum without an out-of-range literal. For
    // numeric fields a blank or all-star field reads as 0, and integer() sends ties to even (2.5
    // gives 2, 3.5 gives 4, -2.5 gives -2). Logical fields read y/n as T/F and unknown as empty,
    // and are never numbers.
    const Case cases[] = {
        {TXT, "1", "1", 1, 1.0},
        {TXT, "  1", "  1", 1, 1.0},
        {TXT, "", "", Bad::NotInteger, Bad::NotFloat},
        {TXT, "4h", "4h", Bad::NotInteger, Bad::NotFloat},
        {TXT, "1 2", "1 2", Bad::NotInteger, Bad::NotFloat},
        {TXT, "-3", "-3", -3, -3.0},
        {TXT, "+7", "+7", 7, 7.0},
        {TXT, "+-7", "+-7", Bad::NotInteger, Bad::NotFloat},
        {TXT, "2,5", "2,5", Bad::NotInteger, 2.5},
        {TXT, " .5", " .5", Bad::NotInteger, 0.5},
        {TXT, "1.5e3", "1.5e3", Bad::NotInteger, 1500.0},
        {TXT, "2147483647", "2147483647", 2147483647, 2147483647.0},
        {TXT, "-2147483648", "-2147483648", -2147483647 - 1, -2147483648.0},
        {TXT, "2147483648", "2147483648", Bad::OutOfRange, 2147483648.0},
        {TXT, "99999999999", "99999999999", Bad::OutOfRange, 99999999999.0},
        {TXT, "inf", "inf", Bad::NotInteger, Bad::NotFloat},
        {TXT, "nan", "nan", Bad::NotInteger, Bad::NotFloat},
        {TXT, "0x10", "0x10", Bad::NotInteger, Bad::NotFloat},
        {TXT, "1e999", "1e999", Bad::NotInteger, Bad::NotFloat},
        {NUM, "", "", 0, 0.0},
        {NUM, "            2.000000", "2", 2, 2.0},
        {NUM, "            2.500000", "2.5", 2, 2.5},
        {NUM, "            3.500000", "3.5", 4, 3.5},
        {NUM, "           -2.500000", "-2.5", -2, -2.5},
        {NUM, "           -2.600000", "-2.6", -3, -2.6},
        {NUM, "            0.100000", "0.1", 0, 0.1},
        {NUM, "  99999999999.000000", "99999999999", Bad::OutOfRange, 99999999999.0},
        {NUM, "************", "", 0, 0.0},
        {NUM, "          abc", "abc", Bad::NotInteger, Bad::NotFloat},
        {ENT, "          7", "7", 7, 7.0},
        {ENT, "         -0", "0", 0, 0.0},
        {LOG, "T", "T", Bad::NotInteger, Bad::NotFloat},
        {LOG, "y", "T", Bad::NotInteger, Bad::NotFloat},
        {LOG, "n", "F", Bad::NotInteger, Bad::NotFloat},
        {LOG, "?", "", Bad::NotInteger, Bad::NotFloat},
        {FEC, "20240131", "20240131", 20240131, 20240131.0},
        {FEC, "", "", Bad::NotInteger, Bad::NotFloat},
    };
    const char* names[] = {"TXT", "NUM", "ENT", "LOG", "FEC"};
    std::vector<std::vector<std::string>> rows;
    for (const Case& c : cases) {
        // Five fields per row, all empty except the one under test.
        std::vector<std::string> row(5);
        row[c.column] = c.raw;
        rows.push_back(row);
    }
    TempDir dir;
    // Field name, dBase type letter (C character, N numeric, L logical, D date), width and, for N
    // fields, decimals.
    writeTable(dir / "NUMS.DBF",
               {{"TXT", 'C', 12}, {"NUM", 'N', 20, 6}, {"ENT", 'N', 11}, {"LOG", 'L', 1}, {"FEC", 'D', 8}},
               rows);

    Table table(dir.path(), "NUMS", Table::Access::Exclusive);
    table.open();
    const Table::Rows stored = table.rows();
    auto row = stored.begin();
    // The row iterator advances with the case index, so case i is record i + 1, which is the
    // number the messages must give.
    for (std::size_t i = 0; i < std::size(cases); ++i, ++row) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(names[c.column]) + " '" + c.raw + "'");
        ASSERT_FALSE(row == stored.end());
        const Table::Row read = *row;
        const Table::Column column = table.column(names[c.column]);
        EXPECT_EQ(read.text(column), c.text);
        auto message = [&](Bad bad) {
            const char* problem = bad == Bad::NotInteger   ? "no es un valor entero válido"
                                  : bad == Bad::OutOfRange ? "está fuera del rango de los enteros"
                                                           : "no es un valor de punto flotante válido";
            // Messages about a numeric field quote the raw value with leading spaces stripped ("
            // abc" becomes "abc"); for other fields they quote the text as read.
            const std::string shown = c.column == NUM ? c.raw.substr(c.raw.find_first_not_of(' ')) : c.text;
            return "'" + shown + "' " + problem + " en el campo '" + names[c.column] + "' de la fila " +
                   std::to_string(i + 1) + " de NUMS";
        };
        if (const auto* value = std::get_if<std::int32_t>(&c.integer))
            EXPECT_EQ(read.integer(column), *value);
        else
            EXPECT_EQ(errorOf([&] { read.integer(column); }), message(std::get<Bad>(c.integer)));
        if (const auto* value = std::get_if<double>(&c.real))
            EXPECT_EQ(read.number(column), *value);
        else
            EXPECT_EQ(errorOf([&] { read.number(column); }), message(std::get<Bad>(c.real)));
    }
    // The table holds no rows beyond the cases.
    EXPECT_TRUE(row == stored.end());
}

TEST(TableTest, SkipsDeletedRowsAndNamesPhysicalRowsInMessages) {
    TempDir dir;
    writeTable(dir / "soluc.dbf",
               {{"CODGRUPO", 'C', 4}, {"DIA", 'C', 2}, {"HORA", 'C', 3}, {"SESIONES", 'N', 5, 1}},
               {{"1A", "1", "2", "  0.5"}, {"2B", "x", "x", ""}, {"3C", "4h", "4h", ""}, {"4D", "", "", ""}},
               {1, 3});
    Table table(dir.path(), "SOLUC", Table::Access::Exclusive);
    table.open();
    const auto codgrupo = table.column("codgrupo"), dia = table.column("DIA"), hora = table.column("HORA"),
               sesiones = table.column("SESIONES");
    // rowCount() counts only rows without the deletion mark.
    EXPECT_EQ(table.rowCount(), 2u);
    std::vector<Table::Row> rows;
    // Row copies stay usable after the temporary range that produced them is gone.
    for (const auto& row : table.rows()) rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(codgrupo), "1A");
    EXPECT_EQ(rows[0].number(sesiones), 0.5);
    EXPECT_EQ(rows[0].recordNumber(), 1u);
    EXPECT_EQ(rows[1].text(codgrupo), "3C");
    // Record numbers keep the physical 1-based position, so "3C" is record 3 though it is the
    // second live row.
    EXPECT_EQ(rows[1].recordNumber(), 3u);
    // Messages give the physical row number 3, not the row's position in the range.
    EXPECT_EQ(errorOf([&] { rows[1].integer(dia); }),
              "'4h' no es un valor entero válido en el campo 'DIA' de la fila 3 de SOLUC");
    EXPECT_EQ(errorOf([&] { rows[1].number(hora); }),
              "'4h' no es un valor de punto flotante válido en el campo 'HORA' de la fila 3 de SOLUC");
    // Each range starts again from the first row.
    EXPECT_EQ(firstText(table, "CODGRUPO"), "1A");
}

TEST(TableTest, MessagesQuoteTableTextAsUtf8) {
    // The table holds Windows-1252 bytes: 0xE1 is "á", 0xD1 "Ñ".
    TempDir dir;
    // The literal is split after "d\xED" because a hex escape takes every following hex digit and
    // would otherwise swallow the "a".
    writeTable(dir / "SOLUC.DBF", {{"A\xD1O", 'C', 6}, {"DIA", 'C', 4}},
               {{"\xE1",
                 "d\xED"
                 "a"}});
    Table table(dir.path(), "SOLUC", Table::Access::Shared);
    table.open();
    const Table::Row row = *table.rows().begin();
    // Taking the first column by position avoids spelling its non-ASCII name in a lookup.
    const Table::Column year = table.columnAt(0), day = table.column("DIA");
    struct Case {
        std::function<void()> read;
        std::string message;
    };
    const Case cases[] = {
        {[&] { row.integer(year); },
         "'á' no es un valor entero válido en el campo 'AÑO' de la fila 1 de SOLUC"},
        {[&] { row.number(year); },
         "'á' no es un valor de punto flotante válido en el campo 'AÑO' de la fila 1 de SOLUC"},
        {[&] { row.integer(day); },
         "'día' no es un valor entero válido en el campo 'DIA' de la fila 1 de SOLUC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both the quoted value and the field name must appear converted to UTF-8.
        EXPECT_EQ(errorOf(c.read), c.message);
    }
}

TEST(TableTest, MessagesForMissingTablesColumnsAndBadFiles) {
    TempDir dir;
    // A table with one field and no rows.
    writeTable(dir / "SOLUC.DBF", {{"CODGRUPO", 'C', 4}}, {});
    {
        Table table(dir.path(), "SOLUC", Table::Access::Exclusive);
        table.open();
        EXPECT_TRUE(table.rows().empty());
        // A missing column is reported with the table's name plus ".DBF".
        EXPECT_EQ(errorOf([&] { table.column("AULA"); }), "No se encuentra el campo 'AULA' en SOLUC.DBF");
        EXPECT_EQ(table.columnCount(), 1u);
        // columnAt takes a 0-based index, but the message counts columns from 1, so index 1 is
        // "número 2".
        EXPECT_EQ(errorOf([&] { table.columnAt(1); }), "La tabla SOLUC no tiene la columna número 2");
    }
    // The table is named by its file, whatever its name's letter case on disk.
    test::writeFile(dir / "diashorast.dbf", test::readFile(dir / "SOLUC.DBF"));
    Table plain(dir.path(), "DIASHORAST", Table::Access::Shared);
    plain.open();
    EXPECT_EQ(errorOf([&] { plain.column("HORA"); }), "No se encuentra el campo 'HORA' en DIASHORAST.DBF");
    fs::remove(dir / "diashorast.dbf");

    Table missing(dir.path(), "DIASHORAST", Table::Access::Exclusive);
    // A missing table is reported with the name as given and the directory searched.
    EXPECT_EQ(errorOf([&] { missing.open(); }),
              "No se encuentra la tabla 'DIASHORAST' en '" + dir.path().string() + "'");
    EXPECT_FALSE(missing.isOpen());

    test::writeFile(dir / "GRUPOST.DBF", "<?xml version=\"1.0\"?><document/>");
    Table garbage(dir.path(), "GRUPOST", Table::Access::Exclusive);
    // A file whose first byte is no known dBase version fails to open, and the message shows that
    // byte in hex.
    EXPECT_EQ(errorOf([&] { garbage.open(); }), "'" + (dir / "GRUPOST.DBF").string() +
                                                    "' no es una tabla dBase válida: versión desconocida "
                                                    "(primer byte 0x3C)");
    // A failed open leaves the table closed.
    EXPECT_FALSE(garbage.isOpen());
}

// --- tables from bytes ---

// A table from bytes in memory reads as the same bytes read from a file, and
// is never written or released.
TEST(TableTest, TableFromBytesReadsAsTheFileWouldAndStaysReadOnly) {
    TempDir dir;
    writeTable(dir / "SOLUC.DBF", {{"ASIG", 'C', 4}, {"DIA", 'N', 11}},
               {{"MAT1", "          1"}, {"LEN2", "         x"}, {"HIS3", "          3"}}, {0});
    // The table comes back already open, with the name given here and no file behind it.
    Table table = Table::fromBytes("SOLUC", test::readFile(dir / "SOLUC.DBF"));
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(table.rowCount(), 2u);
    const auto asig = table.column("ASIG"), dia = table.column("DIA");
    const Table::Row first = *table.rows().begin();
    EXPECT_EQ(first.text(asig), "LEN2");
    // The first live row is physical record 2, because record 1 is deleted.
    EXPECT_EQ(first.recordNumber(), 2u);
    EXPECT_EQ(errorOf([&] { first.integer(dia); }),
              "'x' no es un valor entero válido en el campo 'DIA' de la fila 2 de SOLUC");
    EXPECT_EQ(errorOf([&] { table.column("AULA"); }), "No se encuentra el campo 'AULA' en SOLUC.DBF");
    // A table built from bytes refuses appends.
    EXPECT_EQ(errorOf([&] { table.appendRow(); }), "La tabla SOLUC es de solo lectura");

    // close, lock and open touch no file; the reopened table reads the same bytes again and still
    // skips the deleted row.
    table.close();
    table.lock();
    table.open();
    std::vector<std::string> codes;
    for (const auto& row : table.rows()) codes.push_back(row.text(asig));
    EXPECT_EQ(codes, (std::vector<std::string>{"LEN2", "HIS3"}));
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"SOLUC.DBF"});

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // Empty bytes fail on size before the version is checked. ".DBF" is added to a name given
    // without an extension and kept as is otherwise.
    const Case cases[] = {
        {"DIASHORAST", "",
         "'DIASHORAST.DBF' no es una tabla dBase válida: el archivo tiene 0 bytes, menos que una cabecera"},
        {"GRUPOST.DBF", "<?xml version=\"1.0\"?><document/>",
         "'GRUPOST.DBF' no es una tabla dBase válida: versión desconocida (primer byte 0x3C)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { Table::fromBytes(c.name, c.bytes); }), c.message);
    }
}

// --- locks ---

TEST(TableTest, SharedAndExclusiveUseConflictAsExpected) {
    using A = Table::Access;
    struct Case {
        A first, second;
        bool conflict;
    };
    // Only two shared opens may coexist; any exclusive side conflicts.
    const Case cases[] = {{A::Exclusive, A::Exclusive, true},
                          {A::Exclusive, A::Shared, true},
                          {A::Shared, A::Exclusive, true},
                          {A::Shared, A::Shared, false}};
    TempDir dir;
    writeTable(dir / "PROFT.DBF", {{"ABREV", 'C', 4}}, {{"AB"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.first) * 2 + int(c.second));
        // The locks belong to the open file description, so a second open in
        // the same process conflicts just as another program would.
        Table one(dir.path(), "PROFT", c.first);
        // A different spelling of the same file, so the two objects contend for one lock.
        Table two(dir.path(), "proft.dbf", c.second);
        one.open();
        if (c.conflict) {
            // Messages name the table as this object was given it.
            EXPECT_EQ(errorOf([&] { two.open(); }), "La tabla proft está en uso por otro programa");
            EXPECT_FALSE(two.isOpen());
            // The holder is released so that two.open() below can succeed; in the shared case both
            // stay open together.
            one.close();
        }
        // Locks from the previous case must be gone when the objects leave scope, or the next
        // case's first open would conflict.
        two.open();
        EXPECT_EQ(firstText(two, "ABREV"), "AB");
    }
}

// lock() takes a table as open() does, without reading it: what open()
// reads later is the file as it is then. A table only locked is released by
// close() as an open one is.
TEST(TableTest, LockTakesTheTableWithoutReadingIt) {
    TempDir dir;
    writeTable(dir / "PROFT.DBF", {{"ABREV", 'C', 4}}, {{"AB"}});
    Table reader(dir.path(), "PROFT", Table::Access::Shared);
    // A shared lock is taken, but the table is not read and is not reported open.
    reader.lock();
    EXPECT_FALSE(reader.isOpen());
    Table writer(dir.path(), "PROFT", Table::Access::Exclusive);
    EXPECT_EQ(errorOf([&] { writer.lock(); }), "La tabla PROFT está en uso por otro programa");
    // Both lock() and open() of an exclusive handle are refused while the shared lock is held.
    EXPECT_EQ(errorOf([&] { writer.open(); }), "La tabla PROFT está en uso por otro programa");
    Table otherReader(dir.path(), "PROFT", Table::Access::Shared);
    // A second shared user is allowed beside the lock.
    EXPECT_NO_THROW(otherReader.open());
    otherReader.close();

    // Rewritten in place, which an advisory lock does not prevent.
    writeTable(dir / "PROFT.DBF", {{"ABREV", 'C', 4}}, {{"CD"}});
    // open() reads the file as it is now, with the rewritten row.
    reader.open();
    EXPECT_EQ(firstText(reader, "ABREV"), "CD");
    reader.close();

    reader.lock();
    // close() releases a table that was only locked, which lets the exclusive lock() below
    // succeed.
    reader.close();
    writer.lock();
    // Now the exclusive holder blocks a shared lock.
    EXPECT_EQ(errorOf([&] { reader.lock(); }), "La tabla PROFT está en uso por otro programa");
    writer.open();
    EXPECT_EQ(firstText(writer, "ABREV"), "CD");
    writer.close();

    Table missing(dir.path(), "AULAT", Table::Access::Shared);
    // Locking a missing table fails with the same message as opening it.
    EXPECT_EQ(errorOf([&] { missing.lock(); }),
              "No se encuentra la tabla 'AULAT' en '" + dir.path().string() + "'");
}

TEST(TableTest, TableHeldByAnotherProcessIsNeitherOpenedReplacedNorDeleted) {
    TempDir dir;
    writeTable(dir / "SOLUC.DBF", {{"ASIG", 'C', 4}}, {{"MAT1"}});
    const std::string before = test::readFile(dir / "SOLUC.DBF");

    // "ready" carries the child's report that it holds the table ('x') or failed ('e'); "done"
    // tells the child when to let go.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child holds the table exclusively until the parent writes to "done"; ::_exit ends it
    // without running exit handlers or the test framework's cleanup inherited from the parent.
    if (child == 0) {
        char c = 0;
        try {
            Table held(dir.path(), "SOLUC", Table::Access::Exclusive);
            held.open();
            c = 'x';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1);
        } catch (...) {
            (void)!::write(ready[1], "e", 1);
        }
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has taken its lock, so the checks below meet a held table.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'x');

    Table shared(dir.path(), "SOLUC", Table::Access::Shared);
    EXPECT_EQ(errorOf([&] { shared.open(); }), "La tabla SOLUC está en uso por otro programa");
    Table replacing(dir.path(), "soluc.dbf", Table::Access::Shared);
    replacing.defineColumns({{"ASIG", ColumnType::String, 4}});
    // create() refuses to replace a held table, and its message names the table as given, without
    // extension.
    EXPECT_EQ(errorOf([&] { replacing.create(); }), "La tabla soluc está en uso por otro programa");
    // Removing a held table throws nothing and leaves the file in place with the same bytes.
    removeTableFile(dir.path(), "SOLUC.DBF");
    EXPECT_EQ(test::readFile(dir / "SOLUC.DBF"), before);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"SOLUC.DBF"});

    // Lets the child release the table and exit, then reaps it and closes every pipe end.
    ASSERT_EQ(::write(done[1], "q", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

    // Once the child has exited, its lock is gone and the earlier shared handle can open.
    shared.open();
    EXPECT_EQ(firstText(shared, "ASIG"), "MAT1");
}

TEST(TableTest, RemoveTableFileDeletesEverySpelling) {
    TempDir dir;
    for (const char* name :
         {"asignomt.dbf", "AsigNomt.DBF", "ASIGNOMT.mdx", "AsigNomt.MDX", "ASIGNOMT.TXT", "PROFT.DBF"})
        test::writeFile(dir / name, "x");
    // Both .dbf spellings go; files with other extensions stay.
    removeTableFile(dir.path(), "ASIGNOMT.DBF");
    EXPECT_EQ(filesIn(dir.path()),
              (std::set<std::string>{"ASIGNOMT.mdx", "AsigNomt.MDX", "ASIGNOMT.TXT", "PROFT.DBF"}));
    // The extension in the given name selects the files, in any letter case, so both index
    // spellings go.
    removeTableFile(dir.path(), "ASIGNOMT.MDX");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"ASIGNOMT.TXT", "PROFT.DBF"}));
    // Neither a missing table nor a missing directory throws.
    removeTableFile(dir.path(), "ASIGNOMT.DBF");  // nothing there: silent
    removeTableFile(dir / "MTEMP", "ASIGNOMT.DBF");

    // A table this process holds open is left in place, as for another program.
    writeTable(dir / "PROFT.DBF", {{"ABREV", 'C', 4}}, {});
    Table open(dir.path(), "PROFT", Table::Access::Shared);
    open.open();
    // A table this process holds is kept until it is closed.
    removeTableFile(dir.path(), "PROFT.DBF");
    EXPECT_TRUE(fs::exists(dir / "PROFT.DBF"));
    open.close();
    removeTableFile(dir.path(), "PROFT.DBF");
    EXPECT_FALSE(fs::exists(dir / "PROFT.DBF"));
}

// --- read-only tables ---

TEST(TableTest, ReadOnlyTableIsNeitherReplacedNorDeleted) {
    // Windows refuses to delete or overwrite a read-only file; so do we, for
    // every spelling of the table's name.
    for (const char* readOnlyName : {"PROFT.DBF", "proft.dbf"}) {
        // In the second pass PROFT.DBF stays writable and a read-only lowercase copy sits beside
        // it.
        SCOPED_TRACE(readOnlyName);
        TempDir dir;
        writeTable(dir / "PROFT.DBF", {{"ABREV", 'C', 4}}, {{"AB"}});
        if (!fs::exists(dir / readOnlyName)) fs::copy_file(dir / "PROFT.DBF", dir / readOnlyName);
        // Mode 0444 removes write permission for everyone.
        ASSERT_EQ(::chmod((dir / readOnlyName).c_str(), 0444), 0);
        const auto before = test::snapshotFiles(dir.path());

        for (const char* given : {"PROFT", "PROFT.DBF", "Proft.dbf"}) {
            SCOPED_TRACE(given);
            // The first five characters are the name without extension in its given letter case,
            // which is how messages name the table.
            const std::string shown = std::string(given).substr(0, 5);
            EXPECT_EQ(errorOf([&] { requireReplaceable(dir.path(), given); }),
                      "La tabla " + shown + " es de solo lectura");
            Table table(dir.path(), given, Table::Access::Shared);
            table.defineColumns({{"ABREV", ColumnType::String, 4}});
            EXPECT_EQ(errorOf([&] { table.create(); }), "La tabla " + shown + " es de solo lectura");
        }
        // Neither check nor create changed any file, not even the writable spelling in the second
        // pass.
        EXPECT_TRUE(test::snapshotFiles(dir.path()) == before) << "changed";
        removeTableFile(dir.path(), "PROFT.DBF");
        // Removal takes writable spellings and leaves only the read-only one, byte for byte.
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{readOnlyName});
        EXPECT_EQ(test::readFile(dir / readOnlyName), before.at(readOnlyName));

        // Other tables, and a table that is not there, are no obstacle.
        EXPECT_EQ(errorOf([&] { requireReplaceable(dir.path(), "AULAT"); }), "(sin error)");
        EXPECT_EQ(errorOf([&] { requireReplaceable(dir / "MTEMP", "PROFT"); }), "(sin error)");
        // Once write permission is back, the table counts as replaceable and is removed.
        ASSERT_EQ(::chmod((dir / readOnlyName).c_str(), 0644), 0);
        EXPECT_EQ(errorOf([&] { requireReplaceable(dir.path(), "PROFT"); }), "(sin error)");
        removeTableFile(dir.path(), "PROFT.DBF");
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// --- failed save ---

TEST(TableTest, FailedSaveNamesTheTableAndKeepsTheOldFile) {
    TempDir dir;
    // Each 100-character record makes 100 appended rows need about 10,000 bytes, well over the
    // 4,096-byte limit set in the child.
    writeTable(dir / "ASIGT.DBF", {{"CASIG", 'C', 100}}, {{"MAT1"}});
    const std::string before = test::readFile(dir / "ASIGT.DBF");

    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit makes the write fail with EFBIG, as a full or
        // limited disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = "(sin error)";
        try {
            Table table(dir.path(), "ASIGT", Table::Access::Exclusive);
            table.open();
            const auto casig = table.column("CASIG");
            // The appends themselves must not fail: the expected message comes from close(), not
            // from the catch below.
            for (int i = 0; i < 100; ++i) table.appendRow().setText(casig, "fila " + std::to_string(i));
            message = errorOf([&] { table.close(); });
            // The expected message has no suffix, so a failed save must still leave the table
            // closed.
            if (table.isOpen()) message += " (sigue abierta)";
        } catch (const Error& e) {
            message = std::string("antes de cerrar: ") + e.what();
        }
        (void)!::write(result[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string message;
    char buffer[512];
    // Reads until end of file, since the message may arrive in more than one piece.
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, std::size_t(n));
    ::close(result[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_EQ(message, "No se puede guardar la tabla ASIGT: '" + (dir / "ASIGT.DBF").string() +
                           "' supera el tamaño máximo de archivo permitido");
    // The failed save kept the old bytes and left no other file in the directory.
    EXPECT_EQ(test::readFile(dir / "ASIGT.DBF"), before);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"ASIGT.DBF"});
}

}  // namespace
}  // namespace lantrevo
