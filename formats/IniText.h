// The text of a Windows INI file: reading one value and setting one value
// the way the system's private-profile functions do, every other byte kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// Section and key names match ignoring ASCII letter case and blanks around
// them; the first matching section and, within it, the first matching key
// are used. Lines may end with CRLF, LF or a lone CR, and a UTF-8 byte-order
// mark in front of the first line is ignored. A line that starts with ";" or
// "#" is a comment.

// The value of key in section, without the blanks around it and without one
// pair of double quotes around the whole value. Nothing when the section or
// the key is missing; a key line without "=" has an empty value.
std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key);

// The INI text with key set to value in section. An existing value is
// replaced in place; a missing key is added after the last non-blank line of
// its section; a missing section is added at the end. Added lines use the
// text's first line end (newLineEnd when it has none: CRLF, as on Windows,
// unless told), and a text without a final line end keeps it that way.
std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value, std::string_view newLineEnd = "\r\n");

}  // namespace lantrevo
