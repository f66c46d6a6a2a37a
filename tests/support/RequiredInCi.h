// Tests that need something a developer's machine may lack (Xvfb, a locale,
// a tool, a user to switch to) skip without it there. In continuous
// integration (CI=true) the same lack fails the test: a test that never ran
// must not pass unseen.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lantrevo::test {

// CI names continuous integration whatever its value ("true", "1", "yes"),
// unless that value says no: empty, "0", "false" or "no" in any case.
inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    std::string value(ci);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !(value.empty() || value == "0" || value == "false" || value == "no");
}

inline std::string missingInCi(std::string_view why) {
    return std::string(why) + " (CI=true: this test must run)";
}

// For a test program that cannot run at all: says what is missing and gives
// the exit code to end with, 77 (skipped) or 1 (failed) under CI.
inline int exitForMissing(std::string_view what) {
    const std::string why = "missing " + std::string(what);
    if (!runningInCi()) {
        std::fprintf(stderr, "SKIP: %s\n", why.c_str());
        return 77;
    }
    std::fprintf(stderr, "FAIL: %s\n", missingInCi(why).c_str());
    return 1;
}

}  // namespace lantrevo::test

// GoogleTest: ends the test, skipped, or failed under CI=true.
#define LANTREVO_GTEST_MISSING(why)                             \
    do {                                                        \
        if (::lantrevo::test::runningInCi()) {                  \
            GTEST_FAIL() << ::lantrevo::test::missingInCi(why); \
        } else {                                                \
            GTEST_SKIP() << (why);                              \
        }                                                       \
    } while (false)

// Qt Test: the same; why is a string literal.
#define LANTREVO_QTEST_MISSING(why)                            \
    do {                                                       \
        if (::lantrevo::test::runningInCi()) {                 \
            QFAIL(::lantrevo::test::missingInCi(why).c_str()); \
        } else {                                               \
            QSKIP(why);                                        \
        }                                                      \
    } while (false)
