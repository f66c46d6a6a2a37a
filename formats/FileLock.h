// Whole-file advisory locks, shared for reading and exclusive for writing.
// They last as long as the descriptor they were taken through.
#pragma once

#include "UniqueFd.h"

#include <filesystem>

namespace lantrevo {

enum class LockMode { Shared, Exclusive };

// Takes the lock without waiting: false when another open of the file holds
// a conflicting one. Any other failure throws std::system_error.
bool tryLock(int fd, LockMode mode);

// Opens path for reading and takes its lock; empty when the file is in use.
// Throws std::system_error when the file cannot be opened.
UniqueFd openLocked(const std::filesystem::path& path, LockMode mode);

// Whether fd is still the file at path (not renamed or removed meanwhile).
bool isFileAt(int fd, const std::filesystem::path& path);

}  // namespace lantrevo
