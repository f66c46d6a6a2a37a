/* Wine's own exports and window properties, looked up at run time. */
#include "windows/WineBridge.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool wineBridgeInit(WineBridge* bridge) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!ntdll || !kernel32 || !GetProcAddress(ntdll, "wine_get_version")) return false;
    bridge->unixFileName =
        (char*(CDECL*)(const WCHAR*))(void (*)(void))GetProcAddress(kernel32, "wine_get_unix_file_name");
    bridge->dosFileName =
        (WCHAR * (CDECL*)(const char*))(void (*)(void))GetProcAddress(kernel32, "wine_get_dos_file_name");
    return bridge->unixFileName && bridge->dosFileName;
}

char* unixPathOf(const WineBridge* bridge, const WCHAR* windowsPath) {
    char* wine = bridge->unixFileName(windowsPath);
    if (!wine) return NULL;
    char* copy = _strdup(wine);
    HeapFree(GetProcessHeap(), 0, wine);
    return copy;
}

static WCHAR* windowsPathOf(const WineBridge* bridge, const char* unixPath) {
    return bridge->dosFileName(unixPath);
}

bool unixFileExists(const WineBridge* bridge, const char* unixPath) {
    WCHAR* path = windowsPathOf(bridge, unixPath);
    if (!path) return false;
    const DWORD attributes = GetFileAttributesW(path);
    HeapFree(GetProcessHeap(), 0, path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int readUnixFile(const WineBridge* bridge, const char* unixPath, char* buffer, int size) {
    WCHAR* path = windowsPathOf(bridge, unixPath);
    if (!path) return -1;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    HeapFree(GetProcessHeap(), 0, path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD total = 0;
    DWORD got = 0;
    while (total + 1 < (DWORD)size && ReadFile(file, buffer + total, (DWORD)size - 1 - total, &got, NULL) &&
           got > 0)
        total += got;
    CloseHandle(file);
    buffer[total] = '\0';
    return (int)total;
}

/* x11drv keeps the X window of every top-level window it backs in this
 * property; child windows have none of their own. */
static unsigned long x11WindowOf(HWND window) {
    return (unsigned long)(ULONG_PTR)GetPropA(window, "__wine_x11_whole_window");
}

HostLookup findHostPlacement(HWND window, HostPlacement* placement) {
    if (!IsWindow(window)) return HostNotAWindow;
    HWND root = GetAncestor(window, GA_ROOT);
    placement->x11Window = x11WindowOf(root ? root : window);
    if (!placement->x11Window) return HostWithoutX11;

    /* In a virtual desktop, screen coordinates are those of the desktop's
     * X window. Otherwise they are the root window's, shifted by the
     * virtual screen's origin when a monitor lies left of or above the
     * primary one. */
    placement->x11Desktop = x11WindowOf(GetDesktopWindow());
    POINT origin = {0, 0};
    RECT client = {0, 0, 0, 0};
    ClientToScreen(window, &origin);
    GetClientRect(window, &client);
    if (!placement->x11Desktop) {
        origin.x -= GetSystemMetrics(SM_XVIRTUALSCREEN);
        origin.y -= GetSystemMetrics(SM_YVIRTUALSCREEN);
    }
    placement->left = origin.x;
    placement->top = origin.y;
    placement->width = client.right - client.left;
    placement->height = client.bottom - client.top;
    return HostFound;
}
