/* Lantrevo.exe: what a Windows host under Wine starts in place of the tool.
 *
 * The host passes the verb and its window handle, as it would to the tool.
 * The launcher finds what only the Windows side can know (the X11 window
 * behind that handle, where its client area lies on the screen, where the
 * prefix's drive C and the launcher's own directory are on the Unix file
 * system), hands it to the Linux program in environment variables, runs
 * that program with the same arguments and ends with its exit code, so
 * that the host's wait on Lantrevo.exe lasts as long as the tool. */
#include "windows/CommandLine.h"
#include "windows/HandleText.h"
#include "windows/Messages.h"
#include "windows/UnixProcess.h"
#include "windows/WideText.h"
#include "windows/WineBridge.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The launcher's own failures; any other code is the Linux program's. */
enum {
    kExitNotWine = 120,
    kExitNotAWindow = 121,
    kExitNoX11Window = 122,
    kExitProgramMissing = 123,
    kExitNotStarted = 124,
    kExitLost = 125,
};

static const char kDefaultProgram[] = "/usr/bin/lantrevo";

/* Everything the launcher hands over; cleared first, so that values the
 * launcher's own environment happens to hold never reach the tool. */
static const wchar_t* const kHandedOver[] = {
    L"LANTREVO_HOST_X11_WINDOW", L"LANTREVO_HOST_X11_DESKTOP", L"LANTREVO_HOST_CLIENT_AREA",
    L"LANTREVO_DRIVE_C",         L"LANTREVO_STATUS_FILE",
};

static int fail(int code, const wchar_t* format, ...) {
    WideText text;
    wideTextInit(&text);
    va_list args;
    va_start(args, format);
    wideTextAppendFormatV(&text, format, args);
    va_end(args);
    reportError(text.data);
    wideTextFree(&text);
    return code;
}

static void setUtf8Variable(const wchar_t* name, const char* value) {
    wchar_t* wide = fromUtf8(value);
    if (wide) SetEnvironmentVariableW(name, wide);
    free(wide);
}

static void setFormattedVariable(const wchar_t* name, const wchar_t* format, ...) {
    WideText value;
    wideTextInit(&value);
    va_list args;
    va_start(args, format);
    wideTextAppendFormatV(&value, format, args);
    va_end(args);
    SetEnvironmentVariableW(name, value.data);
    wideTextFree(&value);
}

/* The Linux program: $LANTREVO_PROGRAM, else the packaged one. UTF-8. */
static char* linuxProgram(void) {
    const DWORD n = GetEnvironmentVariableW(L"LANTREVO_PROGRAM", NULL, 0);
    if (n > 1) {
        wchar_t* value = malloc(n * sizeof(wchar_t));
        if (value && GetEnvironmentVariableW(L"LANTREVO_PROGRAM", value, n) == n - 1) {
            char* utf8 = toUtf8(value);
            free(value);
            return utf8;
        }
        free(value);
    }
    return _strdup(kDefaultProgram);
}

/* Drive C as Unix sees it, without the final slash Wine gives a root. */
static void handOverDriveC(const WineBridge* bridge) {
    char* driveC = unixPathOf(bridge, L"C:\\");
    if (!driveC) return;
    size_t n = strlen(driveC);
    while (n > 1 && driveC[n - 1] == '/') driveC[--n] = '\0';
    setUtf8Variable(L"LANTREVO_DRIVE_C", driveC);
    free(driveC);
}

/* Merivane.ini beside Lantrevo.exe: the file the host reads the status from. */
static void handOverStatusFile(const WineBridge* bridge) {
    wchar_t path[MAX_PATH + 32];
    const DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return;
    wcscpy(slash + 1, L"Merivane.ini");
    char* unixPath = unixPathOf(bridge, path);
    if (!unixPath) return;
    setUtf8Variable(L"LANTREVO_STATUS_FILE", unixPath);
    free(unixPath);
}

/* The host's window, when the arguments name one. Arguments the Linux
 * program would refuse (another count, a handle that is not hexadecimal)
 * are left to it, so that the rules and messages are the same either way. */
static int handOverHost(int argc, wchar_t** argv) {
    uint32_t handle = 0;
    if (argc != 3 || !parseHandleText(argv[2], wcslen(argv[2]), &handle) || handle == 0) return 0;

    /* Window handles are 32-bit values, sign-extended on 64-bit Windows. */
    HWND window = (HWND)(LONG_PTR)(LONG)handle;
    HostPlacement host;
    switch (findHostPlacement(window, &host)) {
    case HostNotAWindow:
        return fail(kExitNotAWindow, L"El identificador '%ls' no corresponde a ninguna ventana.", argv[2]);
    case HostWithoutX11:
        return fail(kExitNoX11Window,
                    L"La ventana '%ls' no tiene ventana X11. Lantrevo necesita Wine con su "
                    L"controlador gr\x00E1"
                    L"fico X11 (winex11).",
                    argv[2]);
    case HostFound:
        break;
    }
    setFormattedVariable(L"LANTREVO_HOST_X11_WINDOW", L"%lx", host.x11Window);
    if (host.x11Desktop) setFormattedVariable(L"LANTREVO_HOST_X11_DESKTOP", L"%lx", host.x11Desktop);
    setFormattedVariable(L"LANTREVO_HOST_CLIENT_AREA", L"%ld,%ld,%ld,%ld", host.left, host.top, host.width,
                         host.height);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    WineBridge bridge;
    if (!wineBridgeInit(&bridge))
        return fail(kExitNotWine,
                    L"Lantrevo.exe solo funciona en Linux, bajo Wine: inicia el programa "
                    L"Lantrevo de Linux.");

    for (size_t i = 0; i < sizeof kHandedOver / sizeof kHandedOver[0]; ++i)
        SetEnvironmentVariableW(kHandedOver[i], NULL);
    const int hostFailure = handOverHost(argc, argv);
    if (hostFailure) return hostFailure;
    handOverDriveC(&bridge);
    handOverStatusFile(&bridge);

    char* program = linuxProgram();
    if (!program || !unixFileExists(&bridge, program)) {
        wchar_t* name = program ? fromUtf8(program) : NULL;
        const int code = fail(kExitProgramMissing,
                              L"No se encuentra el programa Lantrevo de Linux '%ls'. Instale el paquete "
                              L"lantrevo o indique el programa en la variable LANTREVO_PROGRAM.",
                              name ? name : L"?");
        free(name);
        free(program);
        return code;
    }

    int exitCode = 0;
    const UnixRun run = runUnixProgram(&bridge, program, argc - 1, argv + 1, &exitCode);
    wchar_t* name = fromUtf8(program);
    int result = exitCode;
    switch (run) {
    case UnixRunNotStarted:
        result = fail(kExitNotStarted, L"No se ha podido iniciar el programa Lantrevo de Linux '%ls'.",
                      name ? name : L"?");
        break;
    case UnixRunLost:
        result = fail(kExitLost, L"El programa Lantrevo de Linux '%ls' ha terminado sin dar su resultado.",
                      name ? name : L"?");
        break;
    case UnixRunExited:
        /* The shell's own codes for a program it could not run, and
         * 128 + the signal for one that was killed. */
        if (exitCode == 126 || exitCode == 127)
            fail(exitCode, L"No se ha podido ejecutar el programa Lantrevo de Linux '%ls'.",
                 name ? name : L"?");
        else if (exitCode > 128)
            fail(exitCode,
                 L"El programa Lantrevo de Linux '%ls' ha terminado de forma anormal (se\x00F1"
                 L"al %d).",
                 name ? name : L"?", exitCode - 128);
        break;
    }
    free(name);
    free(program);
    return result;
}
