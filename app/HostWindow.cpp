#include "app/HostWindow.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace lantrevo {

WindowPresence hostWindowPresence(std::uint32_t handle) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return WindowPresence::Unknown;
    xcb_connection_t* connection = x11->connection();
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, handle), &error);
    const bool present = reply != nullptr;
    std::free(reply);
    std::free(error);
    return present ? WindowPresence::Present : WindowPresence::Absent;
}

}  // namespace lantrevo
