// fuzz_import: the input holds the two tables the timetabler writes,
// DIASHORAST and SOLUC, as raw dBase bytes (see ImportExchange.h); fixed,
// valid catalogue tables and a small document complete the exchange. A
// whole import runs. lantrevo::Error is an accepted outcome, and then the
// document must be untouched; a completed import must leave a document that
// loads again and holds the time-table it reports.
#include "DbfFile.h"
#include "Error.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "ImportExchange.h"
#include "ImportRun.h"
#include "ScriptedFrontend.h"
#include "TempDir.h"
#include "XmlDocument.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {
namespace {

std::size_t count(const XmlDocument& doc, std::string_view path) {
    return doc.selectNodes(path).size();
}

std::map<std::string, std::string> catalogueFiles(const std::filesystem::path& exchange) {
    std::map<std::string, std::string> files;
    for (const char* name : {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "GRUPOST.DBF"})
        files[name] = test::readFile(exchange / name);
    return files;
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    const fuzz::ImportExchange files =
        fuzz::prepareImport(fuzz::freshDir("import"), fuzz::asBytes(data, size));
    const auto catalogue = catalogueFiles(files.exchange);

    Session session;
    session.exchangeOverride = files.exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = files.document.string();
    std::optional<ImportReport> report;
    try {
        report = runImport(session, frontend);
    } catch (const Error& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "import: %s\n", e.what());
        FUZZ_CHECK(test::readFile(files.document) == fuzz::kImportDocument);
    }
    if (report) {
        if (fuzz::verbose())
            std::fprintf(stderr, "import: %zu days, %zu intervals, %zu groups, %zu members, "
                         "%zu activities, %zu inputs\n", report->days, report->intervals,
                         report->groups, report->members, report->activities, report->inputs);
        FUZZ_CHECK(report->completed);
        // What was saved is a document again, with one new time-table.
        std::unique_ptr<XmlDocument> saved;
        try {
            saved = XmlDocument::load(files.document);
        } catch (const Error& e) {
            std::fprintf(stderr, "the saved document does not load: %s\n", e.what());
        }
        FUZZ_CHECK(saved != nullptr);
        FUZZ_CHECK(count(*saved, "/document/time-tables") == 1);
        const std::string tt = "/document/time-tables/time-table/";
        FUZZ_CHECK(count(*saved, tt + "days/day") == report->days);
        FUZZ_CHECK(count(*saved, tt + "days/day/interval") == report->intervals);
        FUZZ_CHECK(count(*saved, tt + "groups/group") == report->groups);
        FUZZ_CHECK(count(*saved, tt + "members/member") == report->members);
        FUZZ_CHECK(count(*saved, tt + "activities/activity") == report->activities);
        FUZZ_CHECK(count(*saved, tt + "inputs/input") == report->inputs);
        FUZZ_CHECK(count(*saved, "/document/subjects/subject") == 1);
    }
    FUZZ_CHECK(frontend.busyDepth == 0);
    // No table is left locked, and the catalogue is only read.
    for (const auto& entry : std::filesystem::directory_iterator(files.exchange))
        FUZZ_CHECK(static_cast<bool>(openLocked(entry.path(), LockMode::Exclusive)));
    FUZZ_CHECK(catalogueFiles(files.exchange) == catalogue);
    return 0;
}
