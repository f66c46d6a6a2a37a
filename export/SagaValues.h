// Reading a value of the SAGA document as it reaches a table: trimmed and in
// the tables' 8-bit code page. A missing attribute or child reads as empty.
#pragma once

#include "XmlDocument.h"

#include <string>
#include <string_view>

namespace lantrevo {

// lostOriginal, when given and the code page had no place for some of the
// value's characters (they become "?"), is set to the trimmed original in
// UTF-8; it is left alone otherwise.
std::string attributeText(const XmlNode& element, std::string_view attribute,
                          std::string* lostOriginal = nullptr);
// The text of the element's first child node: the name of a teacher or room,
// whether it is written as text or inside a child element.
std::string firstChildText(const XmlNode& element, std::string* lostOriginal = nullptr);

}  // namespace lantrevo
