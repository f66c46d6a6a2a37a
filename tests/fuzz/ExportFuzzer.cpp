// fuzz_export: the input is a SAGA document; the export builds the six
// tables from it in memory, as `comprobar` does. lantrevo::Error is an
// accepted outcome; any other exception, a sanitizer report or a failed
// check is a finding. A run that completes must report the six tables in the
// timetabler's order, each holding the rows it reports.
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "export/ExportRun.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    NewTableSet tables;
    std::optional<ExportReport> report;
    try {
        report = checkExportOfBytes(fuzz::asText(data, size), "saga.xml", tables);
    } catch (const Error& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "export: %s\n", e.what());
        return 0;
    }
    FUZZ_CHECK(report->completed);
    FUZZ_CHECK(report->tables.size() == std::size(kExportedTables));
    for (std::size_t i = 0; i < report->tables.size(); ++i) {
        const TableDef& def = *kExportedTables[i];
        if (fuzz::verbose())
            std::fprintf(stderr, "export: %s %zu rows\n", report->tables[i].table.c_str(),
                         report->tables[i].rows);
        FUZZ_CHECK(report->tables[i].table == def.name);
        FUZZ_CHECK(tables.table(def).rowCount() == report->tables[i].rows);
    }
    return 0;
}
