// Reads the host window handle that the host passes as the second
// command-line argument: hexadecimal digits only, at most 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// The handle written in text: one or more of 0-9, A-F, a-f and nothing else
// (no prefix, sign or blank), with a value that fits in 32 bits. Leading
// zeros are allowed. Nothing when the text is not such a number.
std::optional<std::uint32_t> parseHandleArgument(std::string_view text);

// The message shown for an argument that parseHandleArgument refused.
std::string badHandleMessage(std::string_view argument);

}  // namespace lantrevo
