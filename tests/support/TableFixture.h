// Writes small dBase tables for tests through the table service: column
// definitions and rows of text. A numeric column's text is parsed as a
// number; an empty text leaves any column blank.
#pragma once

#include "exchange/ColumnDef.h"
#include "exchange/ExchangeTables.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lantrevo::test {

using TableRows = std::vector<std::vector<std::string>>;

void writeTable(const std::filesystem::path& dir, const std::string& name,
                const std::vector<ColumnDef>& columns, const TableRows& rows);
void writeTable(const std::filesystem::path& dir, const TableDef& def, const TableRows& rows);

// SOLUC as the timetabler writes it: CODGRUPO, PROF, ASIG, AULA as text;
// DIA, HORA, SESIONES as numbers.
std::vector<ColumnDef> solutionColumns();

}  // namespace lantrevo::test
