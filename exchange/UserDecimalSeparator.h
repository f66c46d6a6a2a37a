// The decimal separator of the person's locale, for the numbers the tool
// writes in the user's convention (fractional interval ids: "i2,5" or "i2.5").
#pragma once

namespace lantrevo {

// The radix character of the locale that LC_ALL, LC_NUMERIC and LANG name
// now, resolved as the C library resolves them. The process's global locale
// is neither read nor changed, so the window (where Qt has called setlocale)
// and the command line (where nobody has) agree. '.' when that locale is not
// installed or its separator is not a single ASCII character.
char userDecimalSeparator();

}  // namespace lantrevo
