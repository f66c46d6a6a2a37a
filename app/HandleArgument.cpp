#include "app/HandleArgument.h"

#include "windows/HandleText.h"

#include <string>

namespace lantrevo {

std::optional<std::uint32_t> parseHandleArgument(std::string_view text) {
    // Each byte a character of its own, so a byte that is no ASCII digit
    // stays no digit.
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    std::uint32_t handle = 0;
    if (!parseHandleText(wide.data(), wide.size(), &handle)) return std::nullopt;
    return handle;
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
