// Whether a locale is installed, for the tests that run under one.
#pragma once

#include <locale.h>

namespace lantrevo::test {

// The Spanish locale whose decimal separator is ",": scripts/install-deps.sh
// makes it when it is missing.
inline constexpr const char* kSpanishLocale = "es_ES.UTF-8";

// Whether the C library can load the locale.
inline bool isLocaleInstalled(const char* name) {
    const locale_t loaded = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (loaded == static_cast<locale_t>(0)) return false;
    ::freelocale(loaded);
    return true;
}

}  // namespace lantrevo::test
