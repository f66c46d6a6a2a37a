// Runs part of a test in a forked child process, so that what the child does
// to itself (a file size limit, another user, a lock it keeps, being killed)
// never reaches the test process. Children leave with _exit: nothing of the
// test process (its temporary directories above all) is torn down twice.
#pragma once

#include "exchange/Error.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo::test {

// Exit code of a child that could not put itself in the state the test needs.
inline constexpr int kChildSetupFailed = 77;
inline constexpr const char* kNoError = "(sin error)";

struct ChildResult {
    int exitCode = -1;  // -1 when a signal ended the child
    int signal = 0;
    std::string report;
};

namespace detail {

inline void writeAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

inline std::string readAllFrom(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

inline ChildResult waitFor(pid_t pid) {
    ChildResult result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace detail

// Runs body in a child and waits for it. The report is the message of the
// lantrevo::Error that body threw, or kNoError. Exit code 0 unless body threw
// something else (2) or called _exit itself.
inline ChildResult runInChild(const std::function<void()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        int code = 0;
        std::string report = kNoError;
        try {
            body();
        } catch (const Error& e) {
            report = e.what();
        } catch (const std::exception& e) {
            report = std::string("(otra excepción) ") + e.what();
            code = 2;
        }
        detail::writeAllTo(fds[1], report);
        ::_exit(code);
    }
    ::close(fds[1]);
    const std::string report = detail::readAllFrom(fds[0]);
    ::close(fds[0]);
    ChildResult result = detail::waitFor(pid);
    result.report = report;
    return result;
}

// Starts body in a child and returns at once; the child ends with 0 when body
// returns and 1 when it throws. For children that the test kills.
inline pid_t startChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    return pid;
}

inline ChildResult waitForChild(pid_t pid) { return detail::waitFor(pid); }

// Root ignores file permissions; a child that must meet them gives up root
// for the user and group "nobody" (65534), its supplementary groups too.
// Does nothing when not root. False when it cannot.
inline bool becomeNobody() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
           ::geteuid() == 65534;
}

// Another process that keeps something (a table open, a file locked) until
// this object releases it. take() runs in the child; it sets up what is kept
// and calls the wait function it is given, which returns once released.
class HeldByAnotherProcess {
public:
    explicit HeldByAnotherProcess(const std::function<void(const std::function<void()>&)>& take) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("pipe failed");
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            try {
                take([&] {
                    detail::writeAllTo(ready[1], "x");
                    char c;
                    (void)!::read(done[0], &c, 1);
                });
            } catch (...) {
                detail::writeAllTo(ready[1], "e");
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        release_ = done[1];
        char c = 0;
        ready_ = ::read(ready[0], &c, 1) == 1 && c == 'x';
        ::close(ready[0]);
    }
    ~HeldByAnotherProcess() { release(); }
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

    // The child holds what take() set up.
    bool holding() const { return ready_; }
    pid_t pid() const { return pid_; }
    void release() {
        if (pid_ <= 0) return;
        ::close(release_);
        detail::waitFor(pid_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
};

}  // namespace lantrevo::test
