// Every kind of bad input the runs can meet, each with the exact message the
// user reads and the proof that nothing changed: the document byte for byte
// and every file of the exchange directory. Then the odd inputs that are no
// error, and the host's INI file with unusual line ends.
#include "app/StatusFile.h"
#include "bench/SchoolGenerator.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "export/ExportRun.h"
#include "formats/XmlDocument.h"
#include "import/ImportRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// A school small enough to set up afresh for every case.
const bench::SchoolSize kSmallSchool{12, 4, 3, 20, 5};

test::FileSnapshot snapshot(const fs::path& dir) { return test::snapshotFiles(dir); }

// A small school exported, and its lessons placed by the timetabler: a
// directory from which both runs complete.
struct School {
    TempDir tmp;
    fs::path exchange = tmp / "MTEMP";
    fs::path document = tmp / "saga.xml";
    Session session;
    test::ScriptedFrontend frontend;
    // Another process's run on the same document, while the case runs.
    std::unique_ptr<test::HeldByAnotherProcess> otherRun;

    School() {
        fs::create_directory(exchange);
        session.exchangeOverride = exchange;
        writeFile(document, bench::generateSchool(1, 7, kSmallSchool));
        frontend.nextFile = document.string();
        if (!runExport(session, frontend).completed) throw std::runtime_error("export failed");
        test::placeLessons(exchange);
        frontend.messages.clear();
    }

    fs::path table(const std::string& name) const { return exchange / (name + ".DBF"); }

    // SOLUC's rows as text, for rewriting it with other columns.
    test::TableRows solutionRows() const {
        Table soluc(exchange, "SOLUC", Table::Access::Shared);
        soluc.open();
        test::TableRows rows;
        std::vector<Table::Column> columns;
        for (const ColumnDef& c : test::solutionColumns()) columns.push_back(soluc.column(c.name));
        for (const auto& lesson : soluc.rows()) {
            std::vector<std::string> row;
            for (const Table::Column column : columns) row.push_back(lesson.text(column));
            rows.push_back(row);
        }
        return rows;
    }
    void rewriteSolution(std::vector<ColumnDef> columns, const test::TableRows& rows) {
        test::writeTable(exchange, "SOLUC", columns, rows);
    }
    // Changes bytes of a table file in place.
    void patchTable(const std::string& name, const std::function<void(std::string&)>& change) {
        std::string bytes = readFile(table(name));
        change(bytes);
        writeFile(table(name), bytes);
    }
};

// A frontend whose run stops at its final message until released.
class PausedAtTheEnd : public test::ScriptedFrontend {
public:
    explicit PausedAtTheEnd(const std::function<void()>& wait) : wait_(wait) {}
    void showMessage(const std::string& text) override {
        ScriptedFrontend::showMessage(text);
        wait_();
    }

private:
    std::function<void()> wait_;
};

// Another process runs the same document and stays at "Proceso finalizado":
// an import has by then renamed its new document over the old one.
void runElsewhereAndStayAtTheEnd(School& s, bool exporting) {
    s.otherRun =
        std::make_unique<test::HeldByAnotherProcess>([&s, exporting](const std::function<void()>& wait) {
            Session session = s.session;
            PausedAtTheEnd frontend(wait);
            frontend.nextFile = s.document.string();
            if (exporting)
                runExport(session, frontend);
            else
                runImport(session, frontend);
        });
    if (!s.otherRun->holding()) throw std::runtime_error("the other run did not complete");
}

std::string inUse(const School& s) {
    return "El archivo '" + s.document.string() + "' está en uso por otra conversión";
}

enum class Runs { Export, Import, Both };

struct BadInput {
    const char* what;
    Runs runs;
    std::function<void(School&)> spoil;
    std::function<std::string(const School&)> message;
};

// where: "3, columna 12".
std::string xmlError(const School& s, const std::string& where, const std::string& words) {
    return "El archivo '" + s.document.string() + "' no es un documento XML válido (línea " + where +
           "): " + words;
}

std::string deeplyNested(int levels) {
    std::string xml = "<document>";
    for (int i = 0; i < levels; ++i) xml += "<a>";
    for (int i = 0; i < levels; ++i) xml += "</a>";
    return xml + "</document>\n";
}

std::string binaryBytes() {
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    for (unsigned i = 0; i < 4096; ++i) bytes += char((i * 7919u + 13u) & 0xFF);
    return bytes;
}

void putLe16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8 & 0xFF);
}

const BadInput kBadInputs[] = {
    // ---- the document
    {"malformed XML", Runs::Both,
     [](School& s) { writeFile(s.document, "<document>\n<subjects>\n</document>\n"); },
     [](const School& s) {
         return xmlError(
             s, "3, columna 12",
             "la etiqueta de cierre </document> no corresponde a la etiqueta <subjects> abierta en "
             "la línea 2");
     }},
    {"empty file", Runs::Both, [](School& s) { writeFile(s.document, ""); },
     [](const School& s) { return xmlError(s, "1, columna 1", "el archivo está vacío"); }},
    {"Latin-1 bytes without a declaration", Runs::Both,
     [](School& s) {
         writeFile(s.document,
                   "<?xml version=\"1.0\"?>\n<document>\n<subjects>"
                   "<subject id=\"s1\" name=\"Educaci\xF3n\"/></subjects></document>\n");
     },
     [](const School& s) {
         return "El archivo '" + s.document.string() +
                "' no declara su codificación y no está en UTF-8 "
                "(línea 3); parece estar en ISO-8859-1: añada encoding=\"ISO-8859-1\" a su declaración "
                "<?xml ...?> o guárdelo en UTF-8: bytes no válidos: 0xF3 0x6E 0x22 0x2F";
     }},
    {"binary file named .xml", Runs::Both, [](School& s) { writeFile(s.document, binaryBytes()); },
     [](const School& s) {
         return xmlError(s, "1, columna 1",
                         "falta el elemento raíz: se esperaba una etiqueta de inicio ('<')");
     }},
    // Over libxml2's limit for one value: refused, never half-read.
    {"20 MB attribute value", Runs::Both,
     [](School& s) {
         writeFile(s.document, "<document>\n<subjects>\n<subject id=\"s1\" name=\"" +
                                   std::string(20'000'000, 'x') + "\"/>\n</subjects>\n</document>\n");
     },
     [](const School& s) {
         return xmlError(s, "3, columna 10000025",
                         "un valor pasa de 10.000.000 caracteres, más de lo que se puede leer");
     }},
    {"100000 levels of nesting", Runs::Both, [](School& s) { writeFile(s.document, deeplyNested(100000)); },
     [](const School& s) {
         return xmlError(s, "1, columna 779",
                         "los elementos se anidan más de 256 niveles, más de los que se pueden leer");
     }},
    {"another root element", Runs::Both,
     [](School& s) {
         writeFile(s.document,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<escuela>\n"
                   "  <subjects>\n    <subject id=\"s1\" name=\"Física\"/>\n  </subjects>\n"
                   "</escuela>\n");
     },
     [](const School& s) {
         return "El archivo '" + s.document.string() +
                "' no es un documento de SAGA: su elemento raíz es 'escuela', no 'document'";
     }},
    {"a root element with a prefix", Runs::Both,
     [](School& s) { writeFile(s.document, "<saga:document xmlns:saga=\"urn:saga\"/>\n"); },
     [](const School& s) {
         return "El archivo '" + s.document.string() +
                "' no es un documento de SAGA: su elemento raíz es 'saga:document', no 'document'";
     }},
    {"document held by an export in another process", Runs::Both,
     [](School& s) { runElsewhereAndStayAtTheEnd(s, true); }, inUse},
    {"document held by an import in another process, after its save", Runs::Both,
     [](School& s) { runElsewhereAndStayAtTheEnd(s, false); }, inUse},

    // ---- the timetabler's tables
    {"DIASHORAST emptied by an export, SOLUC of an earlier timetable", Runs::Import,
     [](School& s) { test::writeTable(s.exchange, kDayHours, {}); },
     [](const School&) {
         return std::string(
             "La tabla DIASHORAST no tiene días: el horario aún no se ha calculado en Merivane, o una "
             "exportación "
             "posterior lo ha vaciado; en los dos casos, calcúlelo y guárdelo en Merivane, y vuelva a "
             "importar");
     }},
    {"DIASHORAST truncated", Runs::Import,
     [](School& s) { s.patchTable("DIASHORAST", [](std::string& b) { b.resize(b.size() - 10); }); },
     [](const School& s) {
         return "'" + s.table("DIASHORAST").string() +
                "' no es una tabla dBase válida: el archivo "
                "está truncado: la cabecera anuncia 40 filas y solo caben 39";
     }},
    {"SOLUC with an impossible header length", Runs::Import,
     [](School& s) { s.patchTable("SOLUC", [](std::string& b) { putLe16(b, 8, 10); }); },
     [](const School& s) {
         return "'" + s.table("SOLUC").string() +
                "' no es una tabla dBase válida: la longitud de cabecera 10 es imposible";
     }},
    // Seven descriptors and their terminator fill the 257-byte header; without
    // the terminator, an eighth would run past it.
    {"SOLUC whose field descriptors overrun the header", Runs::Import,
     [](School& s) { s.patchTable("SOLUC", [](std::string& b) { b[32 + 7 * 32] = 'X'; }); },
     [](const School& s) {
         return "'" + s.table("SOLUC").string() +
                "' no es una tabla dBase válida: los descriptores "
                "de campo pasan del final de la cabecera (257 bytes)";
     }},
    {"SOLUC day that is text", Runs::Import,
     [](School& s) {
         auto rows = s.solutionRows();
         auto columns = test::solutionColumns();
         columns[4] = {col::DIA, ColumnType::String, 3};
         rows[2][4] = "lun";
         s.rewriteSolution(columns, rows);
     },
     [](const School&) {
         return std::string("'lun' no es un valor entero válido en el campo 'DIA' de la fila 3 de SOLUC");
     }},
    {"SOLUC hour that is text", Runs::Import,
     [](School& s) {
         auto rows = s.solutionRows();
         auto columns = test::solutionColumns();
         columns[5] = {col::HORA, ColumnType::String, 3};
         rows[0][5] = "9h";
         s.rewriteSolution(columns, rows);
     },
     [](const School&) {
         return std::string(
             "'9h' no es un valor de punto flotante válido en el campo 'HORA' de la "
             "fila 1 de SOLUC");
     }},
    // The two tables Merivane writes when it saves a timetable: the message says to do that first.
    {"SOLUC missing", Runs::Import, [](School& s) { fs::remove(s.table("SOLUC")); },
     [](const School& s) {
         return "No se encuentra la tabla 'SOLUC' en '" + s.exchange.string() +
                "': el horario aún no se ha generado o no se ha guardado en Merivane; genérelo y guárdelo "
                "allí "
                "antes de importar";
     }},
    {"DIASHORAST missing", Runs::Import, [](School& s) { fs::remove(s.table("DIASHORAST")); },
     [](const School& s) {
         return "No se encuentra la tabla 'DIASHORAST' en '" + s.exchange.string() +
                "': el horario aún no se ha generado o no se ha guardado en Merivane; genérelo y guárdelo "
                "allí "
                "antes de importar";
     }},
    // A pipe named like a table: its open would wait for a writer forever.
    {"a pipe named like a catalogue table", Runs::Both,
     [](School& s) {
         fs::remove(s.table("ASIGNOMT"));
         ASSERT_EQ(::mkfifo(s.table("ASIGNOMT").c_str(), 0644), 0);
     },
     [](const School& s) {
         return "'" + s.table("ASIGNOMT").string() + "' no es un archivo normal (es una tubería)";
     }},
    {"a pipe named like SOLUC", Runs::Import,
     [](School& s) {
         fs::remove(s.table("SOLUC"));
         ASSERT_EQ(::mkfifo(s.table("SOLUC").c_str(), 0644), 0);
     },
     [](const School& s) {
         return "'" + s.table("SOLUC").string() + "' no es un archivo normal (es una tubería)";
     }},
    // A catalogue table missing is no sign of a timetable not saved.
    {"GRUPOST missing", Runs::Import, [](School& s) { fs::remove(s.table("GRUPOST")); },
     [](const School& s) { return "No se encuentra la tabla 'GRUPOST' en '" + s.exchange.string() + "'"; }},
    {"SOLUC without AULA", Runs::Import,
     [](School& s) {
         auto rows = s.solutionRows();
         auto columns = test::solutionColumns();
         columns.erase(columns.begin() + 3);
         for (auto& row : rows) row.erase(row.begin() + 3);
         s.rewriteSolution(columns, rows);
     },
     [](const School&) { return std::string("No se encuentra el campo 'AULA' en SOLUC.DBF"); }},
    {"DIASHORAST without HORAHASTA", Runs::Import,
     [](School& s) {
         std::vector<ColumnDef> columns(kDayHours.columns.begin(), kDayHours.columns.end());
         columns.erase(columns.begin() + 6);
         test::writeTable(s.exchange, "DIASHORAST", columns, {{"101", "1", "1", "Lunes", "1", "8:00", "55"}});
     },
     [](const School&) { return std::string("No se encuentra el campo 'HORAHASTA' en DIASHORAST.DBF"); }},
    {"unknown subject code", Runs::Import,
     [](School& s) {
         auto rows = s.solutionRows();
         rows[4][2] = "QQQQ";
         s.rewriteSolution(test::solutionColumns(), rows);
     },
     [](const School&) {
         return std::string("La asignatura 'QQQQ' de la fila 5 de SOLUC no existe en ASIGNOMT");
     }},
};

TEST(BadInputTest, EachStopsTheRunWithItsMessageAndChangesNothing) {
    for (const BadInput& input : kBadInputs) {
        for (const bool exporting : {true, false}) {
            if (input.runs == (exporting ? Runs::Import : Runs::Export)) continue;
            SCOPED_TRACE(std::string(input.what) + (exporting ? ", export" : ", import"));
            School school;
            input.spoil(school);
            const std::string document = readFile(school.document);
            const auto tables = snapshot(school.exchange);

            std::string message = "(sin error)";
            try {
                if (exporting)
                    runExport(school.session, school.frontend);
                else
                    runImport(school.session, school.frontend);
            } catch (const Error& e) {
                message = e.what();
            }
            EXPECT_EQ(message, input.message(school));
            EXPECT_TRUE(readFile(school.document) == document) << "the document changed";
            EXPECT_TRUE(snapshot(school.exchange) == tables) << "the exchange directory changed";
            EXPECT_TRUE(school.frontend.messages.empty());
            EXPECT_EQ(school.frontend.busyDepth, 0);
        }
    }
}

// More teachers with the same initials than four characters can tell apart:
// the message names the table, and the table holds none of the rows.
TEST(BadInputTest, RunningOutOfCodesNamesTheTable) {
    School school;
    std::string xml = "<document>\n<teachers>\n";
    for (int i = 0; i <= 10000; ++i)
        xml += "<teacher id=\"T" + std::to_string(i) + "\">Marta Alonso</teacher>\n";
    xml += "</teachers>\n</document>\n";
    writeFile(school.document, xml);
    const auto before = snapshot(school.exchange);

    std::string message = "(sin error)";
    try {
        runExport(school.session, school.frontend);
    } catch (const Error& e) {
        message = e.what();
    }
    // "MA", MA1 to MA99, M100 to M999 and 1000 to 9999 are taken.
    EXPECT_EQ(message, "No quedan códigos libres para 'MA' en la tabla PROFT");
    // The tables of the earlier export are all still there, as they were.
    EXPECT_TRUE(snapshot(school.exchange) == before) << "the exchange directory changed";
    EXPECT_TRUE(readFile(school.document) == xml);
}

// The host's INI file may come from any editor: the status key changes and
// every other byte stays, whatever the line ends.
TEST(BadInputTest, StatusFileWithOddLineEndsKeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    const Case cases[] = {
        {"CR only", "[Merivane]\rRuta=C:\\MTEMP\r[Transformadores]\rTransformado=0\rVeces=4\r",
         "[Merivane]\rRuta=C:\\MTEMP\r[Transformadores]\rTransformado=-1\rVeces=4\r"},
        {"CR only, key added", "[Transformadores]\rVeces=4\r\r[B]\ry=1\r",
         "[Transformadores]\rVeces=4\rTransformado=-1\r\r[B]\ry=1\r"},
        {"CR only, section added, no final line end", "[Merivane]\rRuta=C:\\MTEMP",
         "[Merivane]\rRuta=C:\\MTEMP\r[Transformadores]\rTransformado=-1"},
        {"CR only, no final line end", "[Transformadores]\rTransformado=1",
         "[Transformadores]\rTransformado=-1"},
        {"mixed CRLF and LF", "[Merivane]\r\nRuta=C:\\MTEMP\n[Transformadores]\nTransformado=1\r\nVeces=4\n",
         "[Merivane]\r\nRuta=C:\\MTEMP\n[Transformadores]\nTransformado=-1\r\nVeces=4\n"},
        {"mixed, key added with the first line end", "[Transformadores]\r\nVeces=4\n[B]\ny=1\n",
         "[Transformadores]\r\nVeces=4\nTransformado=-1\r\n[B]\ny=1\n"},
        {"LF, no final line end", "[Merivane]\nRuta=x\n[Transformadores]\nTransformado=1",
         "[Merivane]\nRuta=x\n[Transformadores]\nTransformado=-1"},
    };
    TempDir dir;
    const fs::path ini = dir / "Merivane.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(ini, c.before);
        writeStatusFile(ini, -1);
        EXPECT_EQ(readFile(ini), c.after);
    }
    // Nothing else is left beside the file.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

}  // namespace
}  // namespace lantrevo
