// What the tool can learn about the host's window, a foreign window named by
// its handle on the command line.
#pragma once

#include <QPoint>
#include <QSize>

#include <algorithm>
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

// Where a window goes to be centred in an area, from the area's top-left
// corner: (area - window) / 2 with fractions dropped, and a negative offset
// taken as 0, so that a window larger than the area starts at its corner.
inline QPoint centredOffset(const QSize& area, const QSize& window) {
    return QPoint(std::max(0, (area.width() - window.width()) / 2),
                  std::max(0, (area.height() - window.height()) / 2));
}

}  // namespace lantrevo
