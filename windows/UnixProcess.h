/* Runs a Linux program from the Windows side and waits for it.
 *
 * Wine starts a Unix program on CreateProcess but gives back no process
 * handle, so neither its end nor its exit code can be waited for the
 * Windows way. The program is therefore run by a small /bin/sh script that
 * writes its own process id into a run directory first, and the program's
 * exit status ("$?", 128 + the signal number when it was killed) last. The
 * launcher polls the directory: the status file ends the wait, and a shell
 * that is gone from /proc without having written it (killed itself) ends it
 * too, as lost. */
#pragma once

#include "windows/WineBridge.h"

#include <wchar.h>

typedef enum UnixRun {
    UnixRunExited,
    UnixRunNotStarted,
    UnixRunLost,
} UnixRun;

/* Runs the Unix program at path program with the given arguments, with the
 * launcher's environment and standard handles, and waits for its end.
 * exitCode is set when the result is UnixRunExited. */
UnixRun runUnixProgram(const WineBridge* bridge, const char* program, int argc, wchar_t** argv,
                       int* exitCode);
