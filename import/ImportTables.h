// The six exchange tables an import reads, each taken and read once per run:
// the days and hours, the solution and the four catalogue tables.
#pragma once

#include "exchange/Table.h"

#include <array>
#include <filesystem>

namespace lantrevo {

struct ImportTables {
    // Names the tables; nothing is opened yet.
    explicit ImportTables(const std::filesystem::path& exchangeDir);

    // Every table, in the order the run takes them.
    std::array<Table*, 6> all() { return {&dayHours, &groups, &solution, &teachers, &subjects, &rooms}; }

    Table dayHours;
    Table groups;
    Table solution;
    Table teachers;
    Table subjects;
    Table rooms;
};

}  // namespace lantrevo
