// A write lease on an open file: the kernel's way to tell a program that
// holds a file when another process opens it. The opener's open() waits
// until the holder lets the lease go (or the kernel's lease-break-time
// passes), and the holder sees the lease breaking.
//
// Leases are granted only on a file that no other descriptor has open, to
// its owner (or a process with CAP_LEASE), and not on every file system
// (network file systems refuse them): a caller keeps another way to look.
#pragma once

#include "formats/UniqueFd.h"

#include <optional>

namespace lantrevo {

class WriteLease {
public:
    // Takes a write lease on fd (a regular file); nothing when the kernel
    // or the file system refuses it. A break is told with SIGURG, which is
    // ignored unless the process handles it: breaks are looked for with
    // broken().
    static std::optional<WriteLease> take(int fd);
    // Lets the lease go: a process waiting to open the file goes on.
    ~WriteLease();
    WriteLease(WriteLease&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    WriteLease& operator=(WriteLease&&) = delete;
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    // Whether another process has opened the file (or truncated it) since
    // the lease was taken: the lease is breaking, or gone.
    bool broken() const;

private:
    explicit WriteLease(int fd) : fd_(fd) {}
    int fd_;  // not owned
};

}  // namespace lantrevo
