// The SAGA-to-timetable run behind the export button (and the host's verb
// "exportar").
#pragma once

#include "Frontend.h"
#include "Session.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lantrevo {

struct TableCount {
    std::string table;
    std::size_t rows;
};

struct ExportReport {
    bool completed = false;          // false: no file was found
    std::vector<TableCount> tables;  // rows written, in the order written
};

// Asks for the document, loads it, rebuilds the six
// exchange tables, sets transformStatus and reports through frontend. Errors
// are thrown to the caller, which shows them; transformStatus then keeps its
// value, the cursor is back to normal, no table is left open and every old
// table is as it was: the six new ones replace them all together, or none.
ExportReport runExport(Session& session, Frontend& frontend);

}  // namespace lantrevo
