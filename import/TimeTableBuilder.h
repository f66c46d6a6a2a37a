// Writes the new time-tables element of the SAGA document from the exchange
// tables: the days with their intervals, the groups, members and activities
// the solution uses, and one input per lesson.
#pragma once

#include "formats/XmlWriter.h"
#include "import/DayIntervals.h"
#include "import/ImportRun.h"
#include "import/ImportTables.h"

namespace lantrevo {

// The days and intervals of DIASHORAST, once SOLUC is known to place at
// least one lesson and none on a day that DIASHORAST does not define
// (requirePlacedLessons); throws otherwise, before anything is written.
DayIntervals checkedDayIntervals(const ImportTables& tables);

// Writes the time-tables element. The tables are open; decimal is the
// separator written in a fractional interval number.
void writeTimeTables(XmlWriter& out, const ImportTables& tables, const DayIntervals& days, char decimal,
                     ImportReport& report);

}  // namespace lantrevo
