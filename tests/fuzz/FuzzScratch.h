// Scratch space for the fuzz targets: one temporary directory per fuzzing
// process, made on first use and removed at exit. libFuzzer runs one input
// after another in the same process, so a target empties what it uses before
// each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace lantrevo::fuzz {

// This process's own directory below the system's temporary directory.
const std::filesystem::path& scratchDir();

// A directory below scratchDir(), created when missing, and empty.
std::filesystem::path freshDir(const std::string& name);

// Set LANTREVO_FUZZ_VERBOSE to have the targets print what each input gave
// (the error message or the rows written), to see where the seeds reach.
bool verbose();

inline std::string asBytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lantrevo::fuzz
