// An Xvfb server of a test's own, on a display it picks itself
// (-displayfd), stopped when the test ends.
#pragma once

#include <sys/types.h>
#include <string>

namespace lantrevo::test {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N"; empty when Xvfb could not be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace lantrevo::test
