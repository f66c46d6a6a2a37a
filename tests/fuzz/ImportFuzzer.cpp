// fuzz_import: the input holds the two tables the timetabler writes,
// DIASHORAST and SOLUC, as raw dBase bytes (see ImportExchange.h); fixed,
// valid catalogue tables and a small document complete the exchange. The
// import writes the new time-table into a copy of the document, all in
// memory.
// lantrevo::Error is an accepted outcome (the run then saves nothing); a
// completed import must give a document that parses again and holds the
// time-table it reports. Any other exception, a sanitizer report or a failed
// check is a finding.
#include "exchange/Error.h"
#include "exchange/SagaNames.h"
#include "formats/FormatError.h"
#include "formats/XmlDocument.h"
#include "formats/XmlRootChildSplice.h"
#include "import/ImportRun.h"
#include "import/TimeTableBuilder.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/ImportExchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {
namespace {

std::size_t count(const XmlDocument& doc, std::string_view path) { return doc.selectNodes(path).size(); }

// Where the document's time-tables go, worked out once.
const RootChildSplice& importPlan() {
    static const RootChildSplice plan =
        planRootChildReplacement(fuzz::kImportDocument, "saga.xml", saga::kTimeTables);
    return plan;
}

// The document with the time-table of tables, as the import would save it.
std::string importedDocument(const ImportTables& tables, ImportReport& report) {
    const std::string_view original = fuzz::kImportDocument;
    const ByteReader readAt = bytesOfMemory(original);
    std::string saved;
    const DayIntervals days(tables.dayHours);
    writeSplicedDocument(
        importPlan(), readAt, [&](std::string_view bytes) { saved.append(bytes); },
        [&](XmlWriter& out) { writeTimeTables(out, tables, days, '.', report); });
    return saved;
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    std::string written;
    ImportReport report;
    try {
        ImportTables tables = fuzz::importTablesOf(fuzz::asText(data, size));
        written = importedDocument(tables, report);
    } catch (const Error& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "import: %s\n", e.what());
        return 0;
    }
    if (fuzz::verbose())
        std::fprintf(stderr,
                     "import: %zu days, %zu intervals, %zu groups, %zu members, "
                     "%zu activities, %zu inputs\n",
                     report.days, report.intervals, report.groups, report.members, report.activities,
                     report.inputs);

    // What saving would write is a document again, with one new time-table.
    std::unique_ptr<XmlDocument> saved;
    try {
        saved = XmlDocument::parse(written, "saved.xml");
    } catch (const FormatError& e) {
        std::fprintf(stderr, "the saved document does not parse: %s\n", e.what());
    }
    FUZZ_CHECK(saved != nullptr);
    FUZZ_CHECK(count(*saved, "/document/time-tables") == 1);
    const std::string tt = "/document/time-tables/time-table/";
    FUZZ_CHECK(count(*saved, tt + "days/day") == report.days);
    FUZZ_CHECK(count(*saved, tt + "days/day/interval") == report.intervals);
    FUZZ_CHECK(count(*saved, tt + "groups/group") == report.groups);
    FUZZ_CHECK(count(*saved, tt + "members/member") == report.members);
    FUZZ_CHECK(count(*saved, tt + "activities/activity") == report.activities);
    FUZZ_CHECK(count(*saved, tt + "inputs/input") == report.inputs);
    FUZZ_CHECK(count(*saved, "/document/subjects/subject") == 1);
    return 0;
}
