// Finding the other processes that hold a file open: by device and inode
// whatever the name, each once, never the calling process, and without
// tripping over processes that cannot be looked into or that end meanwhile.
#include "formats/OpenFileHolders.h"

#include "formats/UniqueFd.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileHoldingProcess.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::FileHoldingProcess;
using test::TempDir;

// A holder as the tests compare it.
using Seen = std::tuple<std::string, pid_t, std::string, bool>;

std::vector<Seen> seen(const std::vector<OpenFileHolder>& holders) {
    std::vector<Seen> result;
    for (const OpenFileHolder& h : holders)
        result.emplace_back(h.file.filename().string(), h.pid, h.program, h.wineServer);
    return result;
}

struct OpenFileHoldersTest : ::testing::Test {
    TempDir dir;
    fs::path a = dir / "ASIGT.DBF";
    fs::path b = dir / "DIASHORAST.DBF";
    fs::path c = dir / "SOLUC.DBF";

    OpenFileHoldersTest() {
        for (const fs::path& file : {a, b, c}) test::writeFile(file, "dbf");
    }
};

TEST_F(OpenFileHoldersTest, AnotherProcessHoldingAFileIsFoundWithItsPidAndName) {
    const FileHoldingProcess holder(test::programNamed(dir.path(), "horarios"), {b});
    EXPECT_EQ(seen(findOpenFileHolders({a, b, c})),
              (std::vector<Seen>{{"DIASHORAST.DBF", holder.pid(), "horarios", false}}));
}

TEST_F(OpenFileHoldersTest, TheSameFileOpenedUnderAnotherNameIsFound) {
    fs::create_directory(dir / "other");
    const fs::path link = dir / "other" / "copia.dbf";
    fs::create_hard_link(b, link);
    const FileHoldingProcess holder(test::sleepProgram(), {link});
    EXPECT_EQ(seen(findOpenFileHolders({b})),
              (std::vector<Seen>{{"DIASHORAST.DBF", holder.pid(), "sleep", false}}));

    // A file with the same contents is another file.
    fs::remove(link);
    fs::copy_file(b, link);
    const FileHoldingProcess copyHolder(test::sleepProgram(), {link});
    EXPECT_EQ(seen(findOpenFileHolders({b})),
              (std::vector<Seen>{{"DIASHORAST.DBF", holder.pid(), "sleep", false}}));
}

TEST_F(OpenFileHoldersTest, NobodyHoldsAFileOpenOnlyHereNorAMissingOne) {
    // This process's descriptors, shared by its threads, are the caller's own.
    const UniqueFd own(::open(a.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(own);
    std::vector<OpenFileHolder> fromAThread;
    std::thread([&] { fromAThread = findOpenFileHolders({a}); }).join();
    EXPECT_TRUE(fromAThread.empty());

    const FileHoldingProcess unrelated(test::sleepProgram(), {c});
    EXPECT_TRUE(findOpenFileHolders({a, b, dir / "MISSING.DBF", dir / "missing" / "X.DBF"}).empty());
    EXPECT_TRUE(findOpenFileHolders({}).empty());
}

TEST_F(OpenFileHoldersTest, EachHolderOnceForEachFileInTheOrderOfTheFiles) {
    const fs::path bLink = dir / "diashorast.dbf";
    fs::create_hard_link(b, bLink);
    // The first holds b twice, under both names.
    const FileHoldingProcess first(test::programNamed(dir.path(), "primero"), {c, b, bLink});
    const FileHoldingProcess second(test::programNamed(dir.path(), "segundo"), {b});
    std::pair<pid_t, std::string> low{first.pid(), "primero"}, high{second.pid(), "segundo"};
    if (high.first < low.first) std::swap(low, high);

    EXPECT_EQ(seen(findOpenFileHolders({bLink, a, dir / "MISSING.DBF", c, b})),
              (std::vector<Seen>{{"diashorast.dbf", low.first, low.second, false},
                                 {"diashorast.dbf", high.first, high.second, false},
                                 {"SOLUC.DBF", first.pid(), "primero", false},
                                 {"DIASHORAST.DBF", low.first, low.second, false},
                                 {"DIASHORAST.DBF", high.first, high.second, false}}));
}

TEST_F(OpenFileHoldersTest, WinesServerIsKnownByItsNameOrByItsProgramFile) {
    // Debian's server is wineserver64; a process may change its own name.
    fs::create_directory(dir / "wine");
    const fs::path server = dir / "wine" / "wineserver64";
    fs::copy_file(test::sleepProgram(), server);
    fs::permissions(server, fs::perms::owner_all);
    const struct {
        const char* name;
        fs::path program;
        bool wineServer;
    } cases[] = {
        {"wineserver", test::sleepProgram(), true},
        {"wineserver64", test::sleepProgram(), true},
        {"renombrado", server, true},
        {"sleep", test::sleepProgram(), false},
        {"mi-wineserver", test::sleepProgram(), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fs::create_directory(dir / row.name);
        const FileHoldingProcess holder(test::programNamed(dir / row.name, row.name, row.program), {a});
        EXPECT_EQ(seen(findOpenFileHolders({a})),
                  (std::vector<Seen>{{"ASIGT.DBF", holder.pid(), row.name, row.wineServer}}));
    }
}

TEST_F(OpenFileHoldersTest, ProcessesThisUserMayNotLookIntoArePassedOver) {
    const FileHoldingProcess holder(test::sleepProgram(), {a});
    // Root's processes are closed to nobody; the file must stay in reach.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const test::ChildResult result = test::runInChild([&] {
        if (!test::becomeNobody()) ::_exit(test::kChildSetupFailed);
        throw Error(std::to_string(findOpenFileHolders({a}).size()));
    });
    if (result.exitCode == test::kChildSetupFailed) LANTREVO_GTEST_MISSING("cannot become nobody here");
    EXPECT_EQ(result.exitCode, 0) << result.report;
    // Without root the child is this user, to whom the holder is open.
    EXPECT_EQ(result.report, root ? "0" : "1");
}

TEST_F(OpenFileHoldersTest, ProcessesEndingDuringTheScanArePassedOver) {
    const FileHoldingProcess holder(test::sleepProgram(), {a});
    // Short-lived processes started from another process, so that none is
    // a copy of this one caught holding what it has open during a scan.
    const pid_t churn = test::startChild([] {
        char truePath[] = "/bin/true";
        char* const argv[] = {truePath, nullptr};
        for (;;) {
            pid_t pid;
            if (::posix_spawn(&pid, truePath, nullptr, nullptr, argv, environ) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    });
    int found = 0;
    const int scans = 300;
    try {
        for (int i = 0; i < scans; ++i) found += int(findOpenFileHolders({a}).size());
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ::kill(churn, SIGKILL);
    test::waitForChild(churn);
    EXPECT_EQ(found, scans);
}

}  // namespace
}  // namespace lantrevo
