// The four catalogue tables of the export: subjects (ASIGNOMT), teachers
// (PROFT), rooms (AULAT) and groups (GRUPOST). Each builds its table anew in
// the set, with one row per element of the document, in document order, and
// returns the number of rows written. What its table cannot carry, or had
// to change, goes into the report. A row whose identifier the previous
// export gave a code keeps it (PreviousCodes.h).
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/NewTableSet.h"
#include "export/PreviousCodes.h"
#include "export/SagaCatalogue.h"

#include <cstddef>

namespace lantrevo {

std::size_t buildSubjectTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                              NewTableSet& tables, ConversionReport& report);
std::size_t buildTeacherTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                              NewTableSet& tables, ConversionReport& report);
std::size_t buildRoomTable(const SagaCatalogue& catalogue, const PreviousCodes& previous, NewTableSet& tables,
                           ConversionReport& report);
std::size_t buildGroupTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                            NewTableSet& tables, ConversionReport& report);

}  // namespace lantrevo
