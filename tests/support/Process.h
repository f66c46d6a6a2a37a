// Runs a program to its end and captures what it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lantrevo::test {

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is the program's path. env holds extra NAME=value settings, and
// unset the names of variables the program must not see.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::vector<std::string>& unset = {});

}  // namespace lantrevo::test
