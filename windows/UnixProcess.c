/* The wait for a Unix program through its wrapper script's files. */
#include "windows/UnixProcess.h"

#include "windows/CommandLine.h"
#include "windows/WideText.h"

#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* $1: the run directory, $2: the program; the rest are its arguments. Only
 * shell built-ins, as Wine hands Unix programs the Windows side's PATH
 * rules. echo writes each file in one write, but a reader may still come
 * between the file's creation and that write, so a value counts only once
 * its line end is there. A shell that starts only after the launcher gave
 * up on it finds the run directory gone, and starts nothing. */
static const wchar_t kWrapperScript[] =
    L"d=$1; p=$2; shift 2; "
    L"echo $$ > \"$d/pid\" || exit 126; "
    L"\"$p\" \"$@\"; "
    L"echo $? > \"$d/exit\"";

enum {
    kPollMs = 25,
    /* How long the shell may take to write its process id. */
    kStartTimeoutMs = 30000,
};

typedef struct RunDirectory {
    wchar_t windowsPath[MAX_PATH + 64];
    char* unixPath;
} RunDirectory;

static bool createRunDirectory(const WineBridge* bridge, RunDirectory* dir) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return false;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        _snwprintf(dir->windowsPath, MAX_PATH + 64, L"%slantrevo-%lu-%u", temp,
                   (unsigned long)GetCurrentProcessId(), attempt);
        dir->windowsPath[MAX_PATH + 63] = L'\0';
        if (CreateDirectoryW(dir->windowsPath, NULL)) {
            dir->unixPath = unixPathOf(bridge, dir->windowsPath);
            if (dir->unixPath) return true;
            RemoveDirectoryW(dir->windowsPath);
            return false;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

static void removeRunDirectory(RunDirectory* dir) {
    static const wchar_t* const kFiles[] = {L"pid", L"exit"};
    for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
        wchar_t path[MAX_PATH + 80];
        _snwprintf(path, MAX_PATH + 80, L"%s\\%s", dir->windowsPath, kFiles[i]);
        path[MAX_PATH + 79] = L'\0';
        DeleteFileW(path);
    }
    RemoveDirectoryW(dir->windowsPath);
    free(dir->unixPath);
}

/* A decimal number and its line end, as the wrapper writes them. */
static bool readNumberFile(const WineBridge* bridge, const char* dir, const char* name, long* value) {
    char path[4096];
    char text[32];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    const int n = readUnixFile(bridge, path, text, (int)sizeof text);
    if (n < 2 || text[n - 1] != '\n') return false;
    char* end = NULL;
    *value = strtol(text, &end, 10);
    return end != text && *end == '\n';
}

/* Alive unless /proc has no entry for it or it is a zombie no one reaped
 * yet; Wine's double fork leaves the shell to init, which reaps it. */
static bool processAlive(const WineBridge* bridge, long pid) {
    char path[64];
    char stat[512];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    if (readUnixFile(bridge, path, stat, (int)sizeof stat) <= 0) return false;
    const char* close = strrchr(stat, ')');
    if (!close || close[1] != ' ') return true;
    return close[2] != 'Z' && close[2] != 'X';
}

/* Waits without blocking the message queue, so that a host asking whether
 * the launcher is idle (WaitForInputIdle) gets its answer. */
static void waitBriefly(void) {
    MsgWaitForMultipleObjects(0, NULL, FALSE, kPollMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

static bool startWrapper(const WineBridge* bridge, const RunDirectory* dir, const char* program, int argc,
                         wchar_t** argv) {
    WCHAR* shell = bridge->dosFileName("/bin/sh");
    wchar_t* unixDir = fromUtf8(dir->unixPath);
    wchar_t* unixProgram = fromUtf8(program);
    bool started = false;
    if (shell && unixDir && unixProgram) {
        WideText commandLine;
        wideTextInit(&commandLine);
        appendQuotedArgument(&commandLine, L"sh");
        appendQuotedArgument(&commandLine, L"-c");
        appendQuotedArgument(&commandLine, kWrapperScript);
        appendQuotedArgument(&commandLine, L"lantrevo-launcher");
        appendQuotedArgument(&commandLine, unixDir);
        appendQuotedArgument(&commandLine, unixProgram);
        for (int i = 0; i < argc; ++i) appendQuotedArgument(&commandLine, argv[i]);

        STARTUPINFOW startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process;
        memset(&process, 0, sizeof process);
        started = CreateProcessW(shell, commandLine.data, NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                                 &process) != 0;
        if (process.hThread) CloseHandle(process.hThread);
        if (process.hProcess) CloseHandle(process.hProcess);
        wideTextFree(&commandLine);
    }
    if (shell) HeapFree(GetProcessHeap(), 0, shell);
    free(unixDir);
    free(unixProgram);
    return started;
}

UnixRun runUnixProgram(const WineBridge* bridge, const char* program, int argc, wchar_t** argv,
                       int* exitCode) {
    RunDirectory dir;
    if (!createRunDirectory(bridge, &dir)) return UnixRunNotStarted;
    if (!startWrapper(bridge, &dir, program, argc, argv)) {
        removeRunDirectory(&dir);
        return UnixRunNotStarted;
    }

    UnixRun result = UnixRunLost;
    long pid = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        long status;
        if (readNumberFile(bridge, dir.unixPath, "exit", &status)) {
            *exitCode = (int)status;
            result = UnixRunExited;
            break;
        }
        if (pid == 0 && !readNumberFile(bridge, dir.unixPath, "pid", &pid)) {
            pid = 0;
            if (GetTickCount() - start > kStartTimeoutMs) {
                result = UnixRunNotStarted;
                break;
            }
        } else if (!processAlive(bridge, pid)) {
            /* The status may have been written just before the shell went. */
            if (readNumberFile(bridge, dir.unixPath, "exit", &status)) {
                *exitCode = (int)status;
                result = UnixRunExited;
            }
            break;
        }
        waitBriefly();
    }
    removeRunDirectory(&dir);
    return result;
}
