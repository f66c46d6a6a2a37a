/*
 * Runs the work in a forked child, which times it and sends the wall time back through a pipe as
 * raw bytes. The parent reads that time, then reaps the child with wait4 for its CPU time and peak
 * memory, and reports a failed run unless the child exited with status 0.
 */
#include "bench/ChildRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo::bench {

ChildRun runInChild(const std::function<void()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            _exit(1);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (write(pipeFds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    ChildRun run;
    // A short read means the child ended without writing its time, so the run is marked failed.
    if (read(pipeFds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) run.seconds = -1;
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto inSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = inSeconds(usage.ru_utime) + inSeconds(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    // Resetting the whole struct also sets cpuSeconds to -1 and peakKiB to 0, not only seconds.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run = ChildRun{};
    return run;
}

}  // namespace lantrevo::bench
