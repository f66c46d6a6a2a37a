/* The launcher's view of its command line: the host's window handle, read
 * by the same rules as the Linux program reads it, and the quoting that
 * carries arguments unchanged through a Windows command line. */
#pragma once

#include "WideText.h"

#include <stdbool.h>
#include <stdint.h>

/* Hexadecimal digits only (0-9, A-F, a-f), at least one, no prefix, sign or
 * blank, with a value that fits in 32 bits. False for anything else. */
bool parseHandleArgument(const wchar_t* text, uint32_t* handle);

/* Appends argument so that the receiving program's argument splitter gives
 * it back byte for byte: quoted when it holds blanks or quotes or is empty,
 * with backslashes doubled only where they precede a quote. */
void appendQuotedArgument(WideText* commandLine, const wchar_t* argument);
