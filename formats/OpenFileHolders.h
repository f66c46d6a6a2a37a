// Which other processes hold a file open, read from /proc. A lock test
// cannot see a program that takes no lock: Wine keeps a Windows program's
// sharing modes inside its server, and the server itself holds the file open
// as long as the program's handle lasts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lantrevo {

struct OpenFileHolder {
    std::filesystem::path file;  // as it was asked about
    pid_t pid = 0;
    std::string program;      // the process's name, /proc/<pid>/comm
    bool wineServer = false;  // Wine's server, holding a file for a Windows program
};

// The other processes that hold one of files open: each process once per
// file, in the order of files, then by pid. A descriptor counts when it is
// the same file (device and inode), under whatever name it was opened, a
// hard link too. A file that does not exist, or cannot be looked at, is held
// by nobody. Processes this user may not look into, and those that end
// during the scan, are passed over; the calling process's own descriptors
// never count. A file nobody at all has open is known as such from the
// kernel at once; the others are looked for in one pass over /proc.
// Throws std::system_error when /proc cannot be read at all.
std::vector<OpenFileHolder> findOpenFileHolders(const std::vector<std::filesystem::path>& files);

// The files of files that some process, this one included, may hold open:
// all but those the kernel shows nobody has open, which it tells in a few
// system calls. findOpenFileHolders need only look for these; a caller that
// is about to open the files itself asks first, while its own descriptors
// cannot be in the way. Files that do not exist are left out.
std::vector<std::filesystem::path> filesPerhapsOpen(const std::vector<std::filesystem::path>& files);

}  // namespace lantrevo
