// Reading one value of an INI text (setting one is covered with the status
// file, tests/app/ShellTest.cpp), and both on disk.
#include "formats/IniFile.h"
#include "formats/IniText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <optional>
#include <string>
#include <system_error>

namespace lantrevo {
namespace {

// All cases read key drive_c of section General. Section and key match ignoring letter case and
// surrounding blanks. An unquoted value is trimmed, while a quoted one keeps its blanks. Only the
// first match in the first matching section counts. A key with no '=' yields an empty value rather
// than nullopt.
TEST(IniTextTest, ReadsTheValueOfTheFirstMatchingKey) {
    struct Case {
        const char* label;
        std::string text;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"plain", "[General]\ndrive_c=/home/ana/.wine/drive_c\n", "/home/ana/.wine/drive_c"},
        {"CRLF, blanks, letter case", "[ general ]\r\n  DRIVE_C =  /c d  \r\n", "/c d"},
        {"lone CR", "[General]\rdrive_c=/c\r", "/c"},
        {"quoted keeps blanks", "[General]\ndrive_c=\" /c \"\n", " /c "},
        {"a lone quote stays", "[General]\ndrive_c=\"/c\n", "\"/c"},
        {"empty value", "[General]\ndrive_c=\n", ""},
        {"key without =", "[General]\ndrive_c\n", ""},
        {"first key of the first section", "[General]\ndrive_c=/a\ndrive_c=/b\n[General]\ndrive_c=/z\n",
         "/a"},
        {"value with =", "[General]\ndrive_c=/a=b\n", "/a=b"},
        {"byte-order mark", "\xEF\xBB\xBF[General]\ndrive_c=/c", "/c"},
        {"commented key", "[General]\n;drive_c=/a\n# drive_c=/b\n", std::nullopt},
        {"key of another section", "[Otra]\ndrive_c=/a\n[General]\nx=1\n", std::nullopt},
        {"key before any section", "drive_c=/a\n[General]\n", std::nullopt},
        {"a longer key", "[General]\ndrive_c2=/a\n", std::nullopt},
        {"no section", "[Generalidades]\ndrive_c=/a\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Labels each failure with its case, since all cases share one EXPECT line.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(iniValue(c.text, "General", "drive_c"), c.value);
    }
}

// On empty text, setIniValue writes the section header and then the key. The last argument chooses
// the line end, and leaving it out gives CRLF.
TEST(IniTextTest, ANewTextTakesTheLineEndAskedFor) {
    EXPECT_EQ(setIniValue("", "General", "drive_c", "/c", "\n"), "[General]\ndrive_c=/c\n");
    EXPECT_EQ(setIniValue("", "General", "drive_c", "/c"), "[General]\r\ndrive_c=/c\r\n");
    // A text with line ends keeps its own.
    EXPECT_EQ(setIniValue("[A]\r\nx=1\r\n", "General", "k", "v", "\n"), "[A]\r\nx=1\r\n[General]\r\nk=v\r\n");
}

TEST(IniTextTest, FilesAreReadAndWrittenOrRefused) {
    test::TempDir dir;
    const auto file = dir / "a.conf";
    // A file that does not exist reads as nullopt rather than throwing, and writeIniValue creates
    // it.
    EXPECT_EQ(readIniValue(file, "General", "k"), std::nullopt);
    writeIniValue(file, "General", "k", "v", "\n");
    EXPECT_EQ(test::readFile(file), "[General]\nk=v\n");
    // The on-disk reader matches section and key regardless of letter case, just like iniValue.
    EXPECT_EQ(readIniValue(file, "general", "K"), "v");

    // A directory cannot be read or written as an INI file, so both calls throw std::system_error.
    EXPECT_THROW(readIniValue(dir.path(), "General", "k"), std::system_error);
    EXPECT_THROW(writeIniValue(dir.path(), "General", "k", "v"), std::system_error);
    // The parent directory does not exist, and the writer does not create it, so it throws.
    EXPECT_THROW(writeIniValue(dir / "none" / "a.conf", "General", "k", "v"), std::system_error);
    ::chmod(file.c_str(), 0444);
    EXPECT_THROW(writeIniValue(file, "General", "k", "w"), std::system_error);
    // The failed write left the earlier content in place.
    EXPECT_EQ(test::readFile(file), "[General]\nk=v\n");
}

// The file writer changes nothing but the text update does: whatever bytes
// the file holds (a byte-order mark, any line ends, NUL, no final line end),
// its new content is exactly setIniValue of its old one, and writing the same
// value again leaves it as it is.
TEST(IniTextTest, TheFileTakesExactlyTheTextUpdate) {
    // The NUL case passes an explicit length of 23 so the string keeps the bytes after the
    // embedded NUL. Built from the bare literal, it would end at that NUL.
    const struct {
        const char* label;
        std::string before;
    } cases[] = {
        {"missing section, CRLF", "[Otra]\r\nclave=1\r\n"},
        {"value replaced, lone CR", "[Transformadores]\rTransformado=3\r[x]\ry=1\r"},
        {"byte-order mark, key without =", "\xEF\xBB\xBF[Transformadores]\nTransformado\n"},
        {"no final line end", "[Transformadores]\nclave=1"},
        {"NUL and end-of-file bytes", std::string("[Transformadores]\n\0x=\x1A\n", 23)},
        {"empty file", ""},
    };
    test::TempDir dir;
    const auto file = dir / "Merivane.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::writeFile(file, c.before);
        // The expected bytes come from the text function itself, so this only checks that the file
        // path adds, drops or converts nothing.
        const std::string expected = setIniValue(c.before, "Transformadores", "Transformado", "-1");
        writeIniValue(file, "Transformadores", "Transformado", "-1");
        EXPECT_EQ(test::readFile(file), expected);
        // Writing the value the file already holds must leave every byte unchanged.
        writeIniValue(file, "Transformadores", "Transformado", "-1");
        EXPECT_EQ(test::readFile(file), expected);
    }
}

}  // namespace
}  // namespace lantrevo
