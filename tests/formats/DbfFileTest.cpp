// The dBase engine: files by other writers read correctly, ours read by other
// readers, binary columns of FoxPro and level-7 tables, and files that are no
// valid table refused with a message that names them.
#include "exchange/FileErrors.h"
#include "exchange/Table.h"
#include "formats/DbfFile.h"
#include "formats/FormatError.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lantrevo {
namespace {

using test::TempDir;

// --- A table writer of its own, independent of the engine ---

struct FieldSpec {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

struct Layout {
    unsigned char version = 0x03;
    std::string languageDriver = "DBWINUS0";  // level 7 only
    std::vector<FieldSpec> fields;
    std::vector<std::string> records;  // each with its deletion flag
    std::string afterTerminator;       // e.g. FoxPro's backlink area
    std::optional<std::size_t> headerLength, recordLength, recordCount;
    bool endMarker = true;
};

void put16(std::string& s, std::size_t at, std::size_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8 & 0xFF);
}

// The published layouts. dBase III/IV and FoxPro: a 32-byte header, then
// 32-byte descriptors with the name in bytes 0-10, the type at 11, the length
// at 16 and the decimal count at 17. Level 7: a 68-byte header whose bytes
// 32-63 name the language driver (64-67 reserved), then 48-byte descriptors
// with the name in bytes 0-31, the type at 32, the length at 33 and the
// decimal count at 34.
std::string build(const Layout& l) {
    const bool level7 = (l.version & 0x07) == 4;
    const std::size_t fixed = level7 ? 68 : 32, desc = level7 ? 48 : 32;
    const std::size_t typeAt = level7 ? 32 : 11, lengthAt = level7 ? 33 : 16, decimalsAt = level7 ? 34 : 17;
    std::string h(fixed, '\0');
    h[0] = char(l.version);
    h[1] = 124;
    h[2] = 5;
    h[3] = 17;
    if (level7) h.replace(32, l.languageDriver.size(), l.languageDriver);
    std::size_t recordLength = 1;
    for (const FieldSpec& f : l.fields) {
        std::string d(desc, '\0');
        d.replace(0, f.name.size(), f.name);
        d[typeAt] = f.type;
        d[lengthAt] = char(f.length);
        d[decimalsAt] = char(f.decimals);
        h += d;
        recordLength += std::size_t(f.length);
    }
    h += '\r';
    h += l.afterTerminator;
    const std::size_t count = l.recordCount.value_or(l.records.size());
    for (int i = 0; i < 4; ++i) h[4 + i] = char(count >> (8 * i) & 0xFF);
    put16(h, 8, l.headerLength.value_or(h.size()));
    put16(h, 10, l.recordLength.value_or(recordLength));
    for (const std::string& r : l.records) h += r;
    if (l.endMarker) h += '\x1A';
    return h;
}

std::string le(std::uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i) & 0xFF);
    return s;
}
std::string be(std::uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) s += char(v >> (8 * i) & 0xFF);
    return s;
}
std::string dbase7Long(std::int32_t v) { return be(std::uint32_t(v) ^ 0x80000000u, 4); }
std::string dbase7Double(double v) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    return be(v >= 0 ? bits ^ 0x8000000000000000u : ~bits, 8);
}

DbfFile readFile(const std::filesystem::path& path) {
    UniqueFd fd = openLocked(path, LockMode::Shared);
    EXPECT_TRUE(fd);
    return DbfFile::read(std::move(fd), path, LockMode::Shared);
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

bool hasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string todayBytes() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {char(t.tm_year), char(t.tm_mon + 1), char(t.tm_mday)};
}

// --- Interoperability ---

TEST(DbfFileTest, ReadsTableWrittenByShapelib) {
    if (!hasProgram("dbfcreate") || !hasProgram("dbfadd")) LANTREVO_GTEST_MISSING("shapelib tools missing");
    TempDir dir;
    const std::string base = (dir / "t").string();
    ASSERT_EQ(std::system(("dbfcreate '" + base +
                           "' -s NOMBRE 12 -n HORAS 10 2 -n DIA 4 0 && "
                           "dbfadd '" +
                           base + "' Ana 3.5 2 && dbfadd '" + base +
                           "' '' '' '' && "
                           "dbfadd '" +
                           base + "' '  x' -1.25 7")
                              .c_str()),
              0);

    DbfFile file = readFile(dir / "t.dbf");
    ASSERT_EQ(file.fields().size(), 3u);
    EXPECT_EQ(file.fields()[1].name, "HORAS");
    EXPECT_EQ(file.fields()[1].type, 'N');
    EXPECT_EQ(file.fields()[1].length, 10u);
    EXPECT_EQ(file.fields()[1].decimals, 2);
    EXPECT_EQ(file.fields()[2].offset, 23u);
    ASSERT_EQ(file.recordCount(), 3u);
    EXPECT_EQ(file.value(0, 0), "Ana         ");
    EXPECT_EQ(file.value(0, 1), "      3.50");
    EXPECT_EQ(file.value(2, 2), "   7");

    // Through the table service: shapelib marks empty numbers with asterisks.
    Table table(dir.path(), "T", Table::Access::Shared);
    table.open();
    const auto nombre = table.column("NOMBRE"), horas = table.column("HORAS"), dia = table.column("DIA");
    std::vector<std::string> rows;
    for (const auto& row : table.rows())
        rows.push_back(row.text(nombre) + "|" + row.text(horas) + "|" + std::to_string(row.integer(dia)) +
                       "|" + std::to_string(row.number(horas)));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Ana|3.5|2|3.500000", "||0|0.000000", "  x|-1.25|7|-1.250000"}));
}

TEST(DbfFileTest, OurTablesReadByDbfreadAndDbfdump) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
        LANTREVO_GTEST_MISSING("/usr/bin/python3 has no dbfread");
    TempDir dir;
    const std::string before = todayBytes();
    {
        Table table(dir.path(), "ASIGT.DBF", Table::Access::Shared);
        table.defineColumns({{"CASIG", ColumnType::String, 4},
                             {"NUM", ColumnType::Integer, 0},
                             {"HORAS", ColumnType::Float, 0},
                             {"SESIONES", ColumnType::String, 20}});
        table.create();
        table.open();
        struct Row {
            const char* casig;
            std::optional<double> num, horas;
            const char* sesiones;
        };
        const Row rows[] = {{"MAT1", 7, 2.5, "11"},
                            {"LENGUA", std::nullopt, 0.1, ""},
                            {"\xD1", -3, -1234.5, "1111111111111"},
                            {"", std::nullopt, std::nullopt, ""}};
        const auto casig = table.column("CASIG"), num = table.column("NUM"), horas = table.column("HORAS"),
                   sesiones = table.column("SESIONES");
        for (const Row& row : rows) {
            Table::NewRow newRow = table.appendRow();
            newRow.setText(casig, row.casig);
            if (row.num) newRow.setNumber(num, *row.num);
            if (row.horas) newRow.setNumber(horas, *row.horas);
            newRow.setText(sesiones, row.sesiones);
        }
        table.close();
    }
    const std::string after = todayBytes();
    const std::string bytes = test::readFile(dir / "ASIGT.DBF");
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_TRUE(bytes.substr(1, 3) == before || bytes.substr(1, 3) == after);
    EXPECT_EQ(bytes[28], 0);  // no production index
    EXPECT_EQ(bytes[29], 0x57);
    EXPECT_EQ(bytes[32 + 4 * 32], '\r');
    EXPECT_EQ(bytes.back(), '\x1A');

    const std::string script = (dir / "dump.py").string();
    test::writeFile(script,
                    "import sys, json, dbfread\n"
                    "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
                    "print(t.header.dbversion, t.header.language_driver, t.encoding)\n"
                    "for f in t.fields: print(f.name, f.type, f.length, f.decimal_count)\n"
                    "for r in t: print(json.dumps(list(r.values())))\n");
    EXPECT_EQ(run("/usr/bin/python3 '" + script + "' '" + (dir / "ASIGT.DBF").string() + "'"),
              "3 87 cp1252\n"
              "CASIG C 4 0\n"
              "NUM N 11 0\n"
              "HORAS N 20 6\n"
              "SESIONES C 20 0\n"
              "[\"MAT1\", 7, 2.5, \"11\"]\n"
              "[\"LENG\", null, 0.1, \"\"]\n"
              "[\"\\u00d1\", -3, -1234.5, \"1111111111111\"]\n"
              "[\"\", null, null, \"\"]\n");

    if (!hasProgram("dbfdump")) LANTREVO_GTEST_MISSING("shapelib's dbfdump missing");
    EXPECT_EQ(run("dbfdump -r '" + (dir / "ASIGT.DBF").string() + "' | sed -n 2p"),
              "MAT1  7           2.500000             11                   \n");
}

// --- Binary number columns ---

TEST(DbfFileTest, ReadsLevel7TableWithIntegerTextAndNumberColumns) {
    TempDir dir;
    Layout l;
    l.version = 0x04;
    l.fields = {{"DIA", 'I', 4}, {"ASIGNATURA_DEL_HORARIO", 'C', 6}, {"HORA", 'N', 8, 2}};
    l.records = {" " + dbase7Long(3) + "MAT1  " + "    2.50", " " + dbase7Long(-12) + "  LEN " + "   -1.25",
                 " " + dbase7Long(2000000000) + "      " + "        "};
    const std::string bytes = build(l);
    // The fixture follows the published layout, whatever the engine reads.
    ASSERT_EQ(bytes.size(), 68 + 3 * 48 + 1 + 3 * 19 + 1u);
    EXPECT_EQ(bytes.substr(32, 8), "DBWINUS0");
    EXPECT_EQ(bytes.substr(68 + 48, 22), "ASIGNATURA_DEL_HORARIO");
    EXPECT_EQ(bytes.substr(68 + 2 * 48 + 32, 3), std::string("N\x08\x02"));
    test::writeFile(dir / "SOLUC.DBF", bytes);

    {
        DbfFile file = readFile(dir / "SOLUC.DBF");
        ASSERT_EQ(file.fields().size(), 3u);
        struct Field {
            const char* name;
            char type;
            std::size_t length;
            int decimals;
            std::size_t offset;
        };
        const Field fields[] = {
            {"DIA", 'I', 4, 0, 1}, {"ASIGNATURA_DEL_HORARIO", 'C', 6, 0, 5}, {"HORA", 'N', 8, 2, 11}};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(fields[i].name);
            EXPECT_EQ(file.fields()[i].name, fields[i].name);
            EXPECT_EQ(file.fields()[i].type, fields[i].type);
            EXPECT_EQ(file.fields()[i].length, fields[i].length);
            EXPECT_EQ(file.fields()[i].decimals, fields[i].decimals);
            EXPECT_EQ(file.fields()[i].offset, fields[i].offset);
        }
        ASSERT_EQ(file.recordCount(), 3u);
        EXPECT_EQ(file.binaryNumber(1, 0), -12);
        EXPECT_EQ(file.value(1, 1), "  LEN ");
        EXPECT_EQ(file.value(1, 2), "   -1.25");
    }  // releases the file's shared lock

    struct Row {
        std::string dia;
        std::int32_t diaInteger;
        std::string asignatura;
        std::string hora;
        std::int32_t horaInteger;
        double horaFloat;
    };
    const Row rows[] = {{"3", 3, "MAT1", "2.5", 2, 2.5},
                        {"-12", -12, "  LEN", "-1.25", -1, -1.25},
                        {"2000000000", 2000000000, "", "", 0, 0.0}};
    Table table(dir.path(), "SOLUC", Table::Access::Exclusive);
    table.open();
    const auto dia = table.column("DIA"), asignatura = table.column("asignatura_del_horario"),
               hora = table.column("HORA");
    const Table::Rows stored = table.rows();
    auto next = stored.begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dia);
        ASSERT_FALSE(next == stored.end());
        const Table::Row read = *next++;
        EXPECT_EQ(read.text(dia), row.dia);
        EXPECT_EQ(read.integer(dia), row.diaInteger);
        EXPECT_EQ(read.number(dia), double(row.diaInteger));
        EXPECT_EQ(read.text(asignatura), row.asignatura);
        EXPECT_EQ(read.text(hora), row.hora);
        EXPECT_EQ(read.integer(hora), row.horaInteger);
        EXPECT_EQ(read.number(hora), row.horaFloat);
    }
    EXPECT_TRUE(next == stored.end());
}

TEST(DbfFileTest, ReadsLevel7BinaryColumns) {
    TempDir dir;
    Layout l;
    l.version = 0x04;
    l.fields = {{"A_LONG_NAME_PAST_ELEVEN", 'I', 4},
                {"DOBLE", 'O', 8},
                {"AUTO", '+', 4},
                {"MEMO", 'B', 10},
                {"TXT", 'C', 3}};
    const std::string memo = "         1";
    l.records = {" " + dbase7Long(-5) + dbase7Double(2.5) + dbase7Long(1) + memo + "abc",
                 " " + dbase7Long(0) + dbase7Double(-0.75) + dbase7Long(2) + memo + "   ",
                 " " + dbase7Long(2147483647) + dbase7Double(0) + dbase7Long(3) + memo + "x  ",
                 " " + dbase7Long(-2147483647 - 1) + dbase7Double(-1e300) + dbase7Long(4) + memo + "   "};
    test::writeFile(dir / "L7.DBF", build(l));

    {
        DbfFile file = readFile(dir / "L7.DBF");
        ASSERT_EQ(file.fields().size(), 5u);
        EXPECT_EQ(file.fields()[0].name, "A_LONG_NAME_PAST_ELEVEN");
        EXPECT_EQ(file.fields()[3].kind, FieldKind::Text);  // dBase's B is a memo pointer
        EXPECT_EQ(file.value(0, 4), "abc");
        const double expected[4][3] = {
            {-5, 2.5, 1}, {0, -0.75, 2}, {2147483647, 0, 3}, {-2147483648.0, -1e300, 4}};
        for (std::size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(file.binaryNumber(r, 0), expected[r][0]);
            EXPECT_EQ(file.binaryNumber(r, 1), expected[r][1]);
            EXPECT_EQ(file.binaryNumber(r, 2), expected[r][2]);
        }
    }  // releases the file's shared lock

    Table table(dir.path(), "L7", Table::Access::Exclusive);
    table.open();
    const auto doble = table.column("DOBLE"), longName = table.column("a_long_name_past_eleven");
    auto row = table.rows().begin();
    EXPECT_EQ((*row).text(doble), "2.5");
    EXPECT_EQ((*row).integer(longName), -5);
    ++row;
    EXPECT_EQ((*row).text(doble), "-0.75");
    EXPECT_EQ((*row).integer(doble), -1);
}

TEST(DbfFileTest, ReadsFoxProBinaryColumns) {
    TempDir dir;
    Layout l;
    l.version = 0x30;
    l.fields = {{"ENTERO", 'I', 4}, {"DOBLE", 'B', 8}, {"MONEDA", 'Y', 8}, {"TXT", 'C', 2}};
    l.afterTerminator = std::string(263, '\0');  // FoxPro's backlink area
    l.records = {
        " " + le(std::uint32_t(-42), 4) + le(std::bit_cast<std::uint64_t>(0.5), 8) +
            le(std::uint64_t(125000), 8) + "ok",
        "*" + le(1, 4) + le(std::bit_cast<std::uint64_t>(-3.25), 8) + le(std::uint64_t(-5), 8) + "no"};
    test::writeFile(dir / "FOX.DBF", build(l));

    DbfFile file = readFile(dir / "FOX.DBF");
    EXPECT_EQ(file.binaryNumber(0, 0), -42);
    EXPECT_EQ(file.binaryNumber(0, 1), 0.5);
    EXPECT_EQ(file.binaryNumber(0, 2), 12.5);
    EXPECT_EQ(file.binaryNumber(1, 1), -3.25);
    EXPECT_EQ(file.binaryNumber(1, 2), -0.0005);
    EXPECT_TRUE(file.isDeleted(1));
    EXPECT_EQ(file.value(0, 3), "ok");
}

// --- Files that are no valid table ---

TEST(DbfFileTest, RefusesImpossibleOrTruncatedFiles) {
    Layout good;
    good.fields = {{"COD", 'C', 4}, {"HORAS", 'N', 5, 1}};
    good.records = {" MAT1  2.5", " LEN   3.0"};

    auto with = [&](auto change) {
        Layout l = good;
        change(l);
        return build(l);
    };
    const std::string valid = build(good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"empty file", "", "el archivo tiene 0 bytes, menos que una cabecera"},
        {"text file", "Esto no es una tabla, es un texto cualquiera de prueba.\n",
         "versión desconocida (primer byte 0x45)"},
        {"header cut short", valid.substr(0, 20), "el archivo tiene 20 bytes, menos que una cabecera"},
        {"header longer than file", valid.substr(0, 60),
         "la cabecera dice medir 97 bytes y el archivo tiene 60"},
        {"header length impossible", with([](Layout& l) { l.headerLength = 20; }),
         "la longitud de cabecera 20 es imposible"},
        {"descriptor past the header", with([](Layout& l) { l.headerLength = 80; }),
         "los descriptores de campo pasan del final de la cabecera (80 bytes)"},
        {"no fields", with([](Layout& l) {
             l.fields.clear();
             l.records.clear();
             l.recordLength = 1;
         }),
         "la tabla no tiene campos"},
        {"record length disagrees", with([](Layout& l) { l.recordLength = 12; }),
         "la longitud de fila 12 no coincide con la de sus campos (10)"},
        {"field of length 0", with([](Layout& l) {
             l.fields.push_back({"VACIO", 'C', 0});
         }),
         "el campo 'VACIO' tiene longitud 0"},
        {"level-7 field of length 0, its name in Windows-1252", with([](Layout& l) {
             l.version = 0x04;
             l.fields.push_back({"A\xD1O_DE_INICIO_DEL_CURSO", 'C', 0});
         }),
         "el campo 'AÑO_DE_INICIO_DEL_CURSO' tiene longitud 0"},
        {"truncated records", valid.substr(0, valid.size() - 6),
         "el archivo está truncado: la cabecera anuncia 2 filas y solo caben 1"},
        {"absurd record count", with([](Layout& l) { l.recordCount = 0xFFFFFFFF; }),
         "el archivo está truncado: la cabecera anuncia 4294967295 filas y solo caben 2"},
        {"level 7 header too short", with([](Layout& l) {
             l.version = 0x04;
             l.headerLength = 60;
         }),
         "la longitud de cabecera 60 es imposible"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "MALA.DBF";
        test::writeFile(path, c.bytes);
        try {
            readFile(path);
            ADD_FAILURE() << "no error";
        } catch (const DbfFormatError& e) {
            EXPECT_EQ(dbfProblem(e), c.problem);
        }
        // The same judgement without an exception.
        const auto tried = DbfFile::tryParse(c.bytes, "MALA.DBF");
        ASSERT_TRUE(std::holds_alternative<DbfFormatError>(tried));
        EXPECT_EQ(dbfProblem(std::get<DbfFormatError>(tried)), c.problem);
    }
    const auto tried = DbfFile::tryParse(valid, "BUENA.DBF");
    ASSERT_TRUE(std::holds_alternative<DbfFile>(tried));
    EXPECT_EQ(std::get<DbfFile>(tried).value(1, 0), "LEN ");
}

TEST(DbfFileTest, AcceptsMissingEndMarkerAndTrailingBytes) {
    Layout l;
    l.fields = {{"COD", 'C', 4}};
    l.records = {" ABCD", " EFGH"};
    l.endMarker = false;
    for (const std::string& tail : {std::string(), std::string("\x1A\x1A\x00garbage", 10)}) {
        SCOPED_TRACE(tail.size());
        DbfFile file = DbfFile::parse(build(l) + tail, "T.DBF");
        ASSERT_EQ(file.recordCount(), 2u);
        EXPECT_EQ(file.value(1, 0), "EFGH");
    }
}

TEST(DbfFileTest, SaveKeepsForeignHeaderAndUpdatesCountAndDate) {
    TempDir dir;
    Layout l;
    l.version = 0x30;
    l.fields = {{"ENTERO", 'I', 4}, {"TXT", 'C', 3}};
    l.afterTerminator = std::string(263, '\0');
    l.records = {" " + le(9, 4) + "abc"};
    const std::string original = build(l);
    test::writeFile(dir / "FOX.DBF", original);

    DbfFile file = readFile(dir / "FOX.DBF");
    const std::size_t row = file.appendBlank();
    file.setValue(row, 1, "defgh");
    const std::string before = todayBytes();
    file.save();
    const std::string after = todayBytes();

    const std::string saved = test::readFile(dir / "FOX.DBF");
    const std::size_t headerLength = 32 + 2 * 32 + 1 + 263;
    ASSERT_EQ(saved.size(), headerLength + 2 * 8 + 1);
    EXPECT_TRUE(saved.substr(1, 3) == before || saved.substr(1, 3) == after);
    EXPECT_EQ(saved.substr(4, 4), le(2, 4));
    EXPECT_EQ(saved.substr(8, headerLength - 8), original.substr(8, headerLength - 8));
    EXPECT_EQ(saved.substr(headerLength + 8), "     def\x1A");
    EXPECT_FALSE(std::filesystem::exists(dir / ".FOX.DBF.lantrevo-tmp"));
}

TEST(DbfFileTest, CreateRefusesFieldsItCannotWrite) {
    struct Case {
        DbfField field;
        const char* problem;
    };
    const Case cases[] = {
        {{"NOMBRELARGO", 'C', 4}, "el nombre de campo 'NOMBRELARGO' no es válido"},
        {{"", 'C', 4}, "el nombre de campo '' no es válido"},
        {{"COD", 'C', 0}, "el campo 'COD' tiene un tamaño no válido (0)"},
        {{"COD", 'C', 255}, "el campo 'COD' tiene un tamaño no válido (255)"},
        {{"NUM", 'N', 21}, "el campo 'NUM' tiene un tamaño no válido (21)"},
        {{"NUM", 'N', 5, 4}, "el campo 'NUM' tiene decimales no válidos (4)"},
        {{"MEMO", 'M', 10}, "el campo 'MEMO' es de un tipo no admitido (M)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        try {
            DbfFile::create({c.field}, "T.DBF");
            ADD_FAILURE() << "no error";
        } catch (const DbfFormatError& e) {
            EXPECT_EQ(dbfProblem(e), c.problem);
        }
    }
    EXPECT_EQ(DbfFile::create({{"cod", 'C', 4}}, "T.DBF").fields()[0].name, "COD");
}

}  // namespace
}  // namespace lantrevo
