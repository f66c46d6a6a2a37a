// Maps the fixed Windows paths of the tool ("C:\MTEMP", "c:\mtemp\saga") onto
// the directory that stands for drive C, and finds files without regard to
// letter case, as a Windows file system does.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lantrevo {

// The directory standing for drive C: $LANTREVO_DRIVE_C when set, otherwise
// $WINEPREFIX/drive_c when WINEPREFIX is set, otherwise ~/.wine/drive_c.
std::filesystem::path driveCRoot();

// Maps "C:\A\B" (either slash, any letter case) below driveC. Each component
// that exists on disk under another letter case takes its name from disk;
// components that do not exist keep the spelling given.
std::filesystem::path mapWindowsPath(std::string_view windowsPath,
                                     const std::filesystem::path& driveC);
std::filesystem::path mapWindowsPath(std::string_view windowsPath);

// Whether two file names are the same name to Windows: equal once folded by
// the tables' code page, or equal byte for byte.
bool sameFileName(std::string_view a, std::string_view b);

// The entry of dir named name, compared without regard to letter case; an
// exact match wins over other spellings. Nothing when there is none.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& dir,
                                                      std::string_view name);

}  // namespace lantrevo
