#include "formats/FileLease.h"

#include <csignal>

#include <fcntl.h>

namespace lantrevo {

// A break is told with SIGURG, which is ignored unless a program asks for
// it; SIGIO, the default, would end this one.
std::optional<WriteLease> WriteLease::take(int fd) {
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return std::nullopt;
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return std::nullopt;
    return WriteLease(fd);
}

WriteLease::~WriteLease() {
    if (fd_ >= 0) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

// While a break is pending the kernel gives the type the lease is being
// broken to, and once it has broken it, none.
bool WriteLease::broken() const { return ::fcntl(fd_, F_GETLEASE) != F_WRLCK; }

}  // namespace lantrevo
