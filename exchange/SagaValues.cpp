#include "exchange/SagaValues.h"

#include "formats/CodePage.h"
#include "formats/Text.h"

namespace lantrevo {
namespace {

// Values reach the tables trimmed of 0x00-0x20 at both ends, in the tables'
// code page.
std::string tableText(std::string_view utf8, ValueLoss* loss) {
    const std::string_view trimmed = trim(utf8);
    std::size_t lost = 0;
    std::string ansi = toAnsi(trimmed, &lost);
    if (lost > 0 && loss) loss->original.assign(trimmed);
    return ansi;
}

}  // namespace

std::string attributeText(const XmlNode& element, std::string_view attribute, ValueLoss* loss) {
    const auto value = element.attribute(attribute, loss ? &loss->unreadEntity : nullptr);
    return value ? tableText(*value, loss) : std::string();
}

std::string firstChildText(const XmlNode& element, ValueLoss* loss) {
    const XmlNode child = element.firstChild();
    return child ? tableText(child.text(loss ? &loss->unreadEntity : nullptr), loss) : std::string();
}

}  // namespace lantrevo
