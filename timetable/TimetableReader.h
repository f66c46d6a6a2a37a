// Reading what the timetable page needs from a SAGA document, in one pass and
// without its tree: the time-table the import wrote (the first time-tables
// element below the root) and the names of the catalogue's groups,
// teachers, rooms and subjects.
#pragma once

#include "timetable/Timetable.h"

#include <filesystem>
#include <string>

namespace lantrevo {

// Throws Error in the words the conversions use for a document that cannot
// be read, is not well-formed or is not SAGA's, and "El archivo '<path>' no
// tiene horario ..." for one without a time-table.
Timetable readTimetable(const std::filesystem::path& document);

}  // namespace lantrevo
