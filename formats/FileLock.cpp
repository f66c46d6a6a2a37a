#include "formats/FileLock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace lantrevo {

namespace {

[[noreturn]] void failed(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// A lock over the whole file: length 0 reaches past any end the file may get.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;  // required for open-file-description locks
    return lock;
}

bool setLock(int fd, short type) {
    struct flock lock = wholeFile(type);
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        failed("fcntl(F_OFD_SETLK)");
    }
    return true;
}

// Whether anyone but this open of the file holds a lock on any part of it.
bool othersHoldLocks(int fd) {
    struct flock probe = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) failed("fcntl(F_OFD_GETLK)");
    return probe.l_type != F_UNLCK;
}

bool isWriteDenied(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

}  // namespace

bool tryLock(int fd, LockMode mode) {
    if (mode == LockMode::Shared) return setLock(fd, F_RDLCK);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) failed("fcntl(F_GETFL)");
    if ((flags & O_ACCMODE) != O_RDONLY) return setLock(fd, F_WRLCK);
    // A write lock needs a descriptor open for writing. The shared lock keeps
    // writers out from now on; the test after it, that no reader came first.
    if (!setLock(fd, F_RDLCK)) return false;
    if (!othersHoldLocks(fd)) return true;
    struct flock unlock = wholeFile(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &unlock);
    return false;
}

namespace {

// Refuses what fd is unless it is a regular file; fd was opened without
// waiting, which a regular file ignores.
void requireRegularFile(int fd, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), path.string());
    if (S_ISREG(info.st_mode)) return;
    if (S_ISDIR(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), path.string());
    using Kind = NotARegularFile::Kind;
    const Kind kind = S_ISFIFO(info.st_mode)   ? Kind::Fifo
                      : S_ISSOCK(info.st_mode) ? Kind::Socket
                      : S_ISCHR(info.st_mode)  ? Kind::CharacterDevice
                      : S_ISBLK(info.st_mode)  ? Kind::BlockDevice
                                               : Kind::Other;
    throw NotARegularFile(path, kind);
}

}  // namespace

UniqueFd openLocked(const std::filesystem::path& path, LockMode mode, int openFlags) {
    // A pipe's open would wait for its other end: nothing waits here. Nor
    // does the open of a file on which another holds a lease, which is as
    // good as a lock: it fails with EWOULDBLOCK.
    openFlags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const auto leasedElsewhere = [] { return errno == EWOULDBLOCK || errno == EAGAIN; };
    UniqueFd fd;
    if (mode == LockMode::Exclusive) {
        fd = UniqueFd(::open(path.c_str(), O_RDWR | openFlags));
        if (!fd && leasedElsewhere()) return {};
        if (!fd && !isWriteDenied(errno))
            throw std::system_error(errno, std::generic_category(), path.string());
    }
    if (!fd) fd = UniqueFd(::open(path.c_str(), O_RDONLY | openFlags));
    if (!fd && leasedElsewhere()) return {};
    if (!fd) throw std::system_error(errno, std::generic_category(), path.string());
    requireRegularFile(fd.get(), path);
    if (!tryLock(fd.get(), mode)) return {};
    return fd;
}

bool isFileAt(int fd, const std::filesystem::path& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace lantrevo
