// Writes the new time-tables element of the SAGA document from the exchange
// tables: the days with their intervals, the groups, members and activities
// the solution uses, and one input per lesson.
#pragma once

#include "formats/XmlWriter.h"
#include "import/DayIntervals.h"
#include "import/ImportRun.h"
#include "import/ImportTables.h"
#include "import/ScheduleInputs.h"

namespace lantrevo {

// Writes the time-tables element. The tables are open; days are those of
// DIASHORAST; decimal is the separator written in a fractional interval
// number; check, what the time-table is checked against (writeInputs).
// Throws what writeInputs throws, once the element is written: the caller
// then discards it.
void writeTimeTables(XmlWriter& out, const ImportTables& tables, const DayIntervals& days, char decimal,
                     ImportReport& report, const DocumentCheck& check = {});

}  // namespace lantrevo
