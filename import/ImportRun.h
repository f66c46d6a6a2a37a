// The timetable-to-SAGA run behind the import button (and the host's verb
// "importar").
#pragma once

#include "exchange/ConversionReport.h"
#include "exchange/Frontend.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/Session.h"

#include <cstddef>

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
// The six tables it reads are taken for shared use before any is read and
// held until the document is saved. Errors are thrown to the caller, which
// shows them; the file is then untouched.
ImportReport runImport(Session& session, Frontend& frontend);

}  // namespace lantrevo
