// The status value the tool leaves for the host in its INI file, written the
// way the system's private-profile writer does: one key is set and every
// other byte of the file stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lantrevo {

inline constexpr std::string_view kStatusFileName = "Merivane.ini";
inline constexpr std::string_view kStatusSection = "Transformadores";
inline constexpr std::string_view kStatusKey = "Transformado";

// The INI text with key set to value in section. Section and key names match
// ignoring ASCII letter case and blanks around them; the first matching
// section and, within it, the first matching key are used. An existing value
// is replaced in place; a missing key is added after the last non-blank line
// of its section; a missing section is added at the end. Lines may end with
// CRLF, LF or a lone CR; added lines use the text's first line end (CRLF when
// it has none), and a text without a final line end keeps it that way.
std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// Sets key in section of the INI file at path to value, creating the file
// when missing. The new content replaces the old one atomically (temporary
// file, flush to disk, rename), and a symbolic link is followed, not
// replaced. Throws lantrevo::Error "Unable to write to <path>" when the file
// cannot be read or written, or is read-only.
void writeIniValue(const std::filesystem::path& path, std::string_view section,
                   std::string_view key, std::string_view value);

// Writes status as a signed decimal to section "Transformadores", key
// "Transformado" of the file at path.
void writeStatusFile(const std::filesystem::path& path, std::int32_t status);

}  // namespace lantrevo
