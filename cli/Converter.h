// The command-line converter: parses the arguments, runs the same export or
// import as the window, and says how it went.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lantrevo {

enum ExitStatus {
    kExitDone = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitNoFile = 3,
    // comprobar: the document converts, and the report has something to say.
    kExitReported = 4,
};

int runConverter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lantrevo
