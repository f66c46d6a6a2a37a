// Whole-file advisory locks, shared for reading and exclusive for writing.
// They are open-file-description locks: they last as long as the descriptor
// they were taken through (and its duplicates), and they conflict with the
// byte-range record locks that other programs take with fcntl or lockf, as
// Wine does for the Windows programs it runs.
#pragma once

#include "formats/UniqueFd.h"

#include <filesystem>
#include <stdexcept>

namespace lantrevo {

enum class LockMode { Shared, Exclusive };

// A path that names something other than a regular file or a directory: a
// pipe, a socket or a device, whose open or read may wait forever.
class NotARegularFile : public std::runtime_error {
public:
    enum class Kind { Fifo, Socket, CharacterDevice, BlockDevice, Other };
    NotARegularFile(std::filesystem::path path, Kind kind)
        : std::runtime_error("not a regular file: " + path.string()), path_(std::move(path)), kind_(kind) {}
    const std::filesystem::path& path() const { return path_; }
    Kind kind() const { return kind_; }

private:
    std::filesystem::path path_;
    Kind kind_;
};

// Takes the lock without waiting: false when another open of the file holds
// a conflicting lock, on any byte. fd must be open for reading. An exclusive
// lock on a descriptor open only for reading is taken as a shared one, and
// only when nobody else holds any lock on the file; it then keeps out every
// writer but not later readers. Any other failure throws std::system_error.
bool tryLock(int fd, LockMode mode);

// Opens path and takes its lock; empty when the file is in use. For an
// exclusive lock the file is opened for reading and writing, or only for
// reading when it may not be written. openFlags are added to the open flags
// (O_NOFOLLOW, say). Throws std::system_error when the file cannot be opened
// (EISDIR for a directory), and NotARegularFile for a pipe, socket or
// device, which is opened without waiting and never read or locked. A file
// on which another holds a lease (FileLease.h) is in use: its open does not
// wait.
UniqueFd openLocked(const std::filesystem::path& path, LockMode mode, int openFlags = 0);

// Whether fd is still the file at path (not renamed or removed meanwhile).
bool isFileAt(int fd, const std::filesystem::path& path);

}  // namespace lantrevo
