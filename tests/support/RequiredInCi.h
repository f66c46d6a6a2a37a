// Tests that need something a developer's machine may lack (Xvfb, a locale,
// a tool, a user to switch to) skip without it there. In continuous
// integration (CI=true) the same lack fails the test: a test that never ran
// must not pass unseen.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace lantrevo::test {

inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

inline std::string missingInCi(std::string_view why) {
    return std::string(why) + " (CI=true: this test must run)";
}

}  // namespace lantrevo::test

// GoogleTest: ends the test, skipped, or failed under CI=true.
#define LANTREVO_GTEST_MISSING(why)                                     \
    do {                                                                \
        if (::lantrevo::test::runningInCi()) {                          \
            GTEST_FAIL() << ::lantrevo::test::missingInCi(why);         \
        } else {                                                        \
            GTEST_SKIP() << (why);                                      \
        }                                                               \
    } while (false)

// Qt Test: the same; why is a string literal.
#define LANTREVO_QTEST_MISSING(why)                                     \
    do {                                                                \
        if (::lantrevo::test::runningInCi()) {                          \
            QFAIL(::lantrevo::test::missingInCi(why).c_str());          \
        } else {                                                        \
            QSKIP(why);                                                 \
        }                                                               \
    } while (false)
