/*
 * Maps a report element's kind and number to the catalogue entry it names, taking its identifier
 * and name from the catalogue's list for that kind.
 */
#include "export/CatalogueElements.h"

namespace lantrevo {

ReportElementRef catalogueElement(const SagaCatalogue& c, ElementKind kind, std::uint32_t number) {
    switch (kind) {
    case ElementKind::Subject:
        return {kind, c.subjects[number].id, c.subjects[number].name, number};
    case ElementKind::Teacher:
        return {kind, c.teachers[number].id, c.teachers[number].name, number};
    case ElementKind::Room:
        return {kind, c.locations[number].id, c.locations[number].name, number};
    case ElementKind::Group:
        return {kind, c.groups[number].id, c.groups[number].name, number};
    // Codes have no catalogue list, so they get their kind and number only.
    case ElementKind::Code:
        break;
    }
    return {kind, {}, {}, number};
}

}  // namespace lantrevo
