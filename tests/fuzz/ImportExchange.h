// The exchange in which the import fuzzer runs each input, shared with the
// regression tests that replay its findings: fixed catalogue tables and a
// fixed document, and the two tables the timetabler writes taken from the
// input.
#pragma once

#include "import/ImportTables.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo::fuzz {

// Splits an input into DIASHORAST (before) and SOLUC (after). Without it,
// the whole input is DIASHORAST and there is no SOLUC. Keep in step with
// IMPORT_SEPARATOR in make-seeds.py.
inline constexpr std::string_view kSolutionSeparator = "--SOLUC--";

// ISO-8859-1, so that saving must also write references for the characters
// that encoding lacks.
extern const std::string kImportDocument;

// The import's six tables read from memory: the catalogue's and the input's
// DIASHORAST and SOLUC. Throws lantrevo::Error, as opening them would, when
// the input's bytes are no table, and when it has no SOLUC.
ImportTables importTablesOf(std::string_view input);

struct ImportExchange {
    std::filesystem::path exchange;  // dir/MTEMP
    std::filesystem::path document;  // dir/saga.xml
};

// Writes into the existing directory dir the exchange directory with the
// catalogue tables (ASIGNOMT, PROFT, AULAT, GRUPOST) and the tables of the
// input, and the document: the same exchange on disk, for a whole run.
ImportExchange prepareImport(const std::filesystem::path& dir, std::string_view input);

}  // namespace lantrevo::fuzz
