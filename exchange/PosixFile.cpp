/*
 * Implements the shared POSIX helpers. UniqueFd closes its descriptor when destroyed or
 * reassigned. TemporaryFile makes a hidden mkstemp file beside a target, then either renames it
 * over the target through replace() or unlinks it when destroyed.
 */
#include "PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lantrevo {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int UniqueFd::close() {
    const int fd = std::exchange(fd_, -1);
    // fd_ is reset before closing, so a second call returns 0; errno is returned only when close
    // itself fails.
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // An interrupted write is retried; a short write advances past the n bytes written and
            // loops.
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

mode_t newFileMode() {
    // umask can only be read by setting it, so the old mask is put back at once; with 022 the mode
    // is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncDirectory(const std::filesystem::path& dir) {
    UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

TemporaryFile::TemporaryFile(const std::filesystem::path& target, std::string_view infix) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    path_ = (dir / ("." + target.filename().string() + std::string(infix) + "XXXXXX")).string();
    fd_ = UniqueFd(::mkstemp(path_.data()));
    // A nonzero error_ makes the destructor skip the unlink, since no file was created.
    if (!fd_) error_ = errno;
}

TemporaryFile::~TemporaryFile() {
    if (error_ == 0 && !renamed_) ::unlink(path_.c_str());
}

int TemporaryFile::replace(const std::filesystem::path& target, mode_t mode) {
    // The mode is set and the data flushed before the rename, so the file under target's name is
    // already complete. The close result is checked because a deferred write may only fail there.
    if (::fchmod(fd_.get(), mode) != 0 || ::fsync(fd_.get()) != 0) return errno;
    if (const int error = fd_.close()) return error;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    renamed_ = true;
    syncDirectory(target.parent_path());
    return 0;
}

}  // namespace lantrevo
