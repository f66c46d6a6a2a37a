/*
 * Checks whether other processes hold exchange table files open, and throws an Error naming the
 * first holder found. The two-step check records, before the run opens the tables, which files may
 * be open at all. Afterwards it searches only those, plus any held spelling not asked about
 * before.
 */
#include "exchange/TablesHeldElsewhere.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "formats/OpenFileHolders.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace lantrevo {

namespace {

// A holder that is Wine's server is reported without a program or pid, and any other holder with
// both.
std::string heldMessage(const OpenFileHolder& holder) {
    const std::string table = holder.file.filename().string();
    if (holder.wineServer) return tableHeldByWindowsProgram(table);
    return tableHeldByProgram(table, holder.program, holder.pid);
}

}  // namespace

void refuseTablesHeldElsewhere(const std::vector<std::filesystem::path>& tableFiles) {
    // An empty list returns before findOpenFileHolders is called.
    if (tableFiles.empty()) return;
    std::vector<OpenFileHolder> holders;
    try {
        holders = findOpenFileHolders(tableFiles);
    } catch (const std::system_error&) {
        // Without /proc nobody can be seen; the tables' locks still keep out
        // the programs that lock, and refusing every run would help no one.
        return;
    }
    // Only the first holder is reported, even when several are found.
    if (!holders.empty()) throw Error(heldMessage(holders.front()));
}

TableHoldersCheck::TableHoldersCheck(const std::vector<std::filesystem::path>& tableFiles)
    : asked_(tableFiles), perhapsOpen_(filesPerhapsOpen(tableFiles)) {}

void TableHoldersCheck::refuseHeldElsewhere(const std::vector<std::filesystem::path>& heldFiles) const {
    // A file asked about before and judged not open is not searched again, while a held file
    // outside asked_ is added, since nothing is known of it.
    std::vector<std::filesystem::path> search = perhapsOpen_;
    for (const std::filesystem::path& file : heldFiles)
        if (std::find(asked_.begin(), asked_.end(), file) == asked_.end()) search.push_back(file);
    refuseTablesHeldElsewhere(search);
}

}  // namespace lantrevo
