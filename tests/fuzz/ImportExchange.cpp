#include "tests/fuzz/ImportExchange.h"

#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <map>

namespace lantrevo::fuzz {

const std::string kImportDocument =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<document><time-tables><time-table id=\"old\"/></time-tables>"
    "<subjects><subject id=\"S-MAT1\" name=\"Matem\xE1ticas\"/></subjects>"
    "<time-tables/></document>\n";

namespace {

// The catalogue tables' bytes by file name, written once per process through
// the table service. The codes are those of the seeds' SOLUC rows; the text
// is Windows-1252.
const std::map<std::string, std::string>& catalogue() {
    static const std::map<std::string, std::string> files = [] {
        const test::TempDir dir;
        test::writeTable(dir.path(), kGroups,
                         {{"1EA", "", "ESO", "1", "A",
                           "G-1\xBA"
                           "A",
                           ""},
                          {"2BC", "", "BACH", "2", "B", "G-2", ""},
                          {"", "", "", "", "", "G-empty", ""}});
        test::writeTable(dir.path(), kTeachers,
                         {{"MA",
                           "Mar\xED"
                           "a",
                           "", "", "T-M\xAA"},
                          {"JP", "Jordi", "", "", ""}});
        test::writeTable(dir.path(), kRooms,
                         {{"AR", "Aula Roja", "", "", "L-1"}, {"AR1", "Aula Rosa", "", "", ""}});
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

// The input's DIASHORAST and, when it has one, its SOLUC.
struct InputTables {
    std::string_view dayHours;
    std::optional<std::string_view> solution;
};

InputTables split(std::string_view input) {
    const std::size_t at = input.find(kSolutionSeparator);
    if (at == std::string_view::npos) return {input, std::nullopt};
    return {input.substr(0, at), input.substr(at + kSolutionSeparator.size())};
}

Table catalogueTable(const TableDef& def) {
    return Table::fromBytes(std::string(def.name), catalogue().at(std::string(def.name) + ".DBF"));
}

}  // namespace

ImportTables importTablesOf(std::string_view input) {
    const InputTables tables = split(input);
    if (!tables.solution)
        throw Error("No se encuentra la tabla '" + std::string(kSolution.name) + "' en la entrada");
    // Named as on disk, where no table is read: these are all replaced.
    ImportTables result("");
    result.dayHours = Table::fromBytes(std::string(kDayHours.name), std::string(tables.dayHours));
    result.solution = Table::fromBytes(std::string(kSolution.name), std::string(*tables.solution));
    result.groups = catalogueTable(kGroups);
    result.teachers = catalogueTable(kTeachers);
    result.subjects = catalogueTable(kSubjects);
    result.rooms = catalogueTable(kRooms);
    return result;
}

ImportExchange prepareImport(const std::filesystem::path& dir, std::string_view input) {
    ImportExchange result{dir / "MTEMP", dir / "saga.xml"};
    std::filesystem::create_directory(result.exchange);
    for (const auto& [name, bytes] : catalogue()) test::writeFile(result.exchange / name, bytes);
    const InputTables tables = split(input);
    test::writeFile(result.exchange / "DIASHORAST.DBF", std::string(tables.dayHours));
    if (tables.solution) test::writeFile(result.exchange / "SOLUC.DBF", std::string(*tables.solution));
    test::writeFile(result.document, kImportDocument);
    return result;
}

}  // namespace lantrevo::fuzz
