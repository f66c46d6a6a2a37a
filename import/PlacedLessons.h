// What SOLUC must hold before an import replaces the document's time-table:
// lessons that the timetabler placed, on days that DIASHORAST defines.
#pragma once

#include "exchange/Table.h"
#include "import/DayIntervals.h"

namespace lantrevo {

// Reads the open SOLUC table, whose lessons with a DIA other than 0 are the
// placed ones. Throws Error when none is placed (SOLUC empty, all its rows
// deleted, or none with a day); when DIASHORAST has no rows; and when a
// placed lesson's day is not one that days defines, naming the first such
// day and its first rows.
void requirePlacedLessons(const Table& soluc, const DayIntervals& days);

}  // namespace lantrevo
