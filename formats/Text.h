// Small text helpers shared by every layer: trimming, comparing without
// regard to letter case, cutting and reading decimal numbers. They work on
// the tables' 8-bit text (Windows-1252 bytes); trimming and numbers work on
// UTF-8 alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// Every byte from 0x00 to 0x20: blanks, tabs, line ends and the other
// control characters.
inline constexpr std::string_view kControlAndBlank{
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20",
    33};

// text without the leading and trailing bytes found in drop.
std::string_view trim(std::string_view text, std::string_view drop = kControlAndBlank);
// text without the trailing bytes found in drop.
std::string_view trimEnd(std::string_view text, std::string_view drop);

// Lower-cases Windows-1252 text the way a Spanish or Catalan Windows locale
// compares it: A-Z, the accented capitals and Š Œ Ž Ÿ fold to their small
// letters; every other byte stays. This is the one case fold of the tool.
std::string foldCase(std::string_view ansi);
char foldCase(char ansi);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The first n bytes of an 8-bit text, or the whole text when it is shorter.
std::string_view leftChars(std::string_view text, std::size_t n);
// The last n bytes, or the whole text when it is shorter.
std::string_view rightChars(std::string_view text, std::size_t n);

// A decimal number as a person or a table writes it: blanks around it, an
// optional sign, digits with "." or "," as the decimal separator (whatever
// the locale) and an optional exponent. Nothing else: no "inf", "nan", hex
// or thousands separators; a value out of the range of double is nothing too.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace lantrevo
