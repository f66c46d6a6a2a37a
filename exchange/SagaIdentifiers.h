// The identifiers of a SAGA document's subjects, teachers, locations and
// groups, as the tables store them, for checking a timetable against the
// document it goes into.
#pragma once

#include "exchange/ReportFacts.h"
#include "formats/XmlElementReader.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lantrevo {

class SagaIdentifiers {
public:
    // Whether the document has an element of kind (a location is a Room)
    // whose identifier, as a table's IDSAGA holds it, is id: trimmed, in the
    // tables' code page, cut to the column. Letter case counts, as in every
    // lookup by identifier.
    bool contains(ElementKind kind, std::string_view id) const;
    // Whether the document has no element of kind.
    bool none(ElementKind kind) const;

private:
    friend class SagaIdentifierReader;
    std::array<std::unordered_set<std::string>, 4> ids_;  // Subject, Teacher, Room, Group
};

// Gathers the identifiers as a reader goes through the document element by
// element (readXmlElements), from the elements the export reads.
class SagaIdentifierReader : public XmlElementVisitor {
public:
    explicit SagaIdentifierReader(SagaIdentifiers& identifiers) : identifiers_(identifiers) {}
    bool startElement(int depth, std::string_view name, XmlNode element) override;

private:
    SagaIdentifiers& identifiers_;
    bool inDocument_ = false;
    std::string container_;  // the root's child the reader is in
};

}  // namespace lantrevo
