/*
 * Writes a dBase table through the Table service in the order that service needs: define the
 * columns, create, open, append the rows, close. The TableDef overload copies the definition's
 * columns into a vector and delegates. solutionColumns gives SOLUC's layout, which the simulated
 * timetabler adapts.
 */
#include "tests/support/TableFixture.h"

#include "exchange/Table.h"

#include <stdexcept>

namespace lantrevo::test {

void writeTable(const std::filesystem::path& dir, const std::string& name,
                const std::vector<ColumnDef>& columns, const TableRows& rows) {
    Table table(dir, name, Table::Access::Exclusive);
    table.defineColumns(columns);
    table.create();
    table.open();
    std::vector<Table::Column> stored;
    // Looks up the column handles once, in definition order, so row[i] always goes to columns[i].
    for (const ColumnDef& column : columns) stored.push_back(table.column(column.name));
    for (const auto& row : rows) {
        // A row of the wrong width throws std::invalid_argument naming the table, after the rows
        // before it have been appended.
        if (row.size() != columns.size()) throw std::invalid_argument("row width in " + name);
        Table::NewRow newRow = table.appendRow();
        // A number column takes its text as the table service reads numbers:
        // "2.5" and "2,5" alike.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty()) newRow.setText(stored[i], row[i]);
    }
    table.close();
}

void writeTable(const std::filesystem::path& dir, const TableDef& def, const TableRows& rows) {
    writeTable(dir, std::string(def.name), {def.columns.begin(), def.columns.end()}, rows);
}

std::vector<ColumnDef> solutionColumns() {
    using enum ColumnType;
    // Text columns are four characters wide; numeric columns pass width 0.
    return {{col::CODGRUPO, String, 4}, {col::PROF, String, 4}, {col::ASIG, String, 4},
            {col::AULA, String, 4},     {col::DIA, Integer, 0}, {col::HORA, Float, 0},
            {col::SESIONES, Float, 0}};
}

}  // namespace lantrevo::test
