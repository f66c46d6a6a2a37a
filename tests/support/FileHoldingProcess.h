// Another program holding files open until the test ends it: what a program
// with a table open looks like from /proc. It is `sleep` run under the name
// the test gives it (a link's name becomes the process's name), with each
// file open on descriptors 3, 4 and on.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo::test {

// The sleep program, by its real path.
inline std::filesystem::path sleepProgram() {
    for (const char* candidate : {"/usr/bin/sleep", "/bin/sleep"})
        if (::access(candidate, X_OK) == 0) return std::filesystem::canonical(candidate);
    throw std::runtime_error("no sleep program");
}

// A link named name in dir to program, to run program under that name.
inline std::filesystem::path programNamed(const std::filesystem::path& dir, const std::string& name,
                                          const std::filesystem::path& program = sleepProgram()) {
    const std::filesystem::path link = dir / name;
    std::filesystem::create_symlink(program, link);
    return link;
}

class FileHoldingProcess {
public:
    FileHoldingProcess(const std::filesystem::path& program,
                       const std::vector<std::filesystem::path>& files) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (std::size_t i = 0; i < files.size(); ++i)
            posix_spawn_file_actions_addopen(&actions, int(3 + i), files[i].c_str(), O_RDONLY, 0);
        const std::string path = program.string();
        char seconds[] = "3600";
        char* const argv[] = {const_cast<char*>(path.c_str()), seconds, nullptr};
        // The spawn returns once the program runs, its files open.
        const int error = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start " + path);
    }
    ~FileHoldingProcess() {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    FileHoldingProcess(const FileHoldingProcess&) = delete;
    FileHoldingProcess& operator=(const FileHoldingProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace lantrevo::test
