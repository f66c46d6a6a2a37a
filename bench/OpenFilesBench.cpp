// Prints what the export's watch on the tables it replaces costs: write
// leases taken on the six tables and looked at before the first rename.
// Then what the search for other holders of the exchange tables costs,
// median and maximum over repeated runs: over this machine's /proc as it is,
// then with extra processes holding descriptors of every common kind (files,
// pipes, sockets, devices), to stand for a desktop's process list. Each time
// twice: with tables nobody holds, which the kernel settles without /proc,
// and with one table held by a child, which takes the scan of every
// process's descriptors.
//
//   lantrevo-open-files-bench [PROCESSES [DESCRIPTORS [RUNS]]]
//                              (default: 300 processes of 64 descriptors, 50 runs)
#include "formats/FileLease.h"
#include "formats/OpenFileHolders.h"
#include "formats/UniqueFd.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using lantrevo::findOpenFileHolders;

const char* const kTables[] = {"ASIGNOMT.DBF", "PROFT.DBF",      "AULAT.DBF", "GRUPOST.DBF",
                               "ASIGT.DBF",    "DIASHORAST.DBF", "SOLUC.DBF"};

struct ProcCount {
    int processes = 0;
    long descriptors = 0;  // in the processes this user may look into
};

ProcCount countProc() {
    ProcCount count;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        ++count.processes;
        std::error_code ec;
        for (fs::directory_iterator it(entry.path() / "fd", ec), end; !ec && it != end; it.increment(ec))
            ++count.descriptors;
    }
    return count;
}

// Children that wait, each holding descriptors, until the bench closes the
// pipe they read.
class IdleProcesses {
public:
    IdleProcesses(int processes, int descriptors, const fs::path& regularFile) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) std::exit(1);
        for (int p = 0; p < processes; ++p) {
            const pid_t pid = ::fork();
            if (pid < 0) break;
            if (pid == 0) {
                ::close(release[1]);
                ::close(ready[0]);
                holdAndWait(descriptors, regularFile, ready[1], release[0]);
            }
            children_.push_back(pid);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c;
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (::read(ready[0], &c, 1) != 1) break;
        ::close(ready[0]);
    }
    ~IdleProcesses() {
        ::close(release_);
        for (const pid_t pid : children_) ::waitpid(pid, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

private:
    [[noreturn]] static void holdAndWait(int descriptors, const fs::path& regularFile, int ready,
                                         int release) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Whatever fails (the limit reached) is given up after as many tries.
        for (int held = 0, tries = 0; held < descriptors && tries < 4 * descriptors; ++tries) {
            int two[2];
            switch (tries % 5) {
            case 0:
                held += ::open(regularFile.c_str(), O_RDONLY) >= 0;
                break;
            case 1:
                held += ::open("/dev/null", O_RDONLY) >= 0;
                break;
            case 2:
                held += ::open("/proc/self/exe", O_RDONLY) >= 0;
                break;
            case 3:
                held += ::pipe(two) == 0 ? 2 : 0;
                break;
            default:
                held += ::socketpair(AF_UNIX, SOCK_STREAM, 0, two) == 0 ? 2 : 0;
                break;
            }
        }
        (void)!::write(ready, "x", 1);
        char c;
        (void)!::read(release, &c, 1);
        ::_exit(0);
    }

    std::vector<pid_t> children_;
    int release_ = -1;
};

void measure(const char* machine, const char* tablesState, const std::vector<fs::path>& tables, int runs) {
    const ProcCount count = countProc();
    std::vector<double> ms;
    std::size_t found = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        found = findOpenFileHolders(tables).size();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-20s %4d processes %6ld descriptors  %-20s  median %8.3f ms  max %8.3f ms  (%zu found)\n",
                machine, count.processes, count.descriptors, tablesState, ms[ms.size() / 2], ms.back(),
                found);
}

int argument(int argc, char* argv[], int index, int fallback) {
    if (argc <= index) return fallback;
    const int value = std::atoi(argv[index]);
    if (value <= 0) {
        std::fprintf(stderr, "usage: lantrevo-open-files-bench [PROCESSES [DESCRIPTORS [RUNS]]]\n");
        std::exit(2);
    }
    return value;
}

}  // namespace

// Leases on the six tables the export replaces, taken, looked at once and
// let go, as a run does: median and maximum over runs.
void measureLeases(const std::vector<fs::path>& tables, int runs) {
    std::vector<double> times;
    std::size_t granted = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<lantrevo::UniqueFd> files;
        for (std::size_t t = 0; t < 6; ++t) files.emplace_back(::open(tables[t].c_str(), O_RDWR | O_CLOEXEC));
        const auto start = std::chrono::steady_clock::now();
        {
            std::vector<lantrevo::WriteLease> leases;
            for (const lantrevo::UniqueFd& file : files)
                if (auto lease = lantrevo::WriteLease::take(file.get())) leases.push_back(std::move(*lease));
            granted = leases.size();
            for (const lantrevo::WriteLease& lease : leases)
                if (lease.broken()) std::printf("a lease broke during the bench\n");
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("leases on the 6 tables the export replaces (%zu granted): median %.3f ms, max %.3f ms\n",
                granted, times[times.size() / 2], times.back());
}

int main(int argc, char* argv[]) {
    const int processes = argument(argc, argv, 1, 300);
    const int descriptors = argument(argc, argv, 2, 64);
    const int runs = argument(argc, argv, 3, 50);

    lantrevo::test::TempDir dir;
    std::vector<fs::path> tables;
    for (const char* table : kTables) {
        tables.push_back(dir / table);
        lantrevo::test::writeFile(tables.back(), "dbf");
    }
    measureLeases(tables, runs);
    const auto measureBoth = [&](const char* machine) {
        measure(machine, "nobody holds a table", tables, runs);
        const IdleProcesses tableHolder(1, 1, tables[5]);
        measure(machine, "one table held", tables, runs);
    };
    measureBoth("this machine");
    const fs::path filler = dir / "filler";
    lantrevo::test::writeFile(filler, "");
    const IdleProcesses desktop(processes, descriptors, filler);
    measureBoth("with idle processes");
    return 0;
}
