/* The quoting that carries the launcher's arguments unchanged through a
 * Windows command line. */
#pragma once

#include "windows/WideText.h"

#include <stdbool.h>
#include <stdint.h>

/* Appends argument so that the receiving program's argument splitter gives
 * it back byte for byte: quoted when it holds blanks or quotes or is empty,
 * with backslashes doubled only where they precede a quote. */
void appendQuotedArgument(WideText* commandLine, const wchar_t* argument);
