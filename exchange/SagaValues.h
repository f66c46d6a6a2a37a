// Reading a value of the SAGA document as it reaches a table: trimmed and in
// the tables' 8-bit code page. A missing attribute or child reads as empty.
#pragma once

#include "formats/XmlDocument.h"

#include <string>
#include <string_view>

namespace lantrevo {

// What a value lost on its way to a table, for the report. Each field is set
// only when it applies, and left alone otherwise.
struct ValueLoss {
    // The trimmed original in UTF-8, when the code page had no place for
    // some of its characters (they become "?").
    std::string original;
    // The name of the first external entity the value references: its
    // content is never read, so the value lacks it.
    std::string unreadEntity;
};

std::string attributeText(const XmlNode& element, std::string_view attribute, ValueLoss* loss = nullptr);
// The text of the element's first child node: the name of a teacher or room,
// whether it is written as text or inside a child element.
std::string firstChildText(const XmlNode& element, ValueLoss* loss = nullptr);

}  // namespace lantrevo
