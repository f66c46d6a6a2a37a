// Atomic saves: a save flushed ahead and committed without syncing the
// directory at once, and the names of temporary files in forked children.
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, FlushedAheadTheCommitOnlyPutsTheFileInPlace) {
    test::TempDir dir;
    test::writeFile(dir / "table.dbf", "old");
    UniqueFd placed;
    {
        AtomicFile file(dir / "table.dbf");
        file.write("new");
        file.flush();
        EXPECT_EQ(test::readFile(dir / "table.dbf"), "old");
        placed = file.commit(AtomicFile::DirectorySync::Later);
        syncDirectory(dir.path());
    }
    EXPECT_EQ(test::readFile(dir / "table.dbf"), "new");
    EXPECT_EQ(test::snapshotFiles(dir.path()).size(), 1u);
    // Still locked through the descriptor the commit returned.
    EXPECT_FALSE(openLocked(dir / "table.dbf", LockMode::Shared));
    placed = UniqueFd();
    EXPECT_TRUE(openLocked(dir / "table.dbf", LockMode::Shared));
}

TEST(AtomicFile, ForkedChildrenDrawTemporaryNamesOfTheirOwn) {
    test::TempDir dir;
    { AtomicFile drawnHere(dir / "x"); }  // this process has drawn a name
    // Each child saves a file of its own and leaves the temporary behind, as
    // a crash would.
    for (int child = 0; child < 4; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                new AtomicFile(dir / ("x" + std::to_string(child)));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> suffixes;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        suffixes.insert(name.substr(name.rfind('-') + 1));
    }
    EXPECT_EQ(suffixes.size(), 4u);
}

}  // namespace
}  // namespace lantrevo
