#include "formats/AtomicFile.h"

#include "formats/FileLock.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInfix = ".lantrevo-tmp-";
constexpr std::size_t kSuffixLength = 6;

[[noreturn]] void fail(int error, const fs::path& path) {
    throw std::system_error(error, std::generic_category(), path.string());
}

fs::path directoryOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string temporaryPrefix(std::string_view targetName) {
    return "." + std::string(targetName) + std::string(kInfix);
}

std::string randomSuffix() {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded again in a forked child, which would otherwise draw the very
    // names its parent draws, and so take over the name of a file that an
    // earlier child left.
    thread_local std::mt19937 generator;
    thread_local pid_t seededIn = 0;
    if (seededIn != ::getpid()) {
        generator.seed(std::random_device{}());
        seededIn = ::getpid();
    }
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kLetters[pick(generator)];
    return suffix;
}

// Whether name is that of a temporary file of any save.
bool isAnyTemporary(std::string_view name) {
    const std::size_t infix = name.rfind(kInfix);
    return name.size() > 1 && name[0] == '.' && infix != std::string_view::npos && infix > 1 &&
           name.size() == infix + kInfix.size() + kSuffixLength;
}

}  // namespace

bool isTemporaryOf(std::string_view name, std::string_view targetName) {
    const std::string prefix = temporaryPrefix(targetName);
    return name.size() == prefix.size() + kSuffixLength && name.starts_with(prefix);
}

AtomicFile::AtomicFile(const fs::path& target, std::optional<mode_t> mode) : target_(target), mode_(mode) {
    const fs::path dir = directoryOf(target);
    removeAbandonedTemporaries(dir, target.filename().string());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = dir / (temporaryPrefix(target.filename().string()) + randomSuffix());
        // Created with the ordinary mode of a new file (0666 less the umask).
        UniqueFd fd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno == EEXIST) continue;
            fail(errno, target);
        }
        // Another save's clean-up may remove the file between the open and
        // the lock; then a new name is tried. A lock that fails outright
        // would leave a file that no clean-up could lock either.
        bool locked = false;
        try {
            locked = tryLock(fd.get(), LockMode::Exclusive);
        } catch (...) {
            ::unlink(candidate.c_str());
            throw;
        }
        if (!locked || !isFileAt(fd.get(), candidate)) continue;
        temporary_ = candidate;
        fd_ = std::move(fd);
        return;
    }
    fail(EEXIST, target);
}

AtomicFile::~AtomicFile() {
    if (fd_ && !committed_ && !kept_) ::unlink(temporary_.c_str());
}

void AtomicFile::write(std::string_view bytes) {
    flushed_ = false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, target_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void AtomicFile::flush() {
    if (mode_ && ::fchmod(fd_.get(), *mode_) != 0) fail(errno, target_);
    if (::fsync(fd_.get()) != 0) fail(errno, target_);
    flushed_ = true;
}

UniqueFd AtomicFile::commit(DirectorySync sync) {
    if (!flushed_) flush();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno, target_);
    committed_ = true;
    if (sync == DirectorySync::Now) syncDirectory(directoryOf(target_));
    return std::move(fd_);
}

void syncDirectory(const fs::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

void removeAbandonedTemporaries(const fs::path& directory, std::string_view targetName) {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (targetName.empty() ? !isAnyTemporary(name) : !isTemporaryOf(name, targetName)) continue;
        UniqueFd fd;
        try {
            fd = openLocked(it->path(), LockMode::Exclusive, O_NOFOLLOW);
        } catch (const std::system_error&) {
            continue;
        } catch (const NotARegularFile&) {
            continue;  // named like one, but no save of ours made it
        }
        if (!fd) continue;  // its save is running
        if (isFileAt(fd.get(), it->path())) ::unlink(it->path().c_str());
    }
}

fs::path resolveSymlink(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) return resolved;
    }
    return path;
}

void requireWritable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) fail(errno, path);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(EROFS, path);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) fail(errno, path);
}

UniqueFd replaceFile(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& write,
                     const std::function<void()>& beforeRename) {
    const std::filesystem::path target = resolveSymlink(path);
    struct stat original {};
    const bool replacing = ::stat(target.c_str(), &original) == 0;
    // The rename would replace a file that may not be written: it is refused
    // as writing over it would be.
    if (replacing) requireWritable(target);
    AtomicFile file(target, replacing ? std::optional<mode_t>(original.st_mode & 07777) : std::nullopt);
    write([&file](std::string_view bytes) { file.write(bytes); });
    if (beforeRename) {
        file.flush();
        beforeRename();
    }
    return file.commit();
}

}  // namespace lantrevo
