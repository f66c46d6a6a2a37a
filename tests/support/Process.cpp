/*
 * Runs a program in a forked child, captures its standard output and error through two pipes, and
 * returns them with its exit status. The child redirects both streams, adjusts its environment and
 * calls execv. The parent polls both pipes together until each reaches end of file, so a child
 * that fills one pipe cannot stall while the other is read, and it waits for the child only after
 * that.
 */
#include "tests/support/Process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>

namespace lantrevo::test {

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::vector<std::string>& unset) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        for (const auto& name : unset) unsetenv(name.c_str());
        // Unsetting runs first, so a name that is in both lists ends up set.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path, and it also becomes the program's
        // own argv[0].
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips flushing the stdio buffers copied from the
        // parent, and 127 becomes the exit status.
        _exit(127);
    }
    // Without closing its own write ends, the parent would never see end of file on either pipe,
    // and the loop would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    ProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed pipe is still read once, returning 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace lantrevo::test
