/*
 * Replaces one exchange table by an empty one built from its definition.
 */
#include "NewTable.h"

#include <string>

namespace lantrevo {

std::unique_ptr<Table> recreateTable(const std::filesystem::path& exchangeDir, const TableDef& def) {
    const std::string name(def.name);
    removeTableFile(exchangeDir, name + std::string(kTableExtension));
    removeTableFile(exchangeDir, name + std::string(kIndexExtension));
    auto table = std::make_unique<Table>(exchangeDir, name + std::string(kTableExtension),
                                         Table::Access::Shared);
    // The columns are defined before create(), so the new file is made with them.
    table->defineColumns({def.columns.begin(), def.columns.end()});
    table->create();
    return table;
}

}  // namespace lantrevo
