/*
 * Gathers the codes the previous export wrote into the four catalogue tables, so that the next
 * export can give each row the code its SAGA identifier had before. readPreviousCodes walks each
 * old table row by row and records every code column through add. codesOf later finds a column's
 * codes under the same table-and-column key. Tables it could not read are listed in unreadTables,
 * so the report can say which rows get fresh codes.
 */
#include "export/PreviousCodes.h"

#include "exchange/Error.h"
#include "exchange/NewTableSet.h"
#include "exchange/Table.h"

#include <array>
#include <optional>
#include <utility>

namespace lantrevo {
namespace {

// The table name, a dot and the column name; add and codesOf build the key alike, so they always
// meet.
std::string keyOf(const TableDef& table, std::string_view column) {
    std::string key(table.name);
    key += '.';
    key += column;
    return key;
}

struct CodeColumns {
    const TableDef* table;
    std::vector<std::string_view> columns;
};

}  // namespace

const PreviousCodes::CodesById* PreviousCodes::codesOf(const TableDef& table, std::string_view column) const {
    const auto codes = codes_.find(keyOf(table, column));
    return codes == codes_.end() ? nullptr : &codes->second;
}

void PreviousCodes::add(const TableDef& table, std::string_view column, std::string_view id,
                        std::string_view code) {
    if (id.empty() || code.empty()) return;
    // try_emplace keeps the first code seen for an identifier, so a later row with the same
    // identifier does not replace it.
    codes_[keyOf(table, column)].try_emplace(std::string(id), code);
}

PreviousCodes readPreviousCodes(const NewTableSet& tables) {
    // Subjects carry two code columns, and each is kept on its own.
    const std::array<CodeColumns, 4> catalogues{{
        {&kSubjects, {col::COD, col::CODLARGO}},
        {&kTeachers, {col::ABREV}},
        {&kRooms, {col::ABREV}},
        {&kGroups, {col::ABREV}},
    }};
    PreviousCodes previous;
    std::vector<std::string> missing;
    // Tells a first export, with no old table at all, from one where only some are missing.
    bool anyThere = false;
    for (const CodeColumns& catalogue : catalogues) {
        const std::string name(catalogue.table->name);
        try {
            const std::optional<Table> old = tables.readOldTable(*catalogue.table);
            if (!old) {
                missing.push_back(name);
                continue;
            }
            anyThere = true;
            const auto idsaga = old->column(col::IDSAGA);
            std::vector<Table::Column> columns;
            for (std::string_view column : catalogue.columns) columns.push_back(old->column(column));
            for (const auto& row : old->rows()) {
                const std::string id = row.text(idsaga);
                for (std::size_t c = 0; c < columns.size(); ++c)
                    previous.add(*catalogue.table, catalogue.columns[c], id, row.text(columns[c]));
            }
        } catch (const Error&) {
            // Not a table of ours, or not readable: its rows get fresh codes.
            anyThere = true;
            // A table that throws still counts as there, so the missing ones get reported as well.
            previous.unreadTables.push_back(name);
        }
    }
    // Some tables there and some not: the missing ones count as unread. None
    // there is a first export.
    if (anyThere) previous.unreadTables.insert(previous.unreadTables.end(), missing.begin(), missing.end());
    return previous;
}

}  // namespace lantrevo
