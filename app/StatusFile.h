// The status value the tool leaves for the host in its INI file, written the
// way the system's private-profile writer does: one key is set and every
// other byte of the file stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lantrevo {

inline constexpr std::string_view kStatusFileName = "Merivane.ini";
inline constexpr std::string_view kStatusSection = "Transformadores";
inline constexpr std::string_view kStatusKey = "Transformado";

// Writes status as a signed decimal to section "Transformadores", key
// "Transformado" of the file at path, creating the file when missing
// (writeIniValue). Throws lantrevo::Error "Unable to write to <path>" when
// the file cannot be read or written, or is read-only.
void writeStatusFile(const std::filesystem::path& path, std::int32_t status);

}  // namespace lantrevo
