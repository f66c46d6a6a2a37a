#include "TablesHeldElsewhere.h"

#include "Error.h"
#include "OpenFileHolders.h"

#include <string>
#include <system_error>

namespace lantrevo {

namespace {

std::string heldMessage(const OpenFileHolder& holder) {
    const std::string table = "La tabla " + holder.file.filename().string();
    if (holder.wineServer)
        return table +
               " está en uso por un programa de Windows (como Merivane): ciérrela allí y vuelva a intentarlo";
    return table + " está en uso por otro programa (" + holder.program + ", proceso " +
           std::to_string(holder.pid) + ")";
}

}  // namespace

void refuseTablesHeldElsewhere(const std::vector<std::filesystem::path>& tableFiles) {
    std::vector<OpenFileHolder> holders;
    try {
        holders = findOpenFileHolders(tableFiles);
    } catch (const std::system_error&) {
        // Without /proc nobody can be seen; the tables' locks still keep out
        // the programs that lock, and refusing every run would help no one.
        return;
    }
    if (!holders.empty()) throw Error(heldMessage(holders.front()));
}

}  // namespace lantrevo
