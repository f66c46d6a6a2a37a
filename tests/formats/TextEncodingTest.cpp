// Which encoding a document's bytes fit, and what its declaration says.
#include "formats/TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lantrevo {
namespace {

// Only the <?xml ...?> declaration counts. It may follow a UTF-8 byte-order mark and may use
// either quote kind, blanks around '=' and line breaks between attributes. An encoding attribute
// on an element or on another processing instruction such as xml-stylesheet is ignored. Input with
// no declaration, or empty input, gives nullopt.
TEST(TextEncodingTest, TheDeclarationNamesTheEncoding) {
    struct Case {
        std::string bytes;
        std::optional<std::string> declared;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "ISO-8859-1"},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding = 'windows-1252' ?><a/>", "windows-1252"},
        {"<?xml version=\"1.0\"\n  encoding=\"utf-8\"\n  standalone=\"yes\"?>", "utf-8"},
        {"<?xml version=\"1.0\"?><a encoding=\"x\"/>", std::nullopt},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", std::nullopt},
        {"<a/>", std::nullopt},
        {"<?xml-stylesheet encoding=\"x\"?>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(declaredXmlEncoding(c.bytes), c.declared);
    }
}

// firstByteNotIn returns the offset where the bytes stop fitting the named encoding, or nullopt.
// For "Educaci\xF3n" as UTF-8, offsets 0 to 6 are ASCII, and 0xF3 at offset 7 is a lead byte
// followed by 'n' instead of a continuation byte, so the result is 7. A truncated sequence reports
// its lead byte (offset 2), not the end of the text. Names like UTF8 and cp1252 are accepted, and
// an encoding it cannot check, such as Shift_JIS, reports no misfit.
TEST(TextEncodingTest, BytesAreCheckedAgainstTheEncodingTheyClaim) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string encoding;
        std::optional<std::size_t> misfit;
    };
    const Case cases[] = {
        {"UTF-8", "Educaci\xC3\xB3n", "UTF-8", std::nullopt},
        {"Latin-1 as UTF-8", "Educaci\xF3n", "utf-8", 7},
        {"truncated sequence", "ab\xC3", "UTF-8", 2},
        {"overlong form", "a\xC0\xAF", "UTF-8", 1},
        {"surrogate", "a\xED\xA0\x80", "UTF8", 1},
        {"byte-order mark", "\xEF\xBB\xBFok", "UTF-8", std::nullopt},
        {"ASCII", "plain", "US-ASCII", std::nullopt},
        {"UTF-8 as ASCII", "a\xC3\xB3", "us-ascii", 1},
        {"Windows-1252 quotes", "\x93hola\x94", "windows-1252", std::nullopt},
        {"undefined in Windows-1252", "ab\x81", "cp1252", 2},
        {"anything is ISO-8859-1", "\x81\xFF", "ISO-8859-1", std::nullopt},
        {"not told apart", "\xFF", "Shift_JIS", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(firstByteNotIn(c.bytes, c.encoding), c.misfit);
    }
}

// likelyEncoding picks UTF-8 for text that is valid UTF-8, including ASCII-only text. Otherwise it
// picks windows-1252 when every byte is defined there, and ISO-8859-1 when one is not, as with
// 0x81. firstUtf8Character gives the offset of the first multibyte character: 7 for the ó in
// "Educación", and nullopt for ASCII only.
TEST(TextEncodingTest, TheLikelyEncodingOfSchoolText) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string likely;
        std::optional<std::size_t> utf8Character;
    };
    const Case cases[] = {
        {"UTF-8", "Educaci\xC3\xB3n F\xC3\xADsica", "UTF-8", 7},
        {"ASCII only", "Matematicas", "UTF-8", std::nullopt},
        {"Latin-1", "Educaci\xF3n F\xEDsica", "ISO-8859-1", std::nullopt},
        {"Windows-1252 quotes and euro",
         "\x93"
         "Caf\xE9\x94 \x80",
         "windows-1252", std::nullopt},
        {"a byte Windows-1252 lacks", "\x93\x81", "ISO-8859-1", std::nullopt},
        // Latin-1 text that happens to be valid UTF-8 is too rare to matter:
        // "Ã" followed by a C1 control.
        {"Latin-1 that reads as UTF-8", "\xC3\x93", "UTF-8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(likelyEncoding(c.bytes), c.likely);
        EXPECT_EQ(firstUtf8Character(c.bytes), c.utf8Character);
    }
    // Latin-1 and Windows-1252 are recognised under several spellings, and ISO-8859-15 too. UTF-8
    // and other ISO-8859 parts such as -5 are not.
    EXPECT_TRUE(isEightBitWestern("ISO_8859-1"));
    EXPECT_TRUE(isEightBitWestern("Latin1"));
    EXPECT_TRUE(isEightBitWestern("WINDOWS-1252"));
    EXPECT_TRUE(isEightBitWestern("iso-8859-15"));
    EXPECT_FALSE(isEightBitWestern("UTF-8"));
    EXPECT_FALSE(isEightBitWestern("ISO-8859-5"));
}

// A file is looked at for UTF-8 a chunk at a time: wherever the chunks
// end, even inside a character, the answer is the one for the whole text.
TEST(TextEncodingTest, Utf8IsFoundInChunksAsInTheWholeText) {
    struct Case {
        const char* label;
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII only", "<a n=\"Educacion\"/>", false},
        {"two-byte letters", "<a n=\"Educaci\xC3\xB3n F\xC3\xADsica\"/>", true},
        {"three- and four-byte characters", "\xE2\x82\xAC 5 \xF0\x9F\x93\x9A", true},
        {"a byte-order mark and ASCII", "\xEF\xBB\xBF<a/>", true},
        {"Latin-1", "<a n=\"Educaci\xF3n\"/>", false},
        {"UTF-8, then a Latin-1 letter", "\xC3\xB3 ... \xF3n", false},
        {"a sequence cut at the end", "Educaci\xC3\xB3n \xE2\x82", false},
        {"a lead byte followed by ASCII",
         "\xE2\x82"
         "A",
         false},
        {"an overlong form", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The whole-text answer is checked first, so a wrong expectation cannot pass as a chunking
        // result.
        ASSERT_EQ(firstUtf8Character(c.text).has_value(), c.utf8);
        // Trying every chunk size from 1 to the full length places chunk ends at every offset,
        // including inside multibyte sequences. For example, size 1 feeds the three bytes of € one
        // call at a time.
        for (std::size_t size = 1; size <= c.text.size(); ++size) {
            SCOPED_TRACE("chunks of " + std::to_string(size));
            Utf8Evidence evidence;
            // When add returns false the loop stops feeding, and holdsUtf8 must still give the
            // whole-text answer.
            for (std::size_t at = 0; at < c.text.size(); at += size)
                if (!evidence.add(std::string_view(c.text).substr(at, size))) break;
            // The UTF-8 evidence is compared against the whole-text answer for each chunk size.
            EXPECT_EQ(evidence.holdsUtf8(), c.utf8);
        }
    }
}

TEST(TextEncodingTest, LinesAndBytesForMessages) {
    const std::string text = "a\nb\nc\xF3";
    EXPECT_EQ(lineOfOffset(text, 0), 1);
    EXPECT_EQ(lineOfOffset(text, 2), 2);
    EXPECT_EQ(lineOfOffset(text, 5), 3);
    EXPECT_EQ(lineOfOffset(text, 99), 3);
    // From offset 4 the bytes are 'c' and 0xF3, shown in hex. The third argument limits the count,
    // so bytesAt(text, 0, 2) gives 'a' and the newline.
    EXPECT_EQ(bytesAt(text, 4), "0x63 0xF3");
    EXPECT_EQ(bytesAt(text, 0, 2), "0x61 0x0A");
}

}  // namespace
}  // namespace lantrevo
