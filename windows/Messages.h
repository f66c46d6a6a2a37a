/* How the launcher tells a person what went wrong: a message box, as a
 * program started by a host has nobody reading its output; or, when
 * LANTREVO_LAUNCHER_MESSAGES is "stderr", a line on standard error, for
 * scripts and tests that must not wait on a box. */
#pragma once

#include <wchar.h>

void reportError(const wchar_t* text);
