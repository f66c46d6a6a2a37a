// Where drive C is, and how the fixed Windows paths of the tool ("C:\MTEMP",
// "c:\mtemp\saga") map below it, with files found without regard to letter
// case, as a Windows file system does.
#pragma once

#include "exchange/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// Drive C cannot be found, or has no exchange directory. The message lists
// what was looked at and how to choose drive C.
class DriveCNotFound : public Error {
public:
    using Error::Error;
};

// The directory standing for drive C, and where that came from.
struct DriveC {
    enum class Source { Variable, WinePrefix, Document, Setting, Search };
    std::filesystem::path root;
    Source source = Source::Variable;
};

// Drive C, from the first of: $LANTREVO_DRIVE_C; $WINEPREFIX/drive_c; the
// drive_c with an MTEMP that document lies in (driveCOfDocument); the drive C
// setting; the one drive C with an MTEMP that the search of the user's Wine
// prefixes finds (DriveCSearch). Throws DriveCNotFound when the search finds
// none or several.
DriveC locateDriveC(const std::filesystem::path& document = {});
std::filesystem::path driveCRoot();

// Whether path is a directory; false also when it cannot be looked at.
bool isDirectory(const std::filesystem::path& path);

// The drive C a person means by folder: folder itself, or its drive_c when
// folder is a Wine prefix (it has a drive_c and no MTEMP of its own).
std::filesystem::path driveCIn(const std::filesystem::path& folder);

// The variable that decides drive C before the setting does, in the order
// locateDriveC reads them: "LANTREVO_DRIVE_C" or "WINEPREFIX"; nothing when
// neither is set, and the setting takes effect.
std::optional<std::string_view> driveCVariable();

// Whether path starts with a drive letter and a colon ("C:\MTEMP", "d:x").
bool isWindowsPath(std::string_view path);
// Whether a Windows path is on drive C.
bool isOnDriveC(std::string_view windowsPath);

// Maps "C:\A\B" (either slash, any letter case) below driveC. Each component
// that exists on disk under another letter case takes its name from disk;
// components that do not exist keep the spelling given.
std::filesystem::path mapWindowsPath(std::string_view windowsPath, const std::filesystem::path& driveC);
std::filesystem::path mapWindowsPath(std::string_view windowsPath);

// One file name, told apart from the entries of a directory as Windows does:
// a name is the same once both are folded by the tables' code page, or when
// equal byte for byte. The name is folded once, not for every entry.
class FileNameMatcher {
public:
    explicit FileNameMatcher(std::string_view name);
    bool matches(std::string_view entry) const;

private:
    std::string name_;
    std::optional<std::string> folded_;  // nothing when the code page cannot hold it
};

// The entry of dir named name, compared without regard to letter case; an
// exact match wins over other spellings. Nothing when there is none.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& dir,
                                                      std::string_view name);

}  // namespace lantrevo
