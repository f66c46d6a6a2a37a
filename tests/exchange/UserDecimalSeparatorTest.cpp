// The decimal separator comes from LC_ALL, LC_NUMERIC and LANG as the C
// library resolves them, and reading it leaves the process's locale alone.
#include "exchange/UserDecimalSeparator.h"
#include "tests/support/InstalledLocale.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace lantrevo {
namespace {

using test::kSpanishLocale;
using test::ScopedEnv;

TEST(UserDecimalSeparatorTest, FollowsTheEnvironmentInTheCLibrarysOrder) {
    if (!test::isLocaleInstalled(kSpanishLocale))
        LANTREVO_GTEST_MISSING("the locale es_ES.UTF-8 is not installed (scripts/install-deps.sh makes it)");
    const std::string es = kSpanishLocale;
    struct Case {
        const char* what;
        std::optional<std::string> all, numeric, lang;
        char expected;
    } cases[] = {
        {"nothing set", {}, {}, {}, '.'},
        {"LANG alone", {}, {}, es, ','},
        {"LC_NUMERIC before LANG", {}, es, "C", ','},
        {"LC_NUMERIC C before a Spanish LANG", {}, "C", es, '.'},
        {"LC_ALL before the others", "C", es, es, '.'},
        {"a Spanish LC_ALL", es, "C", "C", ','},
        {"an empty LC_ALL counts as unset", "", es, {}, ','},
        {"a locale that is not installed", {}, "xx_XX.nowhere", {}, '.'},
        {"POSIX", "POSIX", {}, {}, '.'},
    };
    const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv all("LC_ALL", c.all);
        const ScopedEnv numeric("LC_NUMERIC", c.numeric);
        const ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(userDecimalSeparator(), c.expected);
    }
    // Read apart: the process's own locale has not moved.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

}  // namespace
}  // namespace lantrevo
