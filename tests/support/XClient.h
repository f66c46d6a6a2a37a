// A test's own client of an X server: plays a host's windows and looks at
// the tool's windows the way the X server sees them (tree, geometry, focus,
// pixels), independently of Qt.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lantrevo::test {

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const;
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const;

    // A mapped top-level window at (x, y) of the root window.
    xcb_window_t createWindow(std::uint16_t width, std::uint16_t height, std::int16_t x = 0,
                              std::int16_t y = 0);
    void destroyWindow(xcb_window_t window);

    std::vector<xcb_window_t> children(xcb_window_t window);
    xcb_window_t parent(xcb_window_t window);
    bool isDescendant(xcb_window_t window, xcb_window_t ancestor);
    // Position within the parent window.
    QPoint position(xcb_window_t window);
    QRect geometry(xcb_window_t window);
    // (x, y) of window `from` in the coordinates of window `to`.
    QPoint translate(xcb_window_t from, xcb_window_t to, QPoint point);
    QString title(xcb_window_t window);
    // The first window below the root, depth first, whose title is title; 0 when none.
    xcb_window_t findWindow(const QString& title);
    // Every window below the root whose title is title, depth first. Qt
    // gives untitled windows (popups, hidden ones) the program's name.
    std::vector<xcb_window_t> findWindows(const QString& title);
    bool isViewable(xcb_window_t window);
    // The first viewable window with this title, waiting up to timeoutMs
    // while keepWaiting (when given) holds; 0 when none shows up.
    xcb_window_t waitForWindow(const QString& title, int timeoutMs,
                               const std::function<bool()>& keepWaiting = {});
    // Whether a window manager runs: it names its window on the root
    // (_NET_SUPPORTING_WM_CHECK).
    bool screenIsManaged();

    xcb_window_t inputFocus();
    void setInputFocus(xcb_window_t window);

    // The colour of one pixel of window, as the X server holds it.
    QColor pixel(xcb_window_t window, QPoint point);
    // Fills a rectangle of window, drawing over its child windows too
    // (IncludeInferiors), as Wine does when it paints a host window.
    void fillIncludingChildren(xcb_window_t window, const QRect& rect, QColor colour);

    // Waits for the server to have handled every request sent so far.
    void sync();

private:
    // The value of a window's property; empty when it has none.
    QByteArray property(xcb_window_t window, const char* name);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
};

}  // namespace lantrevo::test
