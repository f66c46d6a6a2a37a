// Refuses a run while another program holds an exchange table open without
// a lock the tables' own locking could see: a Windows program under Wine
// (Wine keeps its sharing modes to itself), or any Linux program that opened
// the file. Replacing the table then would leave that program writing to a
// file nobody reads any more.
#pragma once

#include <filesystem>
#include <vector>

namespace lantrevo {

// Throws Error when another process holds one of tableFiles open, naming the
// first such table by its file name and the program: "La tabla X.DBF está en
// uso por un programa de Windows (como Merivane): ciérrela allí y vuelva a
// intentarlo" for Wine's server, "La tabla X.DBF está en uso por otro
// programa (<name>, proceso <pid>)" for any other. Files that do not exist
// are held by nobody. When /proc cannot be read nothing is refused.
void refuseTablesHeldElsewhere(const std::vector<std::filesystem::path>& tableFiles);

// The same refusal in two steps around the run's own opening of the tables:
// asked before, the kernel tells cheaply which tables nobody has open, and
// in the common case, nobody, no look through /proc follows. After, the
// run's own descriptors do not count, so the locks it took first name a
// program that holds a lock in their own words.
class TableHoldersCheck {
public:
    // Before the run opens tableFiles.
    explicit TableHoldersCheck(const std::vector<std::filesystem::path>& tableFiles);
    // Once the run holds heldFiles (the tables' files it took, which may
    // include spellings not asked about before): refuses as
    // refuseTablesHeldElsewhere does.
    void refuseHeldElsewhere(const std::vector<std::filesystem::path>& heldFiles) const;

private:
    std::vector<std::filesystem::path> asked_;
    std::vector<std::filesystem::path> perhapsOpen_;
};

}  // namespace lantrevo
