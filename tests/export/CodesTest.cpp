// Initials, unique codes, group names, hours and lesson patterns.
#include "export/Codes.h"
#include "export/GroupName.h"
#include "export/Hours.h"
#include "formats/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

TEST(Initials, OnlyTheBlankStartsAWord) {
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"Aula Roja Grande", "ARG"},
        {"Aula  Roja", "A R"},  // the second blank of two is itself an initial
        {"Aula\tRoja", "A"},    // a tab is no blank
        {"", ""},
        {"X", "X"},
        {"1 ESO A", "1EA"},
        {"2 BACH CIENCIAS B", "2BCB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initials(c.name), c.expected);
    }
}

// Codes handed out in order for a list of bases, in a column of a width.
std::vector<std::string> codesFor(std::size_t width, const std::vector<std::string>& bases) {
    UniqueCodes codes(width);
    std::vector<std::string> out;
    for (const auto& b : bases) out.push_back(codes.make(b));
    return out;
}

TEST(UniqueCodes, FollowTheBaseThenNumbers) {
    struct Case {
        const char* what;
        std::size_t width;
        std::vector<std::string> bases, expected;
    } cases[] = {
        {"first gets the bare base", 4, {"AR", "AR", "AR"}, {"AR", "AR1", "AR2"}},
        {"case does not tell codes apart", 4, {"AR", "ar"}, {"AR", "ar1"}},
        {"accented capitals fold too", 4, {"\xC1G", "\xE1g"}, {"\xC1G", "\xE1g1"}},  // ÁG, ág
        {"number follows a base ending in a digit", 4, {"3", "3"}, {"3", "31"}},
        {"number always goes on the base", 4, {"A", "A1", "A"}, {"A", "A1", "A2"}},
        {"empty base", 4, {"", "", ""}, {"", "1", "2"}},
        {"subjects: five letters and a number", 8, {"Matem", "Matem"}, {"Matem", "Matem1"}},
        // The column gives "A " back as "A": the two are one code.
        {"a trailing blank is no difference", 4, {"A", "A "}, {"A", "A 1"}},
        {"nor the other way round", 4, {"A ", "a", "A"}, {"A ", "a1", "A2"}},
        {"long codes too", 8, {"Aula ", "Aula"}, {"Aula ", "Aula1"}},
        {"subject COD: identifiers that end alike",
         4,
         {"MAT1", "MAT2", "MAT1", "MAT1"},
         {"MAT1", "MAT2", "MAT3", "MAT4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codesFor(c.width, c.bases), c.expected);
    }
}

TEST(UniqueCodes, StoredCodesStayUniqueWhenTheNumberOutgrowsTheColumn) {
    // 101 teachers whose initials start with MA: the 100th number would give
    // "MA100", stored as "MA10" like the 11th. The base gives way instead.
    UniqueCodes codes(4);
    std::vector<std::string> given;
    for (int i = 0; i < 101; ++i) given.push_back(codes.make("MA"));
    EXPECT_EQ(given[0], "MA");
    EXPECT_EQ(given[11], "MA11");
    EXPECT_EQ(given[99], "MA99");
    EXPECT_EQ(given[100], "M100");
    // Groups: three-letter base, one digit of room.
    UniqueCodes groups(4);
    std::vector<std::string> g;
    for (int i = 0; i < 11; ++i) g.push_back(groups.make("1EA"));
    EXPECT_EQ(g[9], "1EA9");
    EXPECT_EQ(g[10], "1E10");
    // Every code is distinct as the column gives it back (without trailing
    // blanks, letter case ignored), whatever the mix of bases.
    UniqueCodes mixed(4);
    std::vector<std::string> all;
    for (int i = 0; i < 300; ++i)
        for (const char* base : {"MA", "M", "M1", "ma ", "M "}) {
            const std::string code = mixed.make(base);
            EXPECT_LE(code.size(), 4u) << code;
            all.push_back(foldCase(trimEnd(code, " ")));
        }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(GroupName, SplitsCourseLevelAndLetter) {
    struct Case {
        std::string name, curso, nivel, grupo, descrip;
    } cases[] = {
        {"1 ESO A", "1", "ESO", "A", " ESO 1 A"},
        {"2 BACH CIENCIAS B", "2", "BACH CIENCIAS", "B", " BACH CIENCIAS 2 B"},
        {"4 ESO", "4", "", "O", "  4 O"},
        {"3A", "3", "", "A", "  3 A"},
        {"X", "X", "", "X", "  X X"},
        {"", "", "", "", "   "},
        {"1  A", "1", "", "A", "  1 A"},  // two blanks: nothing strictly between
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupName g = splitGroupName(c.name);
        EXPECT_EQ(g.curso, c.curso);
        EXPECT_EQ(g.nivel, c.nivel);
        EXPECT_EQ(g.grupo, c.grupo);
        EXPECT_EQ(g.descrip, c.descrip);
    }
}

TEST(Hours, FullStopAndCommaAreBothDecimalSeparators) {
    struct Case {
        std::string text;
        double expected;
    } cases[] = {
        {"4", 4},   {"2.5", 2.5}, {"2,5", 2.5}, {" 3 ", 3}, {"4h", 1},   {"abc", 1},  {"1.5.2", 1},
        {"inf", 1}, {"nan", 1},   {"-2", -2},   {"+2", 2},  {"1e1", 10}, {".5", 0.5}, {"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(parseHours(c.text), c.expected);
    }
}

TEST(Hours, SessionPattern) {
    const std::string thirteen(13, '1');
    struct Case {
        double hours;
        std::string expected;
    } cases[] = {
        {0, ""},
        {-3, ""},
        {1, "1"},
        {2.5, "111"},
        {4, "1111"},
        {13, thirteen},
        {14, "1" + thirteen},
        {15, "2" + thirteen},
        {22, "9" + thirteen},
        {23, "10" + thirteen},
        {0.1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(sessionPattern(c.hours), c.expected);
    }
}

}  // namespace
}  // namespace lantrevo
