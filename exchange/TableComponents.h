// The window's six table components: each reaches its exchange table for
// exclusive use. A run makes them when it starts, so every table a run opened
// is closed when the run ends, on the error path too.
#pragma once

#include "ExchangeTables.h"
#include "Table.h"

#include <filesystem>

namespace lantrevo {

struct TableComponents {
    explicit TableComponents(const std::filesystem::path& exchangeDir);

    Table subjects;
    Table teachers;
    Table rooms;
    Table groups;
    Table dayHours;
    Table solution;
};

}  // namespace lantrevo
