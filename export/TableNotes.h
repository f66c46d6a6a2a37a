// What a catalogue builder tells the conversion report about the rows it
// writes: texts cut to their columns, codes that had to change to stay
// unique, and, for a table the export does not read back, identifiers that
// an earlier row of the table has already.
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/ExchangeTables.h"
#include "export/SagaCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace lantrevo {

class TableNotes {
public:
    // findRepeatedIds: whether row() looks for identifiers an earlier row
    // has. The assignment step finds them as it reads GRUPOST, PROFT and
    // ASIGNOMT back by IDSAGA; a second search would cost memory for nothing.
    TableNotes(ConversionReport& report, const TableDef& table, ElementKind kind, std::size_t rows,
               bool findRepeatedIds);

    // The element whose row comes next, in the tables' 8-bit text; both texts
    // must outlive this object.
    void row(std::string_view id, std::string_view name);
    // A text written to a column of the row; noted when the column is
    // narrower.
    void text(std::string_view column, std::string_view value);
    // A code given to the row; noted when it is not the base it was made from.
    void code(std::string_view column, std::string_view base, std::string_view code);

    // The row's element as the report names it.
    ReportElementRef element() const {
        return {kind_, id_, name_, static_cast<std::uint32_t>(rowNumber_ - 1)};
    }
    ConversionReport& report() { return report_; }
    const TableDef& table() const { return table_; }

private:
    ConversionReport& report_;
    const TableDef& table_;
    ElementKind kind_;
    std::size_t idWidth_;
    bool findRepeatedIds_;
    std::string_view id_;
    std::string_view name_;
    std::size_t rowNumber_ = 0;
    // IDSAGA as stored (cut, without trailing blanks) to the name of the
    // first row that has it: the row that lookups by it find.
    std::unordered_map<std::string_view, std::string_view> firstNames_;
};

// The values whose characters the code page lacked, with the table and
// column each reaches.
void noteLostCharacters(const SagaCatalogue& catalogue, ConversionReport& report);
// The values that lack the text of an external entity they reference, with
// the table and column each reaches.
void noteUnreadEntities(const SagaCatalogue& catalogue, ConversionReport& report);

}  // namespace lantrevo
