#include "ImportExchange.h"

#include "ExchangeTables.h"
#include "TableFixture.h"
#include "TempDir.h"

#include <map>

namespace lantrevo::fuzz {

const std::string kImportDocument =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<document><time-tables><time-table id=\"old\"/></time-tables>"
    "<subjects><subject id=\"S-MAT1\" name=\"Matem\xE1ticas\"/></subjects>"
    "<time-tables/></document>\n";

namespace {

// The catalogue tables' bytes, written once through the table service. The
// codes are those of the seeds' SOLUC rows; the text is Windows-1252.
const std::map<std::string, std::string>& catalogue() {
    static const std::map<std::string, std::string> files = [] {
        const test::TempDir dir;
        test::writeTable(dir.path(), kGroups, {{"1EA", "", "ESO", "1", "A", "G-1\xBA" "A", ""},
                                               {"2BC", "", "BACH", "2", "B", "G-2", ""},
                                               {"", "", "", "", "", "G-empty", ""}});
        test::writeTable(dir.path(), kTeachers, {{"MA", "Mar\xED" "a", "", "", "T-M\xAA"},
                                                 {"JP", "Jordi", "", "", ""}});
        test::writeTable(dir.path(), kRooms, {{"AR", "Aula Roja", "", "", "L-1"},
                                              {"AR1", "Aula Rosa", "", "", ""}});
        test::writeTable(dir.path(), kSubjects,
                         {{"MAT1", "Matem", "Matem\xE1ticas", "S-MAT1", "4"},
                          {"FIS", "F\xEDsic", "F\xEDsica", "S-FIS", "3"},
                          {"MAT1", "M\xFAsic", "M\xFAsica", "s-mat1", "4"}});
        std::map<std::string, std::string> bytes;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            bytes[entry.path().filename().string()] = test::readFile(entry.path());
        return bytes;
    }();
    return files;
}

}  // namespace

ImportExchange prepareImport(const std::filesystem::path& dir, std::string_view input) {
    ImportExchange result{dir / "MTEMP", dir / "saga.xml"};
    std::filesystem::create_directory(result.exchange);
    for (const auto& [name, bytes] : catalogue()) test::writeFile(result.exchange / name, bytes);
    const std::size_t split = input.find(kSolutionSeparator);
    test::writeFile(result.exchange / "DIASHORAST.DBF", std::string(input.substr(0, split)));
    if (split != std::string_view::npos)
        test::writeFile(result.exchange / "SOLUC.DBF",
                        std::string(input.substr(split + kSolutionSeparator.size())));
    test::writeFile(result.document, kImportDocument);
    return result;
}

}  // namespace lantrevo::fuzz
