// What the tool can learn about the host's window, a foreign window named by
// its handle on the command line.
#pragma once

#include <cstdint>

namespace lantrevo {

enum class WindowPresence {
    Present,
    Absent,
    // The platform gives no access to foreign windows (offscreen, Wayland).
    Unknown,
};

// Asks the X server whether a window with this handle exists.
WindowPresence hostWindowPresence(std::uint32_t handle);

}  // namespace lantrevo
