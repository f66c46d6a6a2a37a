#include "SagaValues.h"

#include "CodePage.h"

namespace lantrevo {

std::string attributeText(const XmlNode& element, std::string_view attribute) {
    const auto value = element.attribute(attribute);
    return value ? tableText(*value) : std::string();
}

std::string firstChildText(const XmlNode& element) {
    const XmlNode child = element.firstChild();
    return child ? tableText(child.text()) : std::string();
}

}  // namespace lantrevo
