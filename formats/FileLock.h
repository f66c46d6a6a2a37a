// Whole-file advisory locks, shared for reading and exclusive for writing.
// They are open-file-description locks: they last as long as the descriptor
// they were taken through (and its duplicates), and they conflict with the
// byte-range record locks that other programs take with fcntl or lockf, as
// Wine does for the Windows programs it runs.
#pragma once

#include "formats/UniqueFd.h"

#include <filesystem>

namespace lantrevo {

enum class LockMode { Shared, Exclusive };

// Takes the lock without waiting: false when another open of the file holds
// a conflicting lock, on any byte. fd must be open for reading. An exclusive
// lock on a descriptor open only for reading is taken as a shared one, and
// only when nobody else holds any lock on the file; it then keeps out every
// writer but not later readers. Any other failure throws std::system_error.
bool tryLock(int fd, LockMode mode);

// Opens path and takes its lock; empty when the file is in use. For an
// exclusive lock the file is opened for reading and writing, or only for
// reading when it may not be written. openFlags are added to the open flags
// (O_NOFOLLOW, say). Throws std::system_error when the file cannot be opened.
UniqueFd openLocked(const std::filesystem::path& path, LockMode mode, int openFlags = 0);

// Whether fd is still the file at path (not renamed or removed meanwhile).
bool isFileAt(int fd, const std::filesystem::path& path);

}  // namespace lantrevo
