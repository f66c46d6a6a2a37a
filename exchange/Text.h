// Text helpers for the 8-bit table text (Windows-1252 bytes) and for values
// read from the document.
#pragma once

#include <string>
#include <string_view>

namespace lantrevo {

// Drops every leading and trailing byte from 0x00 to 0x20 (blanks, tabs, line
// ends and other control characters). Works on UTF-8 and on 8-bit text alike.
std::string_view trimControl(std::string_view text);

// Lower-cases Windows-1252 text the way a Spanish or Catalan Windows locale
// compares it: A-Z, the accented capitals and Š Œ Ž Ÿ fold to their small
// letters; every other byte stays.
std::string foldCase(std::string_view ansi);
char foldCase(char ansi);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The first n bytes of an 8-bit text, or the whole text when it is shorter.
std::string_view leftChars(std::string_view text, std::size_t n);
// The last n bytes, or the whole text when it is shorter.
std::string_view rightChars(std::string_view text, std::size_t n);

}  // namespace lantrevo
