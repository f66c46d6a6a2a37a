// What the person reads when the SAGA document cannot be loaded or saved: a
// file that is no XML, one whose bytes are not in the encoding it declares,
// with the encoding they probably are in, one whose entities stand for far
// more text than it holds, and one that cannot be read or written.
#include "exchange/Error.h"
#include "exchange/SagaDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(LANTREVO_TEST_DATA) / "xml";

std::string loadError(const fs::path& path) {
    try {
        planTimeTablesReplacement(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::string document(const std::string& declaration, const std::string& name) {
    return declaration + "\n<document>\n<subjects><subject id=\"s1\" name=\"" + name +
           "\"/></subjects></document>\n";
}

const std::string kPlain = "<?xml version=\"1.0\"?>";
std::string declaring(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}

// An entity of 50,000 characters referenced 4,000 times in one attribute,
// on line 4: 200 million characters from a document of 200 kB.
std::string expandingFarBeyondItsSize() {
    std::string references;
    for (int i = 0; i < 4000; ++i) references += "&big;";
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE document [<!ENTITY big \"" + std::string(50000, 'x') +
           "\">]>\n<document>\n<subjects><subject id=\"" + references +
           "\" name=\"n\"/></subjects>\n"
           "</document>\n";
}

TEST(SagaDocumentMessagesTest, EachFailureIsNamedWithItsLineAndWhatToDo) {
    test::TempDir dir;
    const fs::path file = dir / "saga.xml";
    const std::string notXml = "El archivo '" + file.string() + "' no es un documento XML válido (línea ";
    const std::string named = "El archivo '" + file.string() + "' ";
    const std::string expanding = expandingFarBeyondItsSize();
    // Twenty entities, each naming the next: little text, more nesting than
    // the parser expands.
    std::string chain = "<?xml version=\"1.0\"?>\n<!DOCTYPE document [";
    for (int i = 0; i < 20; ++i)
        chain += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
    chain +=
        "<!ENTITY e20 \"end\">]>\n<document>\n<subjects><subject id=\"s1\">&e0;</subject></subjects>\n"
        "</document>\n";
    struct Case {
        const char* label;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"text", "Horario de 1º ESO\n",
         notXml + "1, columna 1): falta el elemento raíz: se esperaba una etiqueta de inicio ('<')"},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xF3\xFF", 18),
         notXml + "1, columna 1): falta el elemento raíz: se esperaba una etiqueta de inicio ('<')"},
        {"malformed", "<document>\n<subjects>\n</document>\n",
         notXml + "3, columna 12): la etiqueta de cierre </document> no corresponde a la etiqueta <subjects> "
                  "abierta en la línea 2"},
        {"unbalanced tags", test::readFile(kData / "malformed.xml"),
         notXml + "4, columna 34): la etiqueta de cierre </teachr> no corresponde a la etiqueta <teacher> "
                  "abierta en la línea 4"},
        {"empty", test::readFile(kData / "empty.xml"), notXml + "1, columna 1): el archivo está vacío"},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
         notXml + "3, columna 1): falta el elemento raíz: se esperaba una etiqueta de inicio ('<')"},
        {"entity loop", test::readFile(kData / "entity-loop.xml"),
         notXml + "8, columna 25): las entidades se hacen referencia unas a otras sin fin"},
        // libxml2 calls this a loop too; no entity of it references itself.
        {"exponential entities", test::readFile(kData / "billion-laughs.xml"),
         named +
             "no es un documento válido (línea 16): al expandir la entidad '&lol9;' el texto pasa de "
             "16777216 caracteres, demasiado para un archivo de " +
             std::to_string(test::readFile(kData / "billion-laughs.xml").size()) +
             " bytes; los documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA"},
        {"entities nested past the parser's limits", chain,
         notXml +
             "4, columna 32): la entidad '&e0;' encierra más referencias a otras entidades de las que el "
             "analizador XML admite; los documentos de SAGA no usan entidades: vuelva a exportarlo desde "
             "SAGA"},
        {"a line longer than the parser reads",
         "<?xml version=\"1.0\"?>\n<document>\n<subjects>" + std::string(10'500'000, ' ') +
             "</subjects>\n</document>\n",
         notXml +
             "3, columna 10003968): la línea 3 pasa de 10.000.000 caracteres, más de los que se pueden leer; "
             "los documentos de SAGA no tienen líneas tan largas"},
        {"a slip before a Latin-1 letter is the slip", kPlain + "\n<document>\n<a></b>\n<c n=\"\xF3\"/>\n",
         notXml + "3, columna 8): la etiqueta de cierre </b> no corresponde a la etiqueta <a> abierta en la "
                  "línea 3"},
        {"Latin-1, no declaration", document(kPlain, "Educaci\xF3n"),
         named + "no declara su codificación y no está en UTF-8 (línea 3); parece estar en ISO-8859-1: "
                 "añada encoding=\"ISO-8859-1\" a su declaración <?xml ...?> o guárdelo en UTF-8: bytes no "
                 "válidos: 0xF3 0x6E 0x22 0x2F"},
        {"Windows-1252 quotes, no declaration", document("", "\x93Taller\x94"),
         named + "no declara su codificación y no está en UTF-8 (línea 3); parece estar en windows-1252: "
                 "añada encoding=\"windows-1252\" a su declaración <?xml ...?> o guárdelo en UTF-8: bytes no "
                 "válidos: 0x93 0x54 0x61 0x6C"},
        {"Latin-1 declared UTF-8", document(declaring("UTF-8"), "Educaci\xF3n"),
         named + "declara la codificación UTF-8 pero no está en UTF-8 (línea 3); parece estar en ISO-8859-1: "
                 "corrija su declaración (encoding=\"ISO-8859-1\") o guárdelo en UTF-8: bytes no válidos: "
                 "0xF3 0x6E 0x22 0x2F"},
        {"UTF-8 declared ISO-8859-1", document(declaring("ISO-8859-1"), "Educaci\xC3\xB3n"),
         named + "declara la codificación ISO-8859-1 pero no está en ISO-8859-1 (línea 3); parece estar en "
                 "UTF-8: corrija su declaración (encoding=\"UTF-8\") o guárdelo en ISO-8859-1: los bytes "
                 "0xC3 0xB3 forman un carácter UTF-8"},
        {"a byte Windows-1252 lacks", document(declaring("windows-1252"), "Educaci\x81n"),
         named +
             "declara la codificación windows-1252 pero no está en windows-1252 (línea 3); parece estar "
             "en ISO-8859-1: corrija su declaración (encoding=\"ISO-8859-1\") o guárdelo en windows-1252: "
             "bytes no válidos: 0x81 0x6E 0x22 0x2F"},
        {"UTF-8 declared US-ASCII", document(declaring("US-ASCII"), "Educaci\xC3\xB3n"),
         named +
             "declara la codificación US-ASCII pero no está en US-ASCII (línea 3); parece estar en UTF-8: "
             "corrija su declaración (encoding=\"UTF-8\") o guárdelo en US-ASCII: bytes no "
             "válidos: 0xC3 0xB3 0x6E 0x22"},
        {"unknown encoding", document(declaring("latin-99"), "x"),
         named + "declara la codificación 'latin-99', que no se conoce (línea 1); parece estar en UTF-8: "
                 "corrija su declaración (encoding=\"UTF-8\")"},
        {"entities that stand for far more text than the document", expanding,
         named +
             "no es un documento válido (línea 4): al expandir la entidad '&big;' el texto pasa de "
             "16777216 caracteres, demasiado para un archivo de " +
             std::to_string(expanding.size()) +
             " bytes; los documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA"},
        {"UTF-16 declared, 8-bit bytes", document(declaring("UTF-16"), "x"),
         named + "declara la codificación UTF-16 pero no está en UTF-16 (línea 1); parece estar en UTF-8: "
                 "corrija su declaración (encoding=\"UTF-8\") o guárdelo en UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::writeFile(file, c.bytes);
        EXPECT_EQ(loadError(file), c.message);
    }
}

// The slips a hand-written document has, each in Spanish with its line and
// column and the names it involves; never libxml2's English.
TEST(SagaDocumentMessagesTest, BrokenDocumentsAreExplainedInSpanish) {
    test::TempDir dir;
    const fs::path file = dir / "saga.xml";
    struct Case {
        std::string bytes;
        std::string where;
        std::string words;
    };
    const Case cases[] = {
        {"<document>\n<teachers>\n</teacher>\n</document>\n", "3, columna 11",
         "la etiqueta de cierre </teacher> no corresponde a la etiqueta <teachers> abierta en la línea 2"},
        {"<document>\n<subjects>\n", "3, columna 1",
         "el archivo termina antes de cerrar el elemento <subjects> abierto en la línea 2"},
        {"<document>\n<subject id=\"s1\"\n", "3, columna 1",
         "la etiqueta de inicio <subject> no se cierra con '>'"},
        {"<document/>\n<document/>\n", "2, columna 1", "hay contenido después del final del elemento raíz"},
        {"<document>\n<subject id=\"s&1\"/>\n</document>", "2, columna 16",
         "falta un nombre de elemento o de atributo válido"},
        {"<document>\n<subject name=\"&ntilde;\"/>\n</document>", "2, columna 24",
         "la entidad '&ntilde;' no está declarada"},
        {"<document>\n<subject id=s1/>\n</document>", "2, columna 13",
         "el valor de un atributo debe ir entre comillas"},
        {"<document>\n<subject id=\"s1\" id=\"s2\"/>\n</document>", "2, columna 25",
         "el atributo 'id' aparece dos veces en el mismo elemento"},
        {"<document>\n<subject name=\"a<b\"/>\n</document>", "2, columna 17",
         "el valor de un atributo contiene '<', que se escribe '&lt;'"},
        {"<document>\n<subject id=\"s1\"name=\"x\"/>\n</document>", "2, columna 17",
         "falta un espacio entre dos atributos o en una declaración"},
        {"<document>\nAula \x01</document>", "2, columna 6", "hay un carácter que XML no permite (U+0001)"},
        {"<document>\n<!-- sin cerrar\n</document>", "3, columna 12", "un comentario no se cierra con '-->'"},
        {"\n<?xml version=\"1.0\"?>\n<document/>", "2, columna 6",
         "la declaración <?xml ...?> solo puede estar al principio del archivo"},
        // An undeclared prefix alone does not stop the parser; what does is named.
        {"<document>\n<p:subject>\n</document>", "3, columna 12",
         "la etiqueta de cierre </document> no corresponde a la etiqueta <subject> abierta en la línea 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        test::writeFile(file, c.bytes);
        EXPECT_EQ(loadError(file), "El archivo '" + file.string() +
                                       "' no es un documento XML válido (línea " + c.where + "): " + c.words);
    }
}

TEST(SagaDocumentMessagesTest, DocumentsInTheEncodingTheyDeclareLoad) {
    test::TempDir dir;
    const fs::path file = dir / "saga.xml";
    const std::string documents[] = {
        document(kPlain, "Educaci\xC3\xB3n"),
        document(declaring("UTF-8"), "Educaci\xC3\xB3n"),
        document(declaring("ISO-8859-1"), "Educaci\xF3n"),
        document(declaring("windows-1252"), "\x93Taller\x94"),
        document(declaring("ISO-8859-1"), "Educacion"),
        document(declaring("US-ASCII"), "Educaci&#243;n"),
    };
    for (const std::string& bytes : documents) {
        SCOPED_TRACE(bytes);
        test::writeFile(file, bytes);
        EXPECT_EQ(loadError(file), "(no error)");
    }
}

// A document whose bytes the import cannot keep around its time-table, and
// why: its encoding, or an entity reference among its root's children,
// whose text may hold another time-tables.
TEST(SagaDocumentMessagesTest, DocumentsTheImportCannotRewriteInPlaceSayWhy) {
    const fs::path path = "/escola/saga.xml";
    const std::string cannot =
        "No se puede escribir el horario en '/escola/saga.xml' dejando el resto del documento como está: ";
    EXPECT_EQ(documentNotKeepable(path, XmlSpliceError("ISO-2022-JP", "document")),
              cannot +
                  "su codificación, ISO-2022-JP, no lo permite; guárdelo en UTF-8 o ISO-8859-1 y vuelva a "
                  "importar");
    EXPECT_EQ(documentNotKeepable(path, XmlSpliceError("", "document", "horario")),
              cannot +
                  "entre los hijos de su elemento raíz <document> está la referencia a la entidad "
                  "'&horario;', cuyo texto puede tener otro <time-tables> que quedaría junto al nuevo; los "
                  "documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA, o ponga el texto de "
                  "la entidad en lugar de la referencia, y vuelva a importar");

    test::TempDir dir;
    const fs::path file = dir / "saga.xml";
    const std::string refused = "No se puede escribir el horario en '" + file.string() +
                                "' dejando el resto del documento como está: ";
    for (const std::string& bytes :
         {declaring("ISO-2022-JP") + "\n<document><subjects/></document>\n",
          kPlain + "\n<!DOCTYPE document [<!ENTITY t "
                   "\"<time-tables/>\">]>\n<document>&t;<subjects/></document>\n"}) {
        SCOPED_TRACE(bytes);
        test::writeFile(file, bytes);
        EXPECT_EQ(loadError(file).substr(0, refused.size()), refused);
    }
}

TEST(SagaDocumentMessagesTest, FilesThatCannotBeReadOrWrittenAreNamed) {
    test::TempDir dir;
    const struct {
        fs::path path;
        std::string why;
    } unreadable[] = {{dir / "missing.xml", "no existe el archivo o la carpeta"},
                      {dir.path(), "es una carpeta"}};
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(loadError(c.path), "No se puede leer el archivo '" + c.path.string() + "': " + c.why);
    }

    const fs::path file = dir / "saga.xml";
    test::writeFile(file, "<document/>");
    const RootChildSplice plan = planTimeTablesReplacement(file);
    DocumentLock lock(file);
    const fs::path underFile = file / "saga.xml";
    try {
        saveSagaDocumentWithTimeTables(underFile, plan, lock, [](XmlWriter&) {});
        ADD_FAILURE() << "saved below a file";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "No se puede guardar el archivo '" + underFile.string() +
                                             "': una parte de la ruta no es una carpeta");
    }
    EXPECT_EQ(test::readFile(file), "<document/>");
}

}  // namespace
}  // namespace lantrevo
