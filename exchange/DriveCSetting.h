// The drive C setting: where the user said drive C is, kept in the settings
// file that the window and the command line both read.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lantrevo {

inline constexpr std::string_view kSettingsSection = "General";
inline constexpr std::string_view kDriveCKey = "drive_c";

// lantrevo/lantrevo.conf in the user's settings directory.
std::filesystem::path settingsFile();

// The drive C of the settings file; nothing when the file, the key or its
// value is missing. Throws Error when the file cannot be read.
std::optional<std::filesystem::path> readDriveCSetting();

// Keeps driveC as the drive C setting, creating the settings file and its
// directory when missing; an empty path removes the setting's value. Every
// other line of the file stays. Throws Error when it cannot be written.
void saveDriveCSetting(const std::filesystem::path& driveC);

}  // namespace lantrevo
