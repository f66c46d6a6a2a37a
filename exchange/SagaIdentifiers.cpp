/*
 * Collects the identifiers of a SAGA document's subjects, teachers, locations and groups while an
 * element reader walks it, and answers lookups against them. The reader tracks depth: a root named
 * "document" enables collection, each child of the root becomes the current container, and its
 * children at depth 2 are matched by container and element name to a kind. Each identifier is
 * stored trimmed and cut to the IDSAGA column width, so lookups compare exactly as table values
 * read.
 */
#include "exchange/SagaIdentifiers.h"

#include "exchange/ExchangeTables.h"
#include "exchange/SagaNames.h"
#include "exchange/SagaValues.h"
#include "exchange/Table.h"

#include <optional>

namespace lantrevo {
namespace {

std::size_t indexOf(ElementKind kind) { return static_cast<std::size_t>(kind); }

// The kind of element a catalogue container holds, by the names of the
// container and the element.
std::optional<ElementKind> kindOf(std::string_view container, std::string_view element) {
    if (container == saga::kSubjects && element == "subject") return ElementKind::Subject;
    if (container == saga::kTeachers && element == saga::kTeacher) return ElementKind::Teacher;
    if (container == saga::kLocations && element == saga::kLocation) return ElementKind::Room;
    if (container == saga::kGroups && element == saga::kGroup) return ElementKind::Group;
    return std::nullopt;
}

}  // namespace

bool SagaIdentifiers::contains(ElementKind kind, std::string_view id) const {
    // A kind outside the four sets counts as having no elements.
    if (indexOf(kind) >= ids_.size()) return false;
    return ids_[indexOf(kind)].contains(std::string(id));
}

bool SagaIdentifiers::none(ElementKind kind) const {
    return indexOf(kind) >= ids_.size() || ids_[indexOf(kind)].empty();
}

bool SagaIdentifierReader::startElement(int depth, std::string_view name, XmlNode element) {
    if (depth == 0) {
        inDocument_ = name == saga::kDocumentElement;
    } else if (depth == 1) {
        // Reset at every child of the root, so a depth-2 element is matched against its own
        // parent's name.
        container_.assign(name);
    } else if (depth == 2 && inDocument_) {
        if (const auto kind = kindOf(container_, name)) {
            const std::string id = attributeText(element, saga::kId);
            // Repeated identifiers collapse into one entry of the set.
            identifiers_.ids_[indexOf(*kind)].emplace(storedText(id, columnWidth(kSubjects, col::IDSAGA)));
        }
    }
    return false;
}

}  // namespace lantrevo
