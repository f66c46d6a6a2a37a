// The timetable-to-SAGA run behind the import button (and the host's verb
// "importar").
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/Frontend.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/Session.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace lantrevo {

struct ImportReport {
    bool completed = false;  // false: no document to convert, and the run ended there
    std::size_t days = 0;
    std::size_t intervals = 0;
    std::size_t groups = 0;
    std::size_t members = 0;
    std::size_t activities = 0;
    std::size_t inputs = 0;
    ConversionReport conversion;              // what the document could not be given as SAGA expects it
    FinishedReplacement finishedReplacement;  // what an interrupted export left to do
};

// Asks for the document, replaces its time-tables element with one built
// from the exchange tables and saves it over its file, once, at the end.
// The time-table is checked against the document: what it names that the
// document lacks goes into the report, and tables none of whose subjects
// the document has are refused as another document's.
// The six tables it reads are taken for shared use before any is read and
// held until the document is saved. Errors are thrown to the caller, which
// shows them; the file is then untouched.
ImportReport runImport(Session& session, Frontend& frontend);

// The import of document from the tables of exchangeDirectory, with every
// check of the import, and its summary and report, without writing the
// document: the document the import would save goes to out, when given, a
// chunk at a time. Fails as the import would.
ImportReport checkImport(const std::filesystem::path& document,
                         const std::filesystem::path& exchangeDirectory, char decimalSeparator,
                         const std::function<void(std::string_view)>& out = {});

}  // namespace lantrevo
