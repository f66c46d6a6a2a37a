// Atomic saves: a save flushed ahead and committed without syncing the
// directory at once, the names of temporary files in forked children, and
// replacing a file whole: its mode kept, stale temporaries cleared, and a
// failure that leaves the old file.
#include "exchange/Error.h"
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::vector<std::string> temporariesBeside(const fs::path& file) {
    std::vector<std::string> found;
    const std::string prefix = "." + file.filename().string() + ".lantrevo-tmp-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

// Replaces file with content written in chunks of 4 KiB: what the replace
// failed with, its error condition's message, or "(saved)".
std::string replaceFailure(const fs::path& file, const std::string& content) {
    try {
        replaceFile(file, [&](const ByteSink& sink) {
            for (std::size_t at = 0; at < content.size(); at += 4096)
                sink(std::string_view(content).substr(at, 4096));
        });
    } catch (const std::system_error& e) {
        return e.code().message();
    }
    return "(saved)";
}

// The message of errno value code, as a failed save gives it.
std::string messageOf(std::errc code) { return std::make_error_code(code).message(); }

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

TEST(ReplaceFile, KeepsTheModeOfTheFileItReplacesAndClearsStaleTemporaries) {
    TempDir dir;
    const fs::path file = dir / "saga.xml";
    writeFile(file, "<document/>");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    writeFile(dir / ".saga.xml.lantrevo-tmp-Ab12Cd", "left by a crash");
    writeFile(dir / ".saga.xml.lantrevo-tmp-notours", "kept");

    const std::string content = "<document><time-tables/></document>";
    EXPECT_EQ(replaceFailure(file, content), "(saved)");
    EXPECT_EQ(readFile(file), content);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(temporariesBeside(file), std::vector<std::string>{".saga.xml.lantrevo-tmp-notours"});

    // A new file gets the ordinary permissions, not those of a temporary file.
    const fs::path fresh = dir / "fresh.xml";
    const mode_t oldMask = umask(022);
    EXPECT_EQ(replaceFailure(fresh, content), "(saved)");
    umask(oldMask);
    EXPECT_EQ(
        fs::status(fresh).permissions() & fs::perms::mask,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(ReplaceFile, AReplaceThatFailsMidwayLeavesTheOriginal) {
    TempDir dir;
    const fs::path file = dir / "saga.xml";
    const std::string original = "<document><keep/></document>";
    writeFile(file, original);
    const std::string content(20000, 'x');

    // The file size limit lets the temporary file be created and cuts the
    // write short part of the way through.
    const test::ChildResult result = test::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(test::kChildSetupFailed);
        throw Error(replaceFailure(file, content));
    });
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.report, messageOf(std::errc::file_too_large));
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(temporariesBeside(file).empty());
}

TEST(ReplaceFile, AReplaceInADirectoryItCannotWriteFails) {
    TempDir dir;
    const fs::path readOnly = dir / "read-only";
    fs::create_directory(readOnly);
    const fs::path file = readOnly / "saga.xml";
    const std::string original = "<document/>";
    writeFile(file, original);
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    // The child may run as nobody and must reach the directory.
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);

    // Root ignores permissions, so the child gives up root first.
    const test::ChildResult result = test::runInChild([&] {
        if (!test::becomeNobody()) _exit(test::kChildSetupFailed);
        throw Error(replaceFailure(file, "<document><time-tables/></document>"));
    });
    if (result.exitCode == test::kChildSetupFailed) LANTREVO_GTEST_MISSING("cannot become nobody here");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.report, messageOf(std::errc::permission_denied));
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(temporariesBeside(file).empty());

    EXPECT_EQ(replaceFailure(file / "saga.xml", "x"), messageOf(std::errc::not_a_directory));
    EXPECT_EQ(readFile(file), original);
}

}  // namespace
}  // namespace lantrevo
