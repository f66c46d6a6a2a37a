// fuzz_export: the input is a SAGA document; a whole export runs on it into
// an empty exchange directory. lantrevo::Error is an accepted outcome; then
// the run must have released every table and left the
// directory empty: no table and no temporary file. A run that completes must
// have written the rows it reports.
#include "DbfFile.h"
#include "Error.h"
#include "ExchangeTables.h"
#include "ExportRun.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "ScriptedFrontend.h"
#include "Table.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Every file of the exchange directory can be taken for exclusive use.
void checkNothingHeld(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        FUZZ_CHECK(static_cast<bool>(openLocked(entry.path(), LockMode::Exclusive)));
}

void checkTables(const std::filesystem::path& dir, const ExportReport& report) {
    const std::vector<std::string> expected = {"ASIGNOMT", "PROFT",  "AULAT",
                                               "GRUPOST",  "ASIGT",  "DIASHORAST"};
    FUZZ_CHECK(report.tables.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(report.tables[i].table == expected[i]);
        Table table(dir, expected[i], Table::Access::Shared);
        try {
            table.open();
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            FUZZ_CHECK(!"a table the export wrote does not open");
        }
        FUZZ_CHECK(table.rowCount() == report.tables[i].rows);
    }
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    const std::filesystem::path work = fuzz::freshDir("export");
    const std::filesystem::path exchange = work / "MTEMP";
    std::filesystem::create_directory(exchange);
    const std::filesystem::path document = work / "saga.xml";
    test::writeFile(document, fuzz::asBytes(data, size));

    Session session;
    session.exchangeOverride = exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = document.string();
    std::optional<ExportReport> report;
    try {
        report = runExport(session, frontend);
    } catch (const Error& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "export: %s\n", e.what());
        FUZZ_CHECK(std::filesystem::is_empty(exchange));
    }
    if (report) {
        if (fuzz::verbose())
            for (const TableCount& t : report->tables)
                std::fprintf(stderr, "export: %s %zu rows\n", t.table.c_str(), t.rows);
        FUZZ_CHECK(report->completed);
        FUZZ_CHECK(frontend.messages == std::vector<std::string>{"Proceso finalizado"});
        checkTables(exchange, *report);
    }
    FUZZ_CHECK(frontend.busyDepth == 0);
    checkNothingHeld(exchange);
    return 0;
}
