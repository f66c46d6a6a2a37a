// The SAGA-to-timetable run behind the export button (and the host's verb
// "exportar").
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/Frontend.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/Session.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

class NewTableSet;

struct TableCount {
    std::string table;
    std::size_t rows;
};

struct ExportReport {
    bool completed = false;  // false: no document to convert, or the person declined; the run ended there
    bool declined = false;   // the person chose not to empty a computed timetable
    std::vector<TableCount> tables;           // rows written, in the order written
    ConversionReport conversion;              // what the tables could not carry, or had to change
    FinishedReplacement finishedReplacement;  // what an earlier, interrupted export left to do
};

// Asks for the document, loads it, rebuilds the six exchange tables and
// reports through frontend. Rows SAGA already had keep the codes the previous
// export gave them. Before it empties a DIASHORAST that holds a computed
// week it asks the person (Frontend::ask); "no" converts nothing, and a
// front end that does not ask gets the export with a report line saying so; what the run's end means to a
// host is the caller's to decide. Errors are thrown to the caller, which shows them; the cursor is then back
// to normal, no table is left open and every old table is as it was: the six new ones replace them all
// together, or none.
ExportReport runExport(Session& session, Frontend& frontend);

// The export of the document at path without writing anything: the six
// tables are built in memory only, so the exchange directory is neither
// needed nor touched. Gives the rows and the report the export would give,
// and fails as the export would on a document it cannot read.
ExportReport checkExport(const std::filesystem::path& document);

// checkExport of a document held in memory, into tables, a set made in
// memory (NewTableSet()), where the caller can look at them afterwards;
// name stands for the document's path in messages.
ExportReport checkExportOfBytes(std::string_view document, const std::filesystem::path& name,
                                NewTableSet& tables);

}  // namespace lantrevo
