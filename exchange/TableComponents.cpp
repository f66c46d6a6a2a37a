#include "TableComponents.h"

#include <string>

namespace lantrevo {
namespace {

Table component(const std::filesystem::path& dir, const ComponentDef& def) {
    return Table(dir, std::string(def.table.name), Table::Access::Exclusive, std::string(def.name));
}

}  // namespace

TableComponents::TableComponents(const std::filesystem::path& dir)
    : wwTableNomAsg(component(dir, kNomAsg)),
      wwTableProfesor(component(dir, kProfesor)),
      wwTableAulas(component(dir, kAulas)),
      wwTableGrupos(component(dir, kGrupos)),
      wwTableDiasHoras(component(dir, kDiasHoras)),
      wwTableSoluc(component(dir, kSoluc)) {}

}  // namespace lantrevo
