// What the fuzz targets share: the input as text, and whether to say what
// each input gave. The targets read their input from libFuzzer's buffer and
// touch no file, so that a run costs what the parsing costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lantrevo::fuzz {

// Set LANTREVO_FUZZ_VERBOSE to have the targets print what each input gave
// (the error message or the rows built), to see where the seeds reach.
inline bool verbose() {
    static const bool on = std::getenv("LANTREVO_FUZZ_VERBOSE") != nullptr;
    return on;
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lantrevo::fuzz
