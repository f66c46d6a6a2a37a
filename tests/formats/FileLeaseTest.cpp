// Write leases: another process that opens the file breaks the lease, and
// its open waits until the lease is let go.
#include "formats/FileLease.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrevo {
namespace {

using namespace std::chrono_literals;

// Checks the condition every 5 ms for up to 10 seconds, then once more after the deadline, so a
// condition that turns true during the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(FileLeaseTest, AnOpenByAnotherProcessBreaksTheLeaseAndWaitsForIt) {
    test::TempDir tmp;
    const auto path = tmp / "ASIGNOMT.DBF";
    test::writeFile(path, "antes");
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd);
    std::optional<WriteLease> lease = WriteLease::take(fd.get());
    // Without a lease the rest of the test has nothing to check, so it stops here through
    // LANTREVO_GTEST_MISSING.
    if (!lease) LANTREVO_GTEST_MISSING("the file system of the temporary directory grants no lease");
    EXPECT_FALSE(lease->broken());

    // A pipe tells the parent when the child's open has returned.
    int opened[2];
    ASSERT_EQ(::pipe(opened), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child's open is the one that must block on the lease. It appends 9 bytes ("-después" in
    // UTF-8, where é takes two bytes), then writes one byte to the pipe, and exits 0 only if the
    // append succeeded.
    if (child == 0) {
        const int file = ::open(path.c_str(), O_WRONLY | O_APPEND);
        const bool wrote = file >= 0 && ::write(file, "-después", 9) == 9;
        (void)!::write(opened[1], "x", 1);
        ::_exit(wrote ? 0 : 1);
    }
    ::close(opened[1]);
    // The holder must see the break while the child is still waiting in its open.
    EXPECT_TRUE(waitUntil([&] { return lease->broken(); }));
    // The opener waits while the lease is held.
    std::this_thread::sleep_for(100ms);
    pollfd watch{opened[0], POLLIN, 0};
    // A zero timeout makes poll return at once, and 0 means the pipe is still empty: the child's
    // open has not returned 100 ms after the break.
    EXPECT_EQ(::poll(&watch, 1, 0), 0) << "the open went ahead of the lease";

    // Letting go of the lease releases the child's open. Only then can waitpid collect its exit
    // status.
    lease.reset();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(opened[0]);
    // The appended bytes follow the original five, so the child's write landed after the lease was
    // gone.
    EXPECT_EQ(test::readFile(path), "antes-después");
}

TEST(FileLeaseTest, NoLeaseOnAFileThatIsOpenElsewhere) {
    test::TempDir tmp;
    const auto path = tmp / "PROFT.DBF";
    test::writeFile(path, "x");
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    const UniqueFd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd && other);
    // A second descriptor open on the same file makes take return an empty optional.
    EXPECT_FALSE(WriteLease::take(fd.get()));
}

}  // namespace
}  // namespace lantrevo
