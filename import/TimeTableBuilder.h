// Builds the new time-tables element of the SAGA document from the exchange
// tables: the days with their intervals, the groups, members and activities
// the solution uses, and one input per lesson.
#pragma once

#include "formats/XmlDocument.h"
#include "import/ImportRun.h"
#include "import/ImportTables.h"

namespace lantrevo {

// Replaces every direct time-tables child of the document element with one
// new element appended as its last child. The tables are open; decimal is
// the separator written in a fractional interval number. Throws, leaving the
// time-table unbuilt, when SOLUC places no lesson or places one on a day
// that DIASHORAST does not define (requirePlacedLessons).
void buildTimeTables(XmlDocument& doc, const ImportTables& tables, char decimal, ImportReport& report);

}  // namespace lantrevo
