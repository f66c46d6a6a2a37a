// The Qt-free parts of the shell: the host's INI file and the handle argument.
#include "app/HandleArgument.h"
#include "app/StatusFile.h"
#include "exchange/Error.h"
#include "formats/IniText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lantrevo {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// One setIniValue case: the INI text given and the exact text expected back, compared byte for
// byte.
struct IniCase {
    const char* name;
    std::string before;
    std::string after;
};

// Together the cases fix these rules. The key is changed only in the first [Transformadores]
// section; section and key names match regardless of letter case and surrounding blanks. Lines
// starting with ';' are not keys. Each file keeps its own line ending and its byte-order mark. A
// missing key goes after the section's last non-blank line, and a missing section goes at the end.
// An empty file gets CRLF.
TEST(SetIniValue, ChangesOnlyTheStatusKey) {
    const IniCase cases[] = {
        {"empty file", "", "[Transformadores]\r\nTransformado=1\r\n"},
        {"CRLF, other sections around",
         "[A]\r\nx=1\r\n[Transformadores]\r\nTransformado=0\r\nOtro=2\r\n\r\n[B]\r\ny=3\r\n",
         "[A]\r\nx=1\r\n[Transformadores]\r\nTransformado=1\r\nOtro=2\r\n\r\n[B]\r\ny=3\r\n"},
        {"LF", "[A]\nx=1\n[Transformadores]\nTransformado=-1\n",
         "[A]\nx=1\n[Transformadores]\nTransformado=1\n"},
        {"no final line end", "[Transformadores]\nTransformado=0", "[Transformadores]\nTransformado=1"},
        {"letter case and blanks", "[ TRANSFORMADORES ]\r\n  transformado = 7  \r\n",
         "[ TRANSFORMADORES ]\r\n  transformado = 1\r\n"},
        {"comments stay, a commented key is no key",
         "; escrito por el horario\r\n[Transformadores]\r\n;Transformado=5\r\nTransformado=5\r\n",
         "; escrito por el horario\r\n[Transformadores]\r\n;Transformado=5\r\nTransformado=1\r\n"},
        {"key added after the section's last line, before the blank line",
         "[Transformadores]\r\nOtro=2\r\n\r\n[B]\r\ny=3\r\n",
         "[Transformadores]\r\nOtro=2\r\nTransformado=1\r\n\r\n[B]\r\ny=3\r\n"},
        {"key added to a last section without final line end", "[Transformadores]\r\nOtro=2",
         "[Transformadores]\r\nOtro=2\r\nTransformado=1"},
        {"section added, LF", "[A]\nx=1\n", "[A]\nx=1\n[Transformadores]\nTransformado=1\n"},
        {"section added, no final line end", "[A]\r\nx=1",
         "[A]\r\nx=1\r\n[Transformadores]\r\nTransformado=1"},
        {"the key of another section is not it", "[A]\r\nTransformado=9\r\n",
         "[A]\r\nTransformado=9\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"a longer section name is another section", "[Transformadores2]\r\nTransformado=4\r\n",
         "[Transformadores2]\r\nTransformado=4\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"the first of two sections", "[Transformadores]\r\na=1\r\n[Transformadores]\r\nTransformado=3\r\n",
         "[Transformadores]\r\na=1\r\nTransformado=1\r\n[Transformadores]\r\nTransformado=3\r\n"},
        {"empty value and key without =", "[Transformadores]\r\nTransformado\r\n",
         "[Transformadores]\r\nTransformado=1\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n",
         "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n"},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected texts show that kStatusSection and kStatusKey name the section
        // "Transformadores" and the key "Transformado".
        EXPECT_EQ(setIniValue(c.before, kStatusSection, kStatusKey, "1"), c.after);
    }
}

// A missing file is created with CRLF line ends, and a negative status is written with its sign.
TEST(StatusFile, CreatesAMissingFile) {
    TempDir dir;
    writeStatusFile(dir / "Merivane.ini", -1);
    EXPECT_EQ(readFile(dir / "Merivane.ini"), "[Transformadores]\r\nTransformado=-1\r\n");
}

// Every other byte is kept, including the blank line and the missing final line end. The directory
// scan then allows only Merivane.ini, so no other file may be left beside it.
TEST(StatusFile, KeepsTheRestOfAnExistingFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string before =
        "[Merivane]\r\nRuta=C:\\MTEMP\r\n\r\n[Transformadores]\r\nTransformado=1\r\nVeces=4";
    writeFile(dir / "Merivane.ini", before);
    writeStatusFile(dir / "Merivane.ini", 0);
    EXPECT_EQ(readFile(dir / "Merivane.ini"),
              "[Merivane]\r\nRuta=C:\\MTEMP\r\n\r\n[Transformadores]\r\nTransformado=0\r\nVeces=4");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "Merivane.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// Writing through the link must leave the link in place and change the file it points to.
TEST(StatusFile, WritesThroughASymbolicLink) {
    TempDir dir;
    writeFile(dir / "host.ini", "[Transformadores]\nTransformado=0\n");
    std::filesystem::create_symlink(dir / "host.ini", dir / "Merivane.ini");
    writeStatusFile(dir / "Merivane.ini", 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Merivane.ini"));
    EXPECT_EQ(readFile(dir / "host.ini"), "[Transformadores]\nTransformado=1\n");
}

// Two failing paths: one whose parent folder is missing, and one that is a directory. In both the
// Error text names the path as given.
TEST(StatusFile, NamesThePathItCannotWrite) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Merivane.ini");
    const std::filesystem::path paths[] = {dir / "missing" / "Merivane.ini", dir / "Merivane.ini"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        try {
            writeStatusFile(path, 1);
            // Reached only if writeStatusFile returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
        }
    }
}

// With only read permission the write must throw Error and leave the old content untouched.
TEST(StatusFile, RefusesAReadOnlyFile) {
    TempDir dir;
    writeFile(dir / "Merivane.ini", "[Transformadores]\r\nTransformado=0\r\n");
    std::filesystem::permissions(dir / "Merivane.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::replace);
    EXPECT_THROW(writeStatusFile(dir / "Merivane.ini", 1), Error);
    EXPECT_EQ(readFile(dir / "Merivane.ini"), "[Transformadores]\r\nTransformado=0\r\n");
}

// Digits are read in either letter case, and leading zeros are allowed while the value fits 32
// bits. "0000000001" has ten digits and gives 1, but "100000000" is 2^32 and is refused.
TEST(HandleArgument, AcceptsHexadecimalDigitsUpTo32Bits) {
    const struct {
        const char* text;
        std::uint32_t handle;
    } accepted[] = {
        {"1a2b", 0x1A2B},         {"1A2B", 0x1A2B}, {"FFFFFFFF", 0xFFFFFFFF},
        {"80000000", 0x80000000}, {"0", 0},         {"0000000001", 1},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseHandleArgument(c.text), c.handle);
    }
    // Refused: the empty text, any prefix or sign, blanks on either side, non-hexadecimal letters
    // and non-ASCII bytes.
    const char* rejected[] = {"",   "0x1", "x1",        "$1",        "-1", "+1", " 1",
                              "1 ", "1\t", "100000000", "FFFFFFFFF", "g",  "1g", "\xD9\xA3"};
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseHandleArgument(text), std::nullopt);
    }
}

TEST(HandleArgument, MessageQuotesTheConvertedText) {
    // The message puts '$' before the text inside the quotes, so an empty argument shows as '$'.
    EXPECT_EQ(badHandleMessage("0x1"), "'$0x1' no es un valor entero válido");
    EXPECT_EQ(badHandleMessage(""), "'$' no es un valor entero válido");
}

}  // namespace
}  // namespace lantrevo
