// The codes the previous export gave, read from the catalogue tables it left
// in the exchange directory, so that a row SAGA already had keeps its code
// when the export runs again: the timetabler keys its data and its solution
// by these codes, and a code that moved would hand one teacher's lessons to
// another.
#pragma once

#include "exchange/ExchangeTables.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lantrevo {

class NewTableSet;

class PreviousCodes {
public:
    // IDSAGA, as stored, to the code column of table held for the first row
    // with it, as every lookup by IDSAGA finds; rows without a code are not
    // there. Nothing when the previous export left no such codes.
    using CodesById = std::unordered_map<std::string, std::string>;
    const CodesById* codesOf(const TableDef& table, std::string_view column) const;
    void add(const TableDef& table, std::string_view column, std::string_view id, std::string_view code);

    // Catalogue tables of an earlier export that could not be read for
    // their codes (missing beside others that are there, not dBase tables,
    // unreadable, or without the columns), by name: their rows get fresh
    // codes.
    std::vector<std::string> unreadTables;

private:
    // By "TABLE.COLUMN", IDSAGA to code.
    std::map<std::string, CodesById, std::less<>> codes_;
};

// The codes of the old ASIGNOMT (COD and CODLARGO), PROFT, AULAT and GRUPOST
// (ABREV) that tables holds, before they are replaced. An exchange directory
// without any of them (a first export) gives none, and says nothing.
PreviousCodes readPreviousCodes(const NewTableSet& tables);

}  // namespace lantrevo
