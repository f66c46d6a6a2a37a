// Where drive C is (the variables, the setting, the search of the Wine
// prefixes), and how Windows paths find their files without regard to letter
// case.
#include "exchange/DriveCFromDocument.h"
#include "exchange/DriveCSearch.h"
#include "exchange/DriveCSetting.h"
#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Session.h"
#include "exchange/UserEnvironment.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

// A home directory of its own, with no setting, for the scope.
struct FakeHome {
    // Built first and destroyed last, so the variables below are restored before the directory
    // goes.
    TempDir dir;
    ScopedEnv home{"HOME", dir.path().string()};
    // nullopt unsets the variable for the scope, so settings fall back to HOME/.config.
    ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv drive{"LANTREVO_DRIVE_C", std::nullopt};
    ScopedEnv prefix{"WINEPREFIX", std::nullopt};

    fs::path operator/(const std::string& name) const { return dir / name; }
    fs::path settings() const { return dir / ".config" / "lantrevo" / "lantrevo.conf"; }
    // A Wine prefix's drive C, with or without MTEMP.
    fs::path driveC(const std::string& prefix, const char* exchange = "MTEMP") const {
        const fs::path driveC = dir / prefix / "drive_c";
        fs::create_directories(exchange ? driveC / exchange : driveC);
        return driveC;
    }
};

// Returns the DriveCNotFound text, or "(found)" when locateDriveC succeeds.
std::string notFoundMessage() {
    try {
        locateDriveC();
    } catch (const DriveCNotFound& e) {
        return e.what();
    }
    return "(found)";
}

// Order: LANTREVO_DRIVE_C, then WINEPREFIX plus drive_c, then the setting, then the search.
TEST(DriveMappingTest, DriveCComesFromTheVariablesTheSettingAndTheSearchInOrder) {
    FakeHome home;
    const fs::path found = home.driveC(".wine");
    struct Case {
        const char* label;
        std::optional<std::string> drive;
        std::optional<std::string> prefix;
        std::optional<std::string> setting;
        fs::path expected;
        DriveC::Source source;
    };
    // An empty variable or empty setting counts as absent and falls through; a setting's blanks
    // are kept.
    const Case cases[] = {
        {"own variable first", "/srv/c", "/opt/wine", "/set/c", "/srv/c", DriveC::Source::Variable},
        {"wine prefix next", std::nullopt, "/opt/wine", "/set/c", "/opt/wine/drive_c",
         DriveC::Source::WinePrefix},
        {"empty means unset", "", "/opt/wine", std::nullopt, "/opt/wine/drive_c", DriveC::Source::WinePrefix},
        {"the setting next", std::nullopt, "", "/set/c", "/set/c", DriveC::Source::Setting},
        {"a setting with blanks kept in quotes", std::nullopt, std::nullopt, " /mi c ", " /mi c ",
         DriveC::Source::Setting},
        {"an empty setting is none", std::nullopt, std::nullopt, "", found, DriveC::Source::Search},
        {"the search last", std::nullopt, std::nullopt, std::nullopt, found, DriveC::Source::Search},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv drive("LANTREVO_DRIVE_C", c.drive);
        ScopedEnv prefix("WINEPREFIX", c.prefix);
        // Removed each case so a previous case's setting does not leak in.
        fs::remove(home.settings());
        if (c.setting) saveDriveCSetting(*c.setting);
        const DriveC driveC = locateDriveC();
        EXPECT_EQ(driveC.root, c.expected);
        EXPECT_EQ(driveC.source, c.source);
        // driveCRoot gives the same root as locateDriveC.
        EXPECT_EQ(driveCRoot(), c.expected);
    }
}

TEST(DriveMappingTest, TheSettingLivesInTheUsersConfigurationDirectory) {
    FakeHome home;
    saveDriveCSetting("/c");
    // A new file gets a [General] section with a drive_c key.
    EXPECT_EQ(test::readFile(home.settings()), "[General]\ndrive_c=/c\n");

    // Other lines of the file stay; the value is found whatever the case of its key.
    writeFile(home.settings(), "# mío\n[general]\nDrive_C = /otra/c\nzoom=2\n");
    // Section and key match whatever their case, and blanks around = are trimmed.
    EXPECT_EQ(readDriveCSetting(), fs::path("/otra/c"));
    saveDriveCSetting("/c");
    // Rewriting keeps the other lines, the key's spelling and its " = " spacing.
    EXPECT_EQ(test::readFile(home.settings()), "# mío\n[general]\nDrive_C = /c\nzoom=2\n");

    TempDir config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    EXPECT_EQ(settingsFile(), config / "lantrevo" / "lantrevo.conf");
    // No setting has been saved under the new configuration directory.
    EXPECT_EQ(readDriveCSetting(), std::nullopt);
    // Only an absolute directory counts.
    ScopedEnv relative("XDG_CONFIG_HOME", "relativa");
    // A relative XDG_CONFIG_HOME is ignored: the path falls back to HOME/.config.
    EXPECT_EQ(settingsFile(), home.settings());
}

TEST(DriveMappingTest, TheSearchLooksWherePeopleKeepWinePrefixes) {
    FakeHome home;
    // One prefix per searched layout, the exchange directory spelled in several cases; expected
    // back in this order.
    const fs::path layouts[] = {
        home.driveC(".wine-merivane", "mtemp"),
        home.driveC(".local/share/wineprefixes/escuela", "MTemp"),
        home.driveC(".PlayOnLinux/wineprefix/Merivane"),
        home.driveC(".var/app/com.usebottles.bottles/data/bottles/bottles/Horarios"),
        home.driveC(".local/share/bottles/bottles/Escuela"),
        home.driveC(".cxoffice/Merivane"),
        home.driveC("Games/merivane"),
    };
    const fs::path withoutExchange[] = {home.driveC(".wine", nullptr), home.driveC("Games/otro", nullptr)};
    // A file named MTEMP is no exchange directory; a prefix reached through a
    // link counts once; deeper drives are not looked for.
    writeFile(home.driveC("Games/roto", nullptr) / "MTEMP", "");
    // The linked prefix resolves to one already listed, so it adds no entry.
    fs::create_directory_symlink(home / ".cxoffice/Merivane", home / ".cxoffice/Enlace");
    // A drive_c one level deeper than the searched pattern is not found.
    home.driveC("Games/merivane/interior");

    const DriveCSearch search = searchDriveC(home.dir.path());
    EXPECT_EQ(search.withExchange, std::vector<fs::path>(std::begin(layouts), std::end(layouts)));
    EXPECT_EQ(search.withoutExchange,
              (std::vector<fs::path>{withoutExchange[0], withoutExchange[1], home / "Games/roto/drive_c"}));
    // Seven glob patterns, the first and last checked; the message at 623 lists them.
    ASSERT_EQ(search.places.size(), 7u);
    EXPECT_EQ(search.places[0], (home / ".wine*" / "drive_c").string());
    EXPECT_EQ(search.places[6], (home / "Games" / "*" / "drive_c").string());
}

TEST(DriveMappingTest, OneDriveCFoundIsTakenSeveralOrNoneAreExplained) {
    FakeHome home;
    // With no drive_c at all, the search throws.
    EXPECT_THROW(locateDriveC(), DriveCNotFound);
    std::string none = notFoundMessage();
    EXPECT_EQ(
        none.rfind("No se encuentra el directorio de intercambio C:\\MTEMP: ninguna unidad C de Wine lo "
                   "tiene. Se ha buscado en:\n  " +
                       (home / ".wine*" / "drive_c").string() + "\n",
                   0),
        0u)
        << none;
    EXPECT_NE(none.find("\n  " + (home / ".cxoffice" / "*" / "drive_c").string() + "\n"), std::string::npos);
    // The part listing bare drive_c folders appears only when there is one.
    EXPECT_EQ(none.find("Unidades C sin MTEMP"), std::string::npos);
    const std::string howTo =
        "Indique la unidad C (la carpeta drive_c de Wine que tiene MTEMP) con "
        "'lantrevo-cli configurar --unidad-c RUTA', que la guarda en '" +
        home.settings().string() + "', o con la variable LANTREVO_DRIVE_C.";
    // The message always ends with how to set drive C, naming the settings file.
    EXPECT_EQ(none.substr(none.size() - howTo.size()), howTo);

    const fs::path empty = home.driveC(".wine", nullptr);
    none = notFoundMessage();
    EXPECT_NE(none.find("Unidades C sin MTEMP:\n  " + empty.string() + "\n" + howTo), std::string::npos)
        << none;

    // Now exactly one drive_c has MTEMP, so it is taken without error.
    const fs::path bottle = home.driveC(".local/share/bottles/bottles/Escuela");
    EXPECT_EQ(locateDriveC().root, bottle);
    // Without an explicit root, mapping uses the located drive C.
    EXPECT_EQ(mapWindowsPath("C:\\MTEMP"), bottle / "MTEMP");

    // A second prefix with MTEMP makes the choice ambiguous; the message lists both in search
    // order, .wine first.
    const fs::path other = home.driveC(".wine", "mtemp");
    EXPECT_EQ(notFoundMessage(),
              "Hay varias unidades C de Wine con el directorio de intercambio C:\\MTEMP, y no "
              "se sabe cuál usa el programa de horarios:\n  " +
                  other.string() + "\n  " + bottle.string() + "\n" + howTo);
}

// A document kept below a prefix's drive_c with MTEMP names its drive C: the
// run takes it, and keeps it as the setting when none is saved.
TEST(DriveMappingTest, TheDocumentsFolderTellsDriveC) {
    FakeHome home;
    // The one drive C the search would find, so that a run that does not
    // take the document's falls back to it.
    const fs::path searched = home.driveC(".wine");
    const fs::path prefix = home.driveC("prefijos/merivane", "mtemp");
    const fs::path bare = home.driveC("prefijos/vacio", nullptr);
    fs::create_directories(home / "prefijos/merivane/dosdevices");
    // A dosdevices/c: link to drive_c, as in Wine prefixes; a document reached through it names
    // the same drive C.
    fs::create_directory_symlink(prefix, home / "prefijos/merivane/dosdevices/c:");
    struct Case {
        const char* label;
        fs::path document;
        std::optional<std::string> setting;
        std::optional<std::string> variable;
        fs::path expected;  // drive C of the run
        bool kept;          // whether the run saved it as the setting
    };
    // kept is true only when no variable and no saved setting exist and the document lies below a
    // drive_c with the exchange directory.
    const Case cases[] = {
        {"in MTEMP/SAGA", prefix / "mtemp/SAGA/centro.xml", std::nullopt, std::nullopt, prefix, true},
        {"anywhere below drive_c", prefix / "escuela/2024/centro.xml", std::nullopt, std::nullopt, prefix,
         true},
        {"through dosdevices/c:", home / "prefijos/merivane/dosdevices/c:/escuela/centro.xml", std::nullopt,
         std::nullopt, prefix, true},
        {"relative and with ..",
         "../" + home.dir.path().filename().string() + "/prefijos/merivane/drive_c/x/../centro.xml",
         std::nullopt, std::nullopt, prefix, true},
        {"a drive_c without MTEMP", bare / "centro.xml", std::nullopt, std::nullopt, searched, false},
        {"no drive_c", home / "Documentos/centro.xml", std::nullopt, std::nullopt, searched, false},
        {"a saved setting is not overwritten", prefix / "centro.xml", searched.string(), std::nullopt, prefix,
         false},
        {"the variable decides before the document", prefix / "centro.xml", std::nullopt, searched.string(),
         searched, false},
    };
    const fs::path workingDirectory = fs::current_path();
    // The relative case resolves against this working directory; it is restored at 709.
    fs::current_path(home.dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv drive("LANTREVO_DRIVE_C", c.variable);
        fs::remove(home.settings());
        if (c.setting) saveDriveCSetting(*c.setting);
        Session session;
        session.documentPath = c.document.string();
        // The exchange directory is kExchangeDir mapped under the drive C expected for the case.
        EXPECT_EQ(session.exchangeDirectory(), mapWindowsPath(kExchangeDir, c.expected));
        EXPECT_EQ(session.driveCKeptFromDocument, c.kept ? std::optional(c.expected) : std::nullopt);
        EXPECT_EQ(readDriveCSetting(), c.kept      ? std::optional(c.expected)
                                       : c.setting ? std::optional<fs::path>(*c.setting)
                                                   : std::nullopt);
        // Once saved, the next run finds the setting and keeps nothing new.
        if (c.kept) {
            // The first call saved the setting, so a second call finds it and keeps nothing.
            session.exchangeDirectory();
            EXPECT_EQ(session.driveCKeptFromDocument, std::nullopt);
        }
    }
    fs::current_path(workingDirectory);

    // An empty path names no drive C.
    EXPECT_EQ(driveCOfDocument({}), std::nullopt);
    EXPECT_EQ(locateDriveC(prefix / "centro.xml").source, DriveC::Source::Document);
    // A settings file that cannot be written keeps nothing, and the run goes on.
    fs::remove(home.settings());
    // A directory where the settings file should be makes saving fail; the run still uses the
    // document's drive C.
    fs::create_directories(home.settings());
    Session session;
    session.documentPath = (prefix / "centro.xml").string();
    EXPECT_EQ(session.exchangeDirectory(), prefix / "mtemp");
    EXPECT_EQ(session.driveCKeptFromDocument, std::nullopt);
}

TEST(DriveMappingTest, TheHomeDirectoryComesFromTheAccountWithoutHome) {
    // With HOME unset, the home and configuration directories come from the account's passwd
    // entry.
    ScopedEnv home("HOME", std::nullopt);
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(homeDirectory(), fs::path(entry->pw_dir));
    EXPECT_EQ(configDirectory(), fs::path(entry->pw_dir) / ".config");
}

TEST(DriveMappingTest, AFolderChosenForDriveCMayBeItsPrefix) {
    FakeHome home;
    const fs::path withExchange = home.driveC("a");
    const fs::path withoutExchange = home.driveC("b", nullptr);
    fs::create_directories(home / "c" / "MTEMP");
    fs::create_directories(home / "c" / "drive_c");
    // A prefix folder gives its drive_c, and drive_c itself gives itself.
    EXPECT_EQ(driveCIn(home / "a"), withExchange);
    EXPECT_EQ(driveCIn(withExchange), withExchange);
    // A prefix's drive_c is taken even without MTEMP.
    EXPECT_EQ(driveCIn(home / "b"), withoutExchange);
    // A folder with its own MTEMP is a drive C, whatever it holds besides.
    EXPECT_EQ(driveCIn(home / "c"), home / "c");
    // A folder that does not exist is returned as given.
    EXPECT_EQ(driveCIn(home / "nada"), home / "nada");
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
    // Drive letter optional, either slash, "." and ".." resolved with ".." stopping at the root,
    // and each existing component takes its on-disk spelling, non-ASCII letters included.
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
    // Only drive C maps; another letter throws.
    EXPECT_THROW(mapWindowsPath("D:\\MTEMP", root.path()), Error);
}

TEST(DriveMappingTest, AnExactMatchWinsOverOtherSpellings) {
    TempDir root;
    for (const char* name : {"mtemp", "MTemp", "MTEMP.dbf"}) fs::create_directory(root / name);

    EXPECT_EQ(findIgnoringCase(root.path(), "mtemp"), root / "mtemp");
    EXPECT_EQ(findIgnoringCase(root.path(), "MTemp"), root / "MTemp");
    // An exact spelling on disk wins over the other spellings.
    EXPECT_EQ(mapWindowsPath("C:\\mtemp", root.path()), root / "mtemp");
    EXPECT_EQ(mapWindowsPath("C:\\MTemp", root.path()), root / "MTemp");
    // Without an exact match the choice does not depend on directory order.
    const auto either = findIgnoringCase(root.path(), "MTEMP");
    ASSERT_TRUE(either);
    // Without an exact match the result is fixed at MTemp whatever order the directory lists.
    EXPECT_EQ(*either, root / "MTemp");
    // Directories with a dot in their name match like files.
    EXPECT_EQ(findIgnoringCase(root.path(), "mtemp.DBF"), root / "MTEMP.dbf");

    // A prefix of a name is no match; an empty name or a missing directory gives nullopt.
    EXPECT_EQ(findIgnoringCase(root.path(), "mtem"), std::nullopt);
    EXPECT_EQ(findIgnoringCase(root.path(), ""), std::nullopt);
    EXPECT_EQ(findIgnoringCase(root / "absent", "mtemp"), std::nullopt);
}

}  // namespace
}  // namespace lantrevo
