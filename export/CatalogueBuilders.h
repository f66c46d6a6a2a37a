// The four catalogue tables of the export: subjects (ASIGNOMT), teachers
// (PROFT), rooms (AULAT) and groups (GRUPOST). Each builds its table anew in
// the set, with one row per element of the document, in document order, and
// returns the number of rows written.
#pragma once

#include "NewTableSet.h"
#include "XmlDocument.h"

#include <cstddef>

namespace lantrevo {

std::size_t buildSubjectTable(const XmlDocument& doc, NewTableSet& tables);
std::size_t buildTeacherTable(const XmlDocument& doc, NewTableSet& tables);
std::size_t buildRoomTable(const XmlDocument& doc, NewTableSet& tables);
std::size_t buildGroupTable(const XmlDocument& doc, NewTableSet& tables);

}  // namespace lantrevo
