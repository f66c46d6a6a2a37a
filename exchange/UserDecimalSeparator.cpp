#include "exchange/UserDecimalSeparator.h"

#include <cstring>

#include <langinfo.h>
#include <locale.h>

namespace lantrevo {

char userDecimalSeparator() {
    // "" takes the locale from the environment, as setlocale(LC_ALL, "") would.
    const locale_t numeric = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, numeric);
    // A separator of several bytes, or one byte outside ASCII, would not be
    // the same character once written into a UTF-8 document.
    const bool oneAscii = radix && std::strlen(radix) == 1 && static_cast<unsigned char>(radix[0]) < 0x80;
    const char separator = oneAscii ? radix[0] : '.';
    ::freelocale(numeric);
    return separator;
}

}  // namespace lantrevo
