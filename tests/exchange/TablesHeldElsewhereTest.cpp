// The refusal of a run while another program has an exchange table open, in
// the person's words: a Windows program (Wine's server) or any other.
#include "exchange/TablesHeldElsewhere.h"

#include "exchange/Error.h"
#include "tests/support/FileHoldingProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::FileHoldingProcess;

struct TablesHeldElsewhereTest : ::testing::Test {
    test::TempDir dir;
    fs::path exchange = dir / "MTEMP";
    std::vector<fs::path> tables{exchange / "ASIGT.DBF", exchange / "DIASHORAST.DBF", exchange / "SOLUC.DBF"};

    TablesHeldElsewhereTest() {
        fs::create_directory(exchange);
        for (const fs::path& table : tables) test::writeFile(table, "dbf");
    }
    std::string refusal() {
        try {
            refuseTablesHeldElsewhere(tables);
        } catch (const Error& e) {
            return e.what();
        }
        return "(sin error)";
    }
};

TEST_F(TablesHeldElsewhereTest, AWindowsProgramIsToldApartFromAnyOther) {
    {
        const FileHoldingProcess server(test::programNamed(dir.path(), "wineserver64"), {tables[1]});
        EXPECT_EQ(
            refusal(),
            "La tabla DIASHORAST.DBF está en uso por un programa de Windows (como Merivane): ciérrela allí y "
            "vuelva a intentarlo");
    }
    const FileHoldingProcess other(test::programNamed(dir.path(), "editor"), {tables[2]});
    EXPECT_EQ(refusal(), "La tabla SOLUC.DBF está en uso por otro programa (editor, proceso " +
                             std::to_string(other.pid()) + ")");
}

TEST_F(TablesHeldElsewhereTest, TheFirstHeldTableIsNamed) {
    const FileHoldingProcess later(test::sleepProgram(), {tables[2]});
    const FileHoldingProcess earlier(test::sleepProgram(), {tables[1]});
    EXPECT_EQ(refusal(), "La tabla DIASHORAST.DBF está en uso por otro programa (sleep, proceso " +
                             std::to_string(earlier.pid()) + ")");
}

TEST_F(TablesHeldElsewhereTest, TablesNobodyHoldsOrThatAreMissingPass) {
    const FileHoldingProcess unrelated(test::sleepProgram(), {dir / "MTEMP"});
    tables.push_back(exchange / "PROFT.DBF");
    EXPECT_EQ(refusal(), "(sin error)");
}

}  // namespace
}  // namespace lantrevo
