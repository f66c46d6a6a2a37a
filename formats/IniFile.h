// One value of an INI file on disk: read, or set with every other byte of the
// file kept and the new content put in place atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// The value of key in section of the file at path (iniValue); nothing when
// the file, the section or the key is missing. Throws std::system_error when
// the file exists but cannot be read.
std::optional<std::string> readIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key);

// Sets key in section of the file at path to value (setIniValue), creating
// the file when missing but not its directory. The new content replaces the
// old one through AtomicFile with the old file's permissions, and a symbolic
// link is followed, not replaced. Throws std::system_error when the file
// cannot be read or written, is not a regular file, or is read-only; the
// file is then as it was. newLineEnd: the line end of a file that has none.
void writeIniValue(const std::filesystem::path& path, std::string_view section, std::string_view key,
                   std::string_view value, std::string_view newLineEnd = "\r\n");

}  // namespace lantrevo
