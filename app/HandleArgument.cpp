#include "HandleArgument.h"

namespace lantrevo {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::uint32_t> parseHandleArgument(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string badHandleMessage(std::string_view argument) {
    // The argument is converted as a hexadecimal literal, "$" and digits, and
    // the message quotes that literal as a whole.
    std::string message = "'$";
    message += argument;
    message += "' no es un valor entero válido";
    return message;
}

}  // namespace lantrevo
