/* What the launcher asks of Wine beyond the Windows API: path translation
 * between the prefix's drives and the Unix file system, and the X11 window
 * behind a Windows window. Found at run time, so that on Windows proper the
 * launcher starts and says it needs Wine instead of failing to load. */
#pragma once

#include <windows.h>

#include <stdbool.h>

typedef struct WineBridge {
    char*(CDECL* unixFileName)(const WCHAR* dosName);
    WCHAR*(CDECL* dosFileName)(const char* unixName);
} WineBridge;

/* False when not running under Wine. */
bool wineBridgeInit(WineBridge* bridge);

/* The Unix path of a Windows path, malloc'ed UTF-8; null when Wine cannot
 * map it. The last component need not exist. */
char* unixPathOf(const WineBridge* bridge, const WCHAR* windowsPath);

/* True when the Unix path names something that is not a directory. */
bool unixFileExists(const WineBridge* bridge, const char* unixPath);

/* Reads up to size - 1 bytes of a Unix file into buffer and terminates it;
 * the number of bytes read, or -1 when the file cannot be opened. */
int readUnixFile(const WineBridge* bridge, const char* unixPath, char* buffer, int size);

typedef enum HostLookup {
    HostFound,
    HostNotAWindow,
    /* A window, but Wine keeps no X11 window for it (another graphics
     * driver, or no display). */
    HostWithoutX11,
} HostLookup;

typedef struct HostPlacement {
    /* The X11 window of the handle's top-level window. */
    unsigned long x11Window;
    /* The X11 window of Wine's virtual desktop; 0 without one, when screen
     * coordinates are those of the X root window. */
    unsigned long x11Desktop;
    /* The handle's client area, in the coordinates of x11Desktop or of the
     * root window. */
    long left, top, width, height;
} HostPlacement;

HostLookup findHostPlacement(HWND window, HostPlacement* placement);
