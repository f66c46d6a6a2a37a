// The export's check of a document held in memory (what fuzz_export runs)
// against the same check of the document as a file: the same tables, rows
// and report, or the same failure in the same words.
#include "exchange/ExchangeTables.h"
#include "exchange/NewTableSet.h"
#include "export/ExportRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lantrevo {
namespace {

// What a check gave: the tables and rows, and the report's text, or the
// failure's message.
struct Outcome {
    std::vector<std::pair<std::string, std::size_t>> tables;
    std::string report;
    std::string failure;
};

template <typename Check>
Outcome outcomeOf(Check check) {
    Outcome outcome;
    try {
        const ExportReport report = check();
        for (const TableCount& t : report.tables) outcome.tables.emplace_back(t.table, t.rows);
        outcome.report = report.conversion.text();
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

TEST(ExportOfBytesTest, ReadsADocumentInMemoryAsFromItsFile) {
    const std::string data = LANTREVO_TEST_DATA;
    const std::vector<std::filesystem::path> fixtures = {
        data + "/export/school-latin1.xml", data + "/export/report-school.xml",
        data + "/xml/malformed.xml",        data + "/xml/empty.xml",
        data + "/xml/billion-laughs.xml",   data + "/xml/entity-loop.xml",
        data + "/xml/latin1.xml",
    };
    // Faults only the end of a document shows, which the reader from memory
    // must find as the one from a file does.
    const struct {
        const char* name;
        std::string text;
    } literals[] = {
        {"utf8-declared-latin1.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<document><subjects>"
         "<subject id=\"S1\" name=\"Matem\xC3\xA1ticas\"/></subjects></document>\n"},
        {"latin1-undeclared.xml",
         "<document><subjects><subject id=\"S1\" name=\"Matem\xE1ticas\"/></subjects></document>\n"},
        {"cut-short.xml", "<?xml version=\"1.0\"?>\n<document><subjects><subject id=\"S1\"/>"},
        {"other-root.xml", "<?xml version=\"1.0\"?>\n<escuela/>\n"},
    };
    test::TempDir dir;
    std::vector<std::filesystem::path> documents = fixtures;
    for (const auto& literal : literals) {
        test::writeFile(dir / literal.name, literal.text);
        documents.push_back(dir / literal.name);
    }

    for (const std::filesystem::path& document : documents) {
        SCOPED_TRACE(document.filename().string());
        const Outcome fromFile = outcomeOf([&] { return checkExport(document); });
        NewTableSet tables;
        const std::string bytes = test::readFile(document);
        const Outcome fromBytes = outcomeOf([&] { return checkExportOfBytes(bytes, document, tables); });
        EXPECT_EQ(fromBytes.failure, fromFile.failure);
        EXPECT_EQ(fromBytes.tables, fromFile.tables);
        EXPECT_EQ(fromBytes.report, fromFile.report);
        // The set holds the rows the report gives.
        if (fromBytes.failure.empty()) {
            ASSERT_EQ(fromBytes.tables.size(), std::size(kExportedTables));
            for (std::size_t i = 0; i < fromBytes.tables.size(); ++i)
                EXPECT_EQ(tables.table(*kExportedTables[i]).rowCount(), fromBytes.tables[i].second)
                    << fromBytes.tables[i].first;
        }
    }
}

}  // namespace
}  // namespace lantrevo
