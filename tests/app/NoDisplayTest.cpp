// The window program without a display: a Spanish message that points to
// lantrevo-cli and exit status 1, instead of Qt's abort.
#include "app/DisplayCheck.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Both tests treat these three variables as the ways the environment can name a display; each case
// below clears all of them first, so the display of the machine running the tests never decides a
// result.
const std::vector<std::string> kDisplayVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

TEST(NoDisplayTest, AnyWayToADisplayCounts) {
    struct Case {
        const char* label;
        const char* variable;  // the one variable set, or none
        std::vector<const char*> argv;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing", nullptr, {"lantrevo"}, false},
        {"X11", "DISPLAY", {"lantrevo"}, true},
        {"Wayland", "WAYLAND_DISPLAY", {"lantrevo"}, true},
        {"platform chosen", "QT_QPA_PLATFORM", {"lantrevo"}, true},
        {"platform argument", nullptr, {"lantrevo", "-platform", "offscreen"}, true},
        {"host arguments", nullptr, {"lantrevo", "exportar", "3a0001b"}, false},
    };
    // saved[i] keeps the value of kDisplayVariables[i], or nullopt when it was unset, so that the
    // loop at the end can put the test process's environment back as it was.
    std::vector<std::optional<std::string>> saved;
    for (const std::string& name : kDisplayVariables) {
        const char* value = std::getenv(name.c_str());
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // With all three cleared, only the case's own variable is set. For example, the "Wayland"
        // case runs with WAYLAND_DISPLAY=":9" and with DISPLAY unset.
        for (const std::string& name : kDisplayVariables) unsetenv(name.c_str());
        if (c.variable) setenv(c.variable, ":9", 1);
        // Arguments count only when they are "-platform"; the "host arguments" case passes other
        // words and is still unreachable.
        EXPECT_EQ(canReachDisplay(static_cast<int>(c.argv.size()), c.argv.data()), c.reachable);
        // An empty variable names no display.
        if (c.variable) {
            // Setting the same variable to an empty string must make even a reachable case
            // unreachable, so the check needs a non-empty value and not just the variable's
            // presence.
            setenv(c.variable, "", 1);
            EXPECT_FALSE(canReachDisplay(static_cast<int>(c.argv.size()), c.argv.data()));
        }
    }
    // Restore each variable, unsetting those that were absent.
    for (std::size_t i = 0; i < kDisplayVariables.size(); ++i) {
        if (saved[i])
            setenv(kDisplayVariables[i].c_str(), saved[i]->c_str(), 1);
        else
            unsetenv(kDisplayVariables[i].c_str());
    }
}

TEST(NoDisplayTest, TheProgramSaysSoAndEndsWithStatusOne) {
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{LANTREVO_BIN_DIR "/lantrevo"},
          std::vector<std::string>{LANTREVO_BIN_DIR "/lantrevo", "exportar", "0"}}) {
        SCOPED_TRACE(argv.size());
        // The built program must end with status 1, write nothing to stdout and write exactly
        // kNoDisplayMessage to stderr. This holds both with no arguments and with the host's
        // "exportar 0" arguments.
        const test::ProcessResult r = test::runProcess(argv, {}, kDisplayVariables);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kNoDisplayMessage);
    }
    EXPECT_NE(std::string(kNoDisplayMessage).find("lantrevo-cli exportar DOCUMENTO.xml"), std::string::npos);
}

}  // namespace
}  // namespace lantrevo
