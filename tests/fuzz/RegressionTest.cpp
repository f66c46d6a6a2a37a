// Inputs that the fuzz targets found faulty, replayed as ordinary tests in
// the environment the target gave them (tests/data/fuzz), with the behaviour
// that replaced the fault.
#include "exchange/Error.h"
#include "formats/XmlDocument.h"
#include "formats/XmlWriter.h"
#include "import/ImportRun.h"
#include "tests/fuzz/ImportExchange.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrevo {
namespace {

using test::TempDir;

std::string fuzzInput(const std::string& name) {
    return test::readFile(std::string(LANTREVO_TEST_DATA) + "/fuzz/" + name);
}

// fuzz_import: a DIASHORAST start time holding the byte 0x01. The import
// wrote it into the document as it was, and the saved document no longer
// loaded (libxml2: "invalid character in attribute value").
TEST(FuzzRegression, ImportStoresAControlCharacterOfATableAsQuestionMark) {
    TempDir tmp;
    const fuzz::ImportExchange files =
        fuzz::prepareImport(tmp.path(), fuzzInput("import-control-character.bin"));
    Session session;
    session.exchangeOverride = files.exchange;
    test::ScriptedFrontend frontend;
    frontend.nextFile = files.document.string();
    ASSERT_TRUE(runImport(session, frontend).completed);

    std::unique_ptr<XmlDocument> saved;
    ASSERT_NO_THROW(saved = XmlDocument::load(files.document));
    std::vector<std::string> mondayBegins;
    for (const XmlNode& interval :
         saved->selectNodes("/document/time-tables/time-table/days/day")[0].selectNodes("interval"))
        mondayBegins.push_back(interval.attribute("begin").value_or("(none)"));
    EXPECT_EQ(mondayBegins, (std::vector<std::string>{"8:00", "9:00?"}));
}

// The rule behind that fix, for every attribute the tool writes: what XML
// 1.0 cannot hold becomes "?", everything else survives being written and
// loaded again.
TEST(FuzzRegression, AttributesKeepOnlyCharactersXmlCanHold) {
    const struct {
        const char* what;
        std::string value;
        std::string loaded;
    } cases[] = {
        {"C0 controls",
         "a\x01"
         "b\x1F"
         "c\x7F",
         "a?b?c\x7F"},
        {"NUL inside", std::string("nul\0x", 5), "nul?x"},
        {"tab, line feed, carriage return", "t\tn\nr\r", "t\tn\nr\r"},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE-\xEF\xBF\xBF", "?-?"},
        {"U+FFFD and a C1 control", "\xEF\xBF\xBD\xC2\x81", "\xEF\xBF\xBD\xC2\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written;
        XmlWriter writer([&written](std::string_view bytes) { written.append(bytes); }, XmlLayout{}, "UTF-8");
        writer.start("document");
        writer.attribute("v", c.value);
        writer.finish();
        std::unique_ptr<XmlDocument> again;
        ASSERT_NO_THROW(again = XmlDocument::parse(written, "again.xml"));
        EXPECT_EQ(again->documentElement().attribute("v"), c.loaded);
    }
}

}  // namespace
}  // namespace lantrevo
