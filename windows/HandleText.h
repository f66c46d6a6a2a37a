/* The host's window handle as it is written on the command line. Plain C,
 * with no Windows API, compiled into both the launcher and the Linux
 * program, so that both read a handle by one rule. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The length characters of text: hexadecimal digits only (0-9, A-F, a-f),
 * at least one, no prefix, sign or blank, with a value that fits in 32 bits;
 * leading zeros are allowed. False for anything else, and *handle is then
 * left as it was. A NUL among the characters is no digit. */
bool parseHandleText(const wchar_t* text, size_t length, uint32_t* handle);

#ifdef __cplusplus
}
#endif
