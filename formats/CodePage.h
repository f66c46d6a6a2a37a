// Conversion between the document's Unicode text (UTF-8 here) and the tables'
// 8-bit text in the Windows ANSI code page (Windows-1252), through iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lantrevo {

// UTF-8 to Windows-1252. A character the code page lacks becomes "?", as the
// Windows conversion does; malformed UTF-8 bytes become "?" too. replaced,
// when given, is set to the number of such "?".
std::string toAnsi(std::string_view utf8, std::size_t* replaced = nullptr);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 control of the same value.
std::string fromAnsi(std::string_view ansi);

}  // namespace lantrevo
