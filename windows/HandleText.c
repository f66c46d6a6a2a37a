/*
 * Reads a window handle written as 1 to 8 significant hexadecimal digits, and writes *handle only
 * on success.
 */
#include "windows/HandleText.h"

static int hexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool parseHandleText(const wchar_t* text, size_t length, uint32_t* handle) {
    if (!text || length == 0) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) return false;
        value = value * 16 + (uint64_t)digit;
        /* Checked after every digit, so the value never grows past 36 bits; "100000000" fails at
           its ninth digit. */
        if (value > 0xFFFFFFFFu) return false;
    }
    *handle = (uint32_t)value;
    return true;
}
