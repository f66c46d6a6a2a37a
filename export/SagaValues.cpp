#include "SagaValues.h"

#include "CodePage.h"
#include "Text.h"

namespace lantrevo {
namespace {

// Values reach the tables trimmed of 0x00-0x20 at both ends, in the tables'
// code page.
std::string tableText(std::string_view utf8) { return toAnsi(trim(utf8)); }

}  // namespace

std::string attributeText(const XmlNode& element, std::string_view attribute) {
    const auto value = element.attribute(attribute);
    return value ? tableText(*value) : std::string();
}

std::string firstChildText(const XmlNode& element) {
    const XmlNode child = element.firstChild();
    return child ? tableText(child.text()) : std::string();
}

}  // namespace lantrevo
