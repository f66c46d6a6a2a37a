// Builds the new time-tables element of the SAGA document from the exchange
// tables: the days with their intervals, the groups, members and activities
// the solution uses, and one input per lesson.
#pragma once

#include "ImportRun.h"
#include "TableComponents.h"
#include "XmlDocument.h"

namespace lantrevo {

// Replaces every direct time-tables child of the document element with one
// new element appended as its last child. Tables are opened and closed
// through components in the order the timetabler's tools expect; decimal is
// the separator written in a fractional interval number.
void buildTimeTables(XmlDocument& doc, TableComponents& components, char decimal,
                     ImportReport& report);

}  // namespace lantrevo
