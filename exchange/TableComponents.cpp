/*
 * Builds the six exchange-table components in one constructor, each from its component definition
 * in the given directory and each for exclusive use.
 */
#include "TableComponents.h"

#include <string>

namespace lantrevo {
namespace {

// Every component gets Exclusive access, and none is shared; both names from the definition are
// passed as std::string.
Table component(const std::filesystem::path& dir, const ComponentDef& def) {
    return Table(dir, std::string(def.table.name), Table::Access::Exclusive, std::string(def.name));
}

}  // namespace

TableComponents::TableComponents(const std::filesystem::path& dir)
    : subjects(component(dir, kSubjectsComponent)),
      teachers(component(dir, kTeachersComponent)),
      rooms(component(dir, kRoomsComponent)),
      groups(component(dir, kGroupsComponent)),
      dayHours(component(dir, kDayHoursComponent)),
      solution(component(dir, kSolutionComponent)) {}

}  // namespace lantrevo
