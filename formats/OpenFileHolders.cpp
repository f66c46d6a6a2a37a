#include "formats/OpenFileHolders.h"

#include "formats/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace lantrevo {

namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    std::size_t index;  // in the files asked about
};

bool operator<(const FileId& a, const FileId& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

struct Hit {
    std::size_t index;
    OpenFileHolder holder;
};

// A whole directory is read with getdents64 into a buffer the scan owns, so
// that a process's thousands of descriptors cost no allocation.
constexpr std::size_t kListingBuffer = 32 * 1024;

// Calls visit(name) for each entry of the directory open at fd; false when
// the listing failed part-way (a process that ended while it was read).
template <typename Visit>
bool forEachEntry(int fd, std::span<char> buffer, Visit&& visit) {
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            visit(entry->d_name);
        }
    }
}

std::optional<pid_t> parsePid(std::string_view name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

// The calling process as /proc names it, which is not getpid() when /proc
// belongs to another PID namespace.
pid_t ownPid(int procFd) {
    char target[32];
    const ssize_t n = ::readlinkat(procFd, "self", target, sizeof target);
    if (n > 0)
        if (const auto pid = parsePid(std::string_view(target, std::size_t(n)))) return *pid;
    return ::getpid();
}

// "<pid>/<what>" below /proc.
struct ProcPath {
    char text[48];
    ProcPath(std::string_view pid, std::string_view what) {
        const std::size_t pidLength = std::min(pid.size(), sizeof text - what.size() - 2);
        std::memcpy(text, pid.data(), pidLength);
        text[pidLength] = '/';
        std::memcpy(text + pidLength + 1, what.data(), what.size());
        text[pidLength + 1 + what.size()] = '\0';
    }
};

// Gone, another user's, or being torn down: nothing to learn from it.
bool isUnreadableProcess(int error) {
    return error == ENOENT || error == ESRCH || error == EACCES || error == EPERM;
}

// /proc/<pid>/comm without its line end; nothing when the process has ended.
std::optional<std::string> programName(int procFd, std::string_view pid) {
    const UniqueFd fd(::openat(procFd, ProcPath(pid, "comm").text, O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    char text[64];
    ssize_t n;
    while ((n = ::read(fd.get(), text, sizeof text)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return std::nullopt;
    std::string_view name(text, std::size_t(n));
    if (name.ends_with('\n')) name.remove_suffix(1);
    return std::string(name);
}

// Wine's server by its name, or by its program file when the name was
// changed: Debian installs it as wineserver64 and wineserver32.
bool isWineServer(int procFd, std::string_view pid, std::string_view comm) {
    constexpr std::string_view kWineServer = "wineserver";
    if (comm.starts_with(kWineServer)) return true;
    char exe[PATH_MAX];
    const ssize_t n = ::readlinkat(procFd, ProcPath(pid, "exe").text, exe, sizeof exe);
    if (n <= 0) return false;
    std::string_view path(exe, std::size_t(n));
    return path.substr(path.rfind('/') + 1).starts_with(kWineServer);
}

// The files asked about that this process holds, each once.
void scanProcess(int procFd, std::string_view pid, const std::vector<FileId>& wanted, std::span<char> buffer,
                 std::vector<std::size_t>& held) {
    held.clear();
    const UniqueFd fds(::openat(procFd, ProcPath(pid, "fd").text, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fds) {
        if (isUnreadableProcess(errno)) return;
        throw std::system_error(errno, std::generic_category(), "/proc/" + std::string(pid) + "/fd");
    }
    forEachEntry(fds.get(), buffer, [&](const char* name) {
        if (name[0] == '.') return;
        // Through the descriptor's link to the file itself; from the cache,
        // so that a file on a network share that stopped answering cannot
        // stall the scan.
        struct statx file;
        if (::statx(fds.get(), name, AT_STATX_DONT_SYNC, STATX_INO, &file) != 0) return;
        const FileId id{makedev(file.stx_dev_major, file.stx_dev_minor), file.stx_ino, 0};
        const auto [first, last] = std::equal_range(wanted.begin(), wanted.end(), id);
        for (auto it = first; it != last; ++it)
            if (std::find(held.begin(), held.end(), it->index) == held.end()) held.push_back(it->index);
    });
}

// Whether nobody at all has the file open, this process included: only then
// does the kernel grant a write lease. That settles the common case in a few
// system calls instead of a look at every descriptor of every process. False
// when it cannot be told: not the file's owner, a file system without leases,
// another's lease in the way. While the lease lasts, a program opening the
// file makes the kernel signal the holder; SIGURG instead of SIGIO, as SIGURG
// is ignored unless a program asks for it and SIGIO would end this one.
// Closing the probe drops none of this process's own locks on the file: they
// are open-file-description locks, which only their own descriptor releases.
bool openNowhere(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || ::fcntl(fd.get(), F_SETSIG, SIGURG) != 0) return false;
    if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) != 0) return false;
    ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    return true;
}

bool isOpenNowhere(const struct stat& st, const std::filesystem::path& file) {
    // Only regular files are opened to ask: opening a device may do something.
    return S_ISREG(st.st_mode) && openNowhere(file);
}

}  // namespace

std::vector<std::filesystem::path> filesPerhapsOpen(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> perhaps;
    for (const std::filesystem::path& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && !isOpenNowhere(st, file)) perhaps.push_back(file);
    }
    return perhaps;
}

std::vector<OpenFileHolder> findOpenFileHolders(const std::vector<std::filesystem::path>& files) {
    std::vector<FileId> wanted;
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (::stat(files[i].c_str(), &st) != 0 || isOpenNowhere(st, files[i])) continue;
        wanted.push_back({st.st_dev, st.st_ino, i});
    }
    if (wanted.empty()) return {};
    std::sort(wanted.begin(), wanted.end());

    const UniqueFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc) throw std::system_error(errno, std::generic_category(), "/proc");
    const pid_t self = ownPid(proc.get());

    const auto buffers = std::make_unique_for_overwrite<char[]>(2 * kListingBuffer);
    const std::span<char> processes(buffers.get(), kListingBuffer);
    const std::span<char> descriptors(buffers.get() + kListingBuffer, kListingBuffer);

    std::vector<Hit> hits;
    std::vector<std::size_t> held;
    const bool listed = forEachEntry(proc.get(), processes, [&](const char* name) {
        const std::string_view pidText(name);
        const auto pid = parsePid(pidText);
        if (!pid || *pid == self) return;
        scanProcess(proc.get(), pidText, wanted, descriptors, held);
        if (held.empty()) return;
        // A process that ended since holds nothing any more.
        const auto program = programName(proc.get(), pidText);
        if (!program) return;
        const bool wineServer = isWineServer(proc.get(), pidText, *program);
        for (const std::size_t index : held)
            hits.push_back({index, {files[index], *pid, *program, wineServer}});
    });
    if (!listed) throw std::system_error(errno, std::generic_category(), "/proc");

    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.index, a.holder.pid) < std::tie(b.index, b.holder.pid);
    });
    std::vector<OpenFileHolder> holders;
    holders.reserve(hits.size());
    for (Hit& hit : hits) holders.push_back(std::move(hit.holder));
    return holders;
}

}  // namespace lantrevo
