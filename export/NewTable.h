// Making an exchange table anew for the export.
#pragma once

#include "ExchangeTables.h"
#include "Table.h"

#include <filesystem>
#include <memory>

namespace lantrevo {

// Deletes the table's old ".DBF" and ".MDX" files (silently when that fails),
// then creates the table empty with its columns. The returned table object
// is closed and uses the table shared, as the export's own table objects do.
std::unique_ptr<Table> recreateTable(const std::filesystem::path& exchangeDir, const TableDef& def);

}  // namespace lantrevo
