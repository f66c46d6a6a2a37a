// The assignment table ASIGT (one row per subject assigned to a group, with
// the codes the catalogue builders just gave) and the empty day-and-hour
// table DIASHORAST: the last two steps of the export.
#pragma once

#include "TableComponents.h"
#include "XmlDocument.h"

#include <cstddef>
#include <filesystem>

namespace lantrevo {

// Reads GRUPOST, PROFT and ASIGNOMT back through the window's components.
// Returns the number of rows written.
std::size_t buildAssignmentTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir,
                                 TableComponents& components);

// Recreates DIASHORAST with its columns and no rows; the timetabler fills it.
void createDayHourTable(const std::filesystem::path& exchangeDir);

}  // namespace lantrevo
