// The tables' code page and the 8-bit text helpers.
#include "formats/CodePage.h"
#include "formats/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace lantrevo {
namespace {

using namespace std::string_literals;

TEST(CodePageTest, ToAnsiConvertsOrReplacesEachCharacter) {
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    const Case cases[] = {
        {"", ""},
        {"Plain ASCII 123", "Plain ASCII 123"},
        {"Educación Física", "Educaci\xF3n F\xEDsica"},
        {"AÑO ñandú Ç ç à l·l",
         "A\xD1O \xF1"
         "and\xFA \xC7 \xE7 \xE0 l\xB7l"},
        {"€ 5 – “x” Š Œ Ž Ÿ", "\x80 5 \x96 \x93x\x94 \x8A \x8C \x8E \x9F"},
        {"a\0b"s, "a\0b"s},
        // Characters outside the code page: one "?" each, whatever their length.
        {"Łódź",
         "?\xF3"
         "d?"},
        {"日本", "??"},
        {"x😀y", "x?y"},
        // Malformed UTF-8: a stray continuation byte, a truncated sequence, an
        // overlong form, an encoded surrogate. No input byte is copied.
        {"a\x80z", "a?z"},
        {"a\xC3", "a?"},
        {"a\xE2\x82z", "a?z"},
        {"\xC0\xAF", "??"},
        {"\xED\xA0\x80!", "?!"},
        // The C1 controls at the code page's undefined bytes keep their byte.
        {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(toAnsi(c.utf8), c.ansi);
    }
}

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const std::string utf8 = fromAnsi(all);
    EXPECT_EQ(toAnsi(utf8), all);

    EXPECT_EQ(fromAnsi("Bego\xF1"
                       "a \x80 \x9F"),
              "Begoña € Ÿ");
    EXPECT_EQ(fromAnsi("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
}

TEST(CodePageTest, EachThreadConvertsOnItsOwn) {
    std::string fromThread;
    std::thread worker([&] { fromThread = toAnsi("Ibáñez €"); });
    worker.join();
    EXPECT_EQ(fromThread,
              "Ib\xE1\xF1"
              "ez \x80");
    EXPECT_EQ(toAnsi("Ibáñez €"), fromThread);
}

TEST(CodePageTest, TableTextTrimsControlsThenConverts) {
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    const Case cases[] = {
        {"  Ana Pérez \t\r\n", "Ana P\xE9rez"},
        {"\x01\x1F id-1 \x7F", "id-1 \x7F"},
        {"\0 x \0"s, "x"},
        {" in  side ", "in  side"},
        {"\t\n ", ""},
        // A no-break space is no control character.
        {"\u00A0x\u00A0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(toAnsi(trim(c.utf8)), c.ansi);
    }
}

TEST(TextTest, FoldCaseFollowsTheCodePage) {
    EXPECT_EQ(foldCase("ABCXYZ abc 09 @[`{"), "abcxyz abc 09 @[`{");
    // À-Þ fold to à-þ except the multiplication sign; Š Œ Ž Ÿ to š œ ž ÿ.
    EXPECT_EQ(foldCase("\xC0\xC9\xD1\xD6\xD7\xD8\xDE\xDF"), "\xE0\xE9\xF1\xF6\xD7\xF8\xFE\xDF");
    EXPECT_EQ(foldCase("\x8A\x8C\x8E\x9F\x80\xFF"), "\x9A\x9C\x9E\xFF\x80\xFF");
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        EXPECT_EQ(foldCase(foldCase(c)), foldCase(c));
    }

    EXPECT_TRUE(equalsIgnoringCase("Mat\xC9MATICAS", "mat\xE9maticas"));
    EXPECT_TRUE(equalsIgnoringCase("", ""));
    EXPECT_FALSE(equalsIgnoringCase("ABC", "ABCD"));
    EXPECT_FALSE(equalsIgnoringCase("\xD7", "\xF7"));
    EXPECT_FALSE(equalsIgnoringCase("A", "\xC0"));
}

TEST(TextTest, TrimAndCutByBytes) {
    EXPECT_EQ(trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(trim("\x20\x21\x20"), "!");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xA0x"), "\xA0x");

    struct Case {
        std::string text;
        std::size_t n;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"MAT101", 4, "MAT1", "T101"},
        {"ab", 4, "ab", "ab"},
        {"abcd", 4, "abcd", "abcd"},
        {"abc", 0, "", ""},
        {"", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.n));
        EXPECT_EQ(leftChars(c.text, c.n), c.left);
        EXPECT_EQ(rightChars(c.text, c.n), c.right);
    }
}

}  // namespace
}  // namespace lantrevo
