/* A stand-in for the timetabler under Wine, for the launcher's tests: a
 * top-level window holding a red child panel, in which it starts
 * Lantrevo.exe the way the timetabler does (the verb and the panel's handle
 * in hexadecimal), waits for it, and reads the status it left in
 * Merivane.ini beside Lantrevo.exe.
 *
 *   TestHost.exe LAUNCHER VERB [HANDLE | message-window]
 *
 * HANDLE, when given, is passed instead of the panel's; "message-window"
 * passes the handle of a message-only window, a window that Wine backs with
 * no X11 window. It prints what the
 * test checks, one "name=value" per line. While it waits it obeys a file
 * named "command" beside itself: "close" destroys its window, "repaint"
 * repaints the panel, blue instead of red, so that the test can see when
 * Wine has put the new paint on the screen. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static HWND topWindow;
static HWND panel;
static wchar_t commandPath[MAX_PATH];

static LRESULT CALLBACK topProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        topWindow = NULL;
        printf("host-window=destroyed\n");
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static void createWindows(void) {
    WNDCLASSW top = {0};
    top.lpfnWndProc = topProc;
    top.hInstance = GetModuleHandleW(NULL);
    top.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    top.lpszClassName = L"LantrevoTestHost";
    RegisterClassW(&top);

    WNDCLASSW child = {0};
    child.lpfnWndProc = DefWindowProcW;
    child.hInstance = top.hInstance;
    child.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    child.lpszClassName = L"LantrevoTestPanel";
    RegisterClassW(&child);

    topWindow = CreateWindowW(L"LantrevoTestHost", L"Horario de prueba", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              30, 760, 520, NULL, NULL, top.hInstance, NULL);
    panel = CreateWindowW(L"LantrevoTestPanel", L"", WS_CHILD | WS_VISIBLE, 30, 20, 680, 380, topWindow, NULL,
                          top.hInstance, NULL);
    UpdateWindow(topWindow);
}

static void printPlacement(void) {
    POINT origin = {0, 0};
    RECT client;
    ClientToScreen(panel, &origin);
    GetClientRect(panel, &client);
    printf("panel=%lX\n", (unsigned long)(ULONG_PTR)panel);
    printf("host-x11-window=%lx\n", (unsigned long)(ULONG_PTR)GetPropA(topWindow, "__wine_x11_whole_window"));
    printf("panel-area=%ld,%ld,%ld,%ld\n", origin.x, origin.y, client.right, client.bottom);
}

static void obeyCommand(void) {
    HANDLE file = CreateFileW(commandPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    char command[32] = {0};
    DWORD got = 0;
    ReadFile(file, command, sizeof command - 1, &got, NULL);
    CloseHandle(file);
    DeleteFileW(commandPath);
    if (strncmp(command, "close", 5) == 0 && topWindow) {
        DestroyWindow(topWindow);
    } else if (strncmp(command, "repaint", 7) == 0 && topWindow) {
        SetClassLongPtrW(panel, GCLP_HBRBACKGROUND, (LONG_PTR)CreateSolidBrush(RGB(0, 0, 255)));
        RedrawWindow(panel, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        printf("repainted=1\n");
    }
}

/* Unix milliseconds: Wine's clock is the Unix one. */
static unsigned long long unixMilliseconds(void) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = ((unsigned long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
    return ticks / 10000 - 11644473600000ULL;
}

int wmain(int argc, wchar_t** argv) {
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc < 3) {
        fprintf(stderr, "usage: TestHost.exe LAUNCHER VERB [HANDLE | message-window]\n");
        return 2;
    }
    GetModuleFileNameW(NULL, commandPath, MAX_PATH);
    wcscpy(wcsrchr(commandPath, L'\\') + 1, L"command");
    createWindows();
    printPlacement();

    wchar_t commandLine[1024];
    HWND passed = panel;
    if (argc > 3 && wcscmp(argv[3], L"message-window") == 0)
        passed = CreateWindowW(L"LantrevoTestPanel", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    if (argc > 3 && passed == panel)
        _snwprintf(commandLine, 1024, L"\"%ls\" %ls %ls", argv[1], argv[2], argv[3]);
    else
        _snwprintf(commandLine, 1024, L"\"%ls\" %ls %lX", argv[1], argv[2], (unsigned long)(ULONG_PTR)passed);
    commandLine[1023] = L'\0';

    STARTUPINFOW startup = {0};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {0};
    printf("launch-time=%llu\n", unixMilliseconds());
    if (!CreateProcessW(argv[1], commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        printf("launch-error=%lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    printf("launched=1\n");

    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        obeyCommand();
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    printf("exit-code=%lu\n", exitCode);

    wchar_t ini[MAX_PATH];
    wcsncpy(ini, argv[1], MAX_PATH - 1);
    ini[MAX_PATH - 1] = L'\0';
    wchar_t* slash = wcsrchr(ini, L'\\');
    if (slash) wcscpy(slash + 1, L"Merivane.ini");
    wchar_t status[64];
    GetPrivateProfileStringW(L"Transformadores", L"Transformado", L"(ninguno)", status, 64, ini);
    printf("Transformado=%ls\n", status);
    return 0;
}
