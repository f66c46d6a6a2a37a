// Where drive C is, and how Windows paths find their files without regard to
// letter case.
#include "DriveMapping.h"
#include "Error.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

TEST(DriveMappingTest, DriveCComesFromTheEnvironmentInOrder) {
    struct Case {
        const char* label;
        std::optional<std::string> drive;
        std::optional<std::string> prefix;
        std::optional<std::string> home;
        fs::path expected;
    };
    const Case cases[] = {
        {"own variable first", "/srv/c", "/opt/wine", "/home/u", "/srv/c"},
        {"wine prefix next", std::nullopt, "/opt/wine", "/home/u", "/opt/wine/drive_c"},
        {"empty means unset", "", "/opt/wine", "/home/u", "/opt/wine/drive_c"},
        {"home last", std::nullopt, std::nullopt, "/home/u", "/home/u/.wine/drive_c"},
        {"empty prefix too", std::nullopt, "", "/home/u", "/home/u/.wine/drive_c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv drive("LANTREVO_DRIVE_C", c.drive);
        ScopedEnv prefix("WINEPREFIX", c.prefix);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(driveCRoot(), c.expected);
    }

    ScopedEnv drive("LANTREVO_DRIVE_C", std::nullopt);
    ScopedEnv prefix("WINEPREFIX", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(driveCRoot(), fs::path(entry->pw_dir) / ".wine" / "drive_c");
}

TEST(DriveMappingTest, ComponentsTakeTheirSpellingFromDisk) {
    TempDir root;
    fs::create_directories(root / "MTemp" / "Saga");
    writeFile(root / "MTemp" / "asignomt.dbf", "");
    fs::create_directories(root / "Año");

    struct Case {
        const char* windowsPath;
        fs::path expected;
    };
    const Case cases[] = {
        {"C:\\MTEMP", "MTemp"},
        {"c:\\mtemp\\saga", "MTemp/Saga"},
        {"c:/mtemp/SAGA/", "MTemp/Saga"},
        {"C:\\MTEMP\\ASIGNOMT.DBF", "MTemp/asignomt.dbf"},
        {"\\mTemp\\Saga", "MTemp/Saga"},
        {"C:MTEMP", "MTemp"},
        {"C:\\.\\x\\..\\MTEMP\\\\saga", "MTemp/Saga"},
        {"C:\\..\\MTEMP", "MTemp"},
        {"C:\\AÑO", "Año"},
        // What is not on disk keeps the spelling given, and so does all below it.
        {"C:\\MTEMP\\SOLUC.DBF", "MTemp/SOLUC.DBF"},
        {"C:\\Missing\\MTEMP\\Saga", "Missing/MTEMP/Saga"},
        {"C:\\MTEMP\\Saga\\New\\DOC.xml", "MTemp/Saga/New/DOC.xml"},
        {"C:\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        const fs::path expected = c.expected.empty() ? root.path() : root.path() / c.expected;
        EXPECT_EQ(mapWindowsPath(c.windowsPath, root.path()), expected);
    }

    ScopedEnv drive("LANTREVO_DRIVE_C", root.path().string());
    EXPECT_EQ(mapWindowsPath("C:\\MTEMP\\SAGA"), root / "MTemp" / "Saga");
    EXPECT_THROW(mapWindowsPath("D:\\MTEMP", root.path()), Error);
}

TEST(DriveMappingTest, AnExactMatchWinsOverOtherSpellings) {
    TempDir root;
    for (const char* name : {"mtemp", "MTemp", "MTEMP.dbf"}) fs::create_directory(root / name);

    EXPECT_EQ(findIgnoringCase(root.path(), "mtemp"), root / "mtemp");
    EXPECT_EQ(findIgnoringCase(root.path(), "MTemp"), root / "MTemp");
    EXPECT_EQ(mapWindowsPath("C:\\mtemp", root.path()), root / "mtemp");
    EXPECT_EQ(mapWindowsPath("C:\\MTemp", root.path()), root / "MTemp");
    // Without an exact match the choice does not depend on directory order.
    const auto either = findIgnoringCase(root.path(), "MTEMP");
    ASSERT_TRUE(either);
    EXPECT_EQ(*either, root / "MTemp");
    EXPECT_EQ(findIgnoringCase(root.path(), "mtemp.DBF"), root / "MTEMP.dbf");

    EXPECT_EQ(findIgnoringCase(root.path(), "mtem"), std::nullopt);
    EXPECT_EQ(findIgnoringCase(root.path(), ""), std::nullopt);
    EXPECT_EQ(findIgnoringCase(root / "absent", "mtemp"), std::nullopt);
}

}  // namespace
}  // namespace lantrevo
