// The assignment table ASIGT (one row per subject assigned to a group, with
// the codes the catalogue builders just gave) and the empty day-and-hour
// table DIASHORAST: the last two steps of the export.
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/NewTableSet.h"
#include "export/SagaCatalogue.h"

#include <cstddef>

namespace lantrevo {

// Looks the codes up in the new GRUPOST, PROFT and ASIGNOMT of the set,
// which the catalogue builders must have built. Returns the number of rows
// written. What ASIGT cannot carry of the assignments goes into the report.
std::size_t buildAssignmentTable(const SagaCatalogue& catalogue, NewTableSet& tables,
                                 ConversionReport& report);

// DIASHORAST anew with its columns and no rows; the timetabler fills it.
void createDayHourTable(NewTableSet& tables);

}  // namespace lantrevo
