// Writing elements as text: laid out as their document is, attribute values
// escaped as libxml2 escapes them, and converted to the document's encoding
// with a character reference for what the encoding lacks.
#include "formats/FormatError.h"
#include "formats/XmlWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace lantrevo {
namespace {

// A time-table with a day of two intervals and an empty list, as the import
// writes one, in layout and encoding.
std::string written(const XmlLayout& layout, const std::string& encoding,
                    const std::string& dayName = "Lunes") {
    std::string out;
    XmlWriter writer([&out](std::string_view bytes) { out.append(bytes); }, layout, encoding);
    writer.start("time-tables");
    writer.start("time-table");
    writer.attribute("id", "tt1");
    writer.attribute("name", "Merivane");
    writer.start("days");
    writer.start("day");
    writer.attribute("name", dayName);
    writer.start("interval");
    writer.attribute("id", "i1");
    writer.end();
    writer.start("interval");
    writer.attribute("id", "i2");
    writer.end();
    writer.end();
    writer.end();
    writer.start("groups");
    writer.finish();
    return out;
}

TEST(XmlWriter, LaysElementsOutAsTheirDocument) {
    struct Case {
        const char* label;
        XmlLayout layout;
        std::string text;
    };
    const Case cases[] = {
        {"two spaces, one step in",
         {true, "\n", "  ", 1},
         "<time-tables>\n"
         "    <time-table id=\"tt1\" name=\"Merivane\">\n"
         "      <days>\n"
         "        <day name=\"Lunes\">\n"
         "          <interval id=\"i1\"/>\n"
         "          <interval id=\"i2\"/>\n"
         "        </day>\n"
         "      </days>\n"
         "      <groups/>\n"
         "    </time-table>\n"
         "  </time-tables>"},
        {"CRLF and tabs, at the root's own depth",
         {true, "\r\n", "\t", 0},
         "<time-tables>\r\n\t<time-table id=\"tt1\" name=\"Merivane\">\r\n\t\t<days>\r\n\t\t\t<day "
         "name=\"Lunes\">\r\n"
         "\t\t\t\t<interval id=\"i1\"/>\r\n\t\t\t\t<interval id=\"i2\"/>\r\n\t\t\t</day>\r\n\t\t</days>\r\n"
         "\t\t<groups/>\r\n\t</time-table>\r\n</time-tables>"},
        {"minified",
         {false, "\n", "  ", 1},
         "<time-tables><time-table id=\"tt1\" name=\"Merivane\"><days><day name=\"Lunes\"><interval "
         "id=\"i1\"/>"
         "<interval id=\"i2\"/></day></days><groups/></time-table></time-tables>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(written(c.layout, "UTF-8"), c.text);
    }
}

TEST(XmlWriter, EscapesValuesAndWritesTheDocumentsEncoding) {
    const XmlLayout minified{false, "\n", "  ", 0};
    const auto dayOf = [&](const std::string& encoding, const std::string& name) {
        const std::string text = written(minified, encoding, name);
        const std::size_t at = text.find("<day name=\"") + 11;
        return text.substr(at, text.find('"', at) - at);
    };
    // Markup characters, and the blanks a value would otherwise lose.
    EXPECT_EQ(dayOf("UTF-8", "a<b & \"c\" >\t\n\r"), "a&lt;b &amp; &quot;c&quot; &gt;&#9;&#10;&#13;");
    // In the document's encoding; what it lacks as a reference.
    EXPECT_EQ(dayOf("UTF-8", "Año 2€"), "Año 2€");
    EXPECT_EQ(dayOf("ISO-8859-1", "Año 2€"), "A\xF1o 2&#8364;");
    EXPECT_EQ(dayOf("windows-1252", "Año 2€"), "A\xF1o 2\x80");
    // A document that declares none is UTF-8 read as ASCII by libxml2's
    // writer: every other character as a hexadecimal reference.
    EXPECT_EQ(dayOf("", "Año 2€"), "A&#xF1;o 2&#x20AC;");
    // UTF-16: every character, markup included, in two bytes.
    const std::string utf16 = written(minified, "UTF-16LE", "Ñ");
    EXPECT_EQ(utf16.substr(0, 6), std::string("<\0t\0i\0", 6));
    EXPECT_NE(utf16.find(std::string("\"\0\xD1\0\"\0", 6)), std::string::npos);

    EXPECT_THROW(written(minified, "no-such-encoding"), CodePageError);
}

// Windows-1252 and ISO-8859-1 are converted without iconv; the bytes are
// those iconv writes, which it does under the names ("MS-ANSI", "CP819")
// the writer does not take for them.
TEST(XmlWriter, WritesWindows1252AndLatin1AsIconvDoes) {
    const XmlLayout minified{false, "\n", "  ", 0};
    const std::string values[] = {
        "Lunes",
        "Año, Educación Física, Llengua Catalana: l·l, ç",
        "Œuvre “2€” – 5‰ ™ Ÿ ž",
        // C1 controls: ISO-8859-1 has them all, Windows-1252 not 0x81.
        "\xC2\x80\xC2\x81\xC2\x9F",
        // Past both: Greek, CJK, a character past the BMP.
        "\xCE\xA9 \xE3\x81\x9C \xF0\x9D\x84\x9E",
        // Not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a
        // surrogate, a stray continuation byte, and a sequence cut at the end.
        "Educaci\xF3n \xC3( \xC0\xAF \xED\xA0\x80 \x80 \xE2\x82",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(written(minified, "windows-1252", value), written(minified, "MS-ANSI", value));
        EXPECT_EQ(written(minified, "ISO-8859-1", value), written(minified, "CP819", value));
    }
    EXPECT_NE(written(minified, "windows-1252", values[2]), written(minified, "ISO-8859-1", values[2]));
}

}  // namespace
}  // namespace lantrevo
