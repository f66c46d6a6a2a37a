// The POSIX file operations that the tool's atomic saves share: a descriptor
// that closes itself, complete writes, a temporary file that is renamed over
// its target or removed. Porting the tool to another system means replacing
// this file and the locking in DbfFile.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace lantrevo {

// Owns a file descriptor; closing it releases any flock taken on it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; 0, or the errno of a failure that a deferred write may only
    // report here.
    int close();

private:
    int fd_ = -1;
};

// Writes every byte; 0, or the errno of the failure.
int writeAll(int fd, std::string_view bytes);

// The mode a new file gets: 0666 less the process's umask.
mode_t newFileMode();

// Makes a rename in dir durable where the file system supports it.
void syncDirectory(const std::filesystem::path& dir);

// A new temporary file beside target, named "." + target's name + infix +
// six random characters, so a later run can recognise one a crash left. It
// is removed when this object ends, unless replace() renamed it over target.
class TemporaryFile {
public:
    TemporaryFile(const std::filesystem::path& target, std::string_view infix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0 when the file was created, otherwise the errno.
    int error() const { return error_; }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }

    // Gives the file mode, flushes it to disk, closes it and renames it over
    // target, then syncs the directory; 0 or the errno of the failed step.
    int replace(const std::filesystem::path& target, mode_t mode);

private:
    std::string path_;
    UniqueFd fd_;
    int error_ = 0;
    bool renamed_ = false;
};

}  // namespace lantrevo
