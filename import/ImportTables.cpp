#include "import/ImportTables.h"

#include "exchange/ExchangeTables.h"

#include <string>

namespace lantrevo {
namespace {

// The import only reads: another reader may share a table with it, while a
// program that writes one (an export, the timetabler) keeps it out.
Table forReading(const std::filesystem::path& dir, const TableDef& def) {
    return Table(dir, std::string(def.name), Table::Access::Shared);
}

}  // namespace

ImportTables::ImportTables(const std::filesystem::path& dir)
    : dayHours(forReading(dir, kDayHours)),
      groups(forReading(dir, kGroups)),
      solution(forReading(dir, kSolution)),
      teachers(forReading(dir, kTeachers)),
      subjects(forReading(dir, kSubjects)),
      rooms(forReading(dir, kRooms)) {}

}  // namespace lantrevo
