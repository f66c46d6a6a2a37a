// What tells one version of a file from another without reading it: the
// file itself (device and inode) and its size and modification time, as a
// program that rewrites it in place or renames a new one over it changes
// them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lantrevo {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // since the epoch, in nanoseconds

    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file fd; nothing when fstat fails.
std::optional<FileIdentity> identityOf(int fd);
// The identity of the file at path, following symbolic links; nothing when
// there is none or it cannot be reached.
std::optional<FileIdentity> identityAt(const std::filesystem::path& path);

}  // namespace lantrevo
