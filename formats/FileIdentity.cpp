/*
 * Builds a FileIdentity from stat data, either of an open descriptor or of a path; a failed stat
 * gives nothing rather than an error.
 */
#include "formats/FileIdentity.h"

#include <sys/stat.h>

namespace lantrevo {
namespace {

// The modification time becomes one nanosecond count: 5 s and 20 ns give 5000000020.
FileIdentity identityFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> identityOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return identityFrom(info);
}

std::optional<FileIdentity> identityAt(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return identityFrom(info);
}

}  // namespace lantrevo
