// What the Windows launcher (Lantrevo.exe) hands the tool when a host under
// Wine starts it: the host's X11 window and client area, and where the
// status file is. Only the Windows side can learn these, so the launcher
// passes them in environment variables:
//
//   LANTREVO_HOST_X11_WINDOW   X11 window of the handle's top-level window, hex
//   LANTREVO_HOST_X11_DESKTOP  X11 window of Wine's virtual desktop, hex; unset
//                              without one (screen coordinates are the root's)
//   LANTREVO_HOST_CLIENT_AREA  the handle's client area in screen coordinates:
//                              "left,top,width,height", decimal
//   LANTREVO_STATUS_FILE       Unix path of Merivane.ini beside Lantrevo.exe
//
// (LANTREVO_DRIVE_C, the prefix's drive C, is read by the drive mapping.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

struct WineHostWindow {
    std::uint32_t x11Window = 0;
    // 0: screen coordinates are those of the root window.
    std::uint32_t x11Desktop = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct WineHandOver {
    std::optional<std::string> statusFile;
    std::optional<WineHostWindow> host;
    // Why the host's variables could not be used; empty when they could, or
    // when there were none.
    std::string error;
};

// The hand-over from the variables' values, null for an unset variable.
WineHandOver parseWineHandOver(const char* x11Window, const char* x11Desktop, const char* clientArea,
                               const char* statusFile);

// The hand-over from the process's environment.
WineHandOver wineHandOverFromEnvironment();

// The handle argument the window is to embed by. The host passed a Windows
// handle, which means nothing to X; the window embeds in the X11 window
// behind it instead. An argument the window would refuse, or 0, stays as it
// is, so that the window's own rules and messages apply. When the host's
// variables are unusable, 0: host-started, without embedding, as on a
// platform that cannot embed.
std::string embeddingHandleArgument(std::string_view handleArgument, const WineHandOver& handOver);

}  // namespace lantrevo
