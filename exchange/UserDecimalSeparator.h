// The decimal separator of the person's locale, for the numbers the tool
// writes in the user's convention (fractional interval ids: "i2,5" or "i2.5").
#pragma once

namespace lantrevo {

// The radix character of the locale that LC_ALL, LC_NUMERIC and LANG name
// now, resolved as the C library resolves them. The process's global locale
// is neither read nor changed, so the answer does not hang on whether a
// front end has called setlocale (Qt does, at start-up) or when. '.' when
// that locale is not installed or its separator is not one ASCII character.
char userDecimalSeparator();

}  // namespace lantrevo
