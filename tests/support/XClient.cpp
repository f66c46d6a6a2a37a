/*
 * Wraps an XCB connection so tests can create windows and inspect an X display: the window tree,
 * geometry, properties, focus and pixels. Each query sends a request and waits for its reply;
 * replies are heap memory that reply() places under std::free. Requests that change the server's
 * state end with sync(), a round trip after which the server has processed them, so the next query
 * sees the change. screen_ is set only when the connection works, and every method that reads it
 * relies on that.
 */
#include "tests/support/XClient.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace lantrevo::test {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

}  // namespace

// xcb_connect returns a connection object even when it fails; ok() is how failure shows.
XClient::XClient(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    // Passing nullptr for the screen number means the first screen in the setup is used.
    if (ok()) screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

XClient::~XClient() { xcb_disconnect(connection_); }

bool XClient::ok() const { return xcb_connection_has_error(connection_) == 0; }

xcb_window_t XClient::root() const { return screen_->root; }

xcb_window_t XClient::createWindow(std::uint16_t width, std::uint16_t height, std::int16_t x,
                                   std::int16_t y) {
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t background = screen_->white_pixel;
    // Depth is copied from the parent; the only value set is a white background.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(connection_, window);
    // Maps the window and completes a round trip before returning, so the server has created and
    // mapped it.
    sync();
    return window;
}

void XClient::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    sync();
}

std::vector<xcb_window_t> XClient::children(xcb_window_t window) {
    std::vector<xcb_window_t> result;
    // A failed query, such as one for a window that no longer exists, gives a null reply and an
    // empty list.
    if (auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr))) {
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        result.assign(list, list + xcb_query_tree_children_length(tree.get()));
    }
    return result;
}

xcb_window_t XClient::parent(xcb_window_t window) {
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    // The root's parent is XCB_NONE, which is what ends the climb in isDescendant.
    return tree ? tree->parent : XCB_NONE;
}

bool XClient::isDescendant(xcb_window_t window, xcb_window_t ancestor) {
    // The climb starts at the parent, so a window is never its own descendant.
    for (xcb_window_t up = parent(window); up != XCB_NONE; up = parent(up))
        if (up == ancestor) return true;
    return false;
}

QPoint XClient::position(xcb_window_t window) { return geometry(window).topLeft(); }

QRect XClient::geometry(xcb_window_t window) {
    auto geometry =
        reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return QRect(-1, -1, 0, 0);
    // x and y are relative to the parent window; (-1, -1, 0, 0) marks a failed query.
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

QPoint XClient::translate(xcb_window_t from, xcb_window_t to, QPoint point) {
    auto translated = reply(xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, from, to, static_cast<std::int16_t>(point.x()),
                                  static_cast<std::int16_t>(point.y())),
        nullptr));
    return translated ? QPoint(translated->dst_x, translated->dst_y) : QPoint(-1, -1);
}

QByteArray XClient::property(xcb_window_t window, const char* name) {
    auto atom = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    if (!atom) return {};
    auto property = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    if (!property) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}

// A window without _NET_WM_NAME has an empty title.
QString XClient::title(xcb_window_t window) { return QString::fromUtf8(property(window, "_NET_WM_NAME")); }

xcb_window_t XClient::waitForWindow(const QString& title, int timeoutMs,
                                    const std::function<bool()>& keepWaiting) {
    const QDeadlineTimer deadline(timeoutMs);
    // An empty keepWaiting means only the deadline counts; one that returns false ends the wait
    // early with XCB_NONE. The tree is checked every 10 ms.
    while (!deadline.hasExpired() && (!keepWaiting || keepWaiting())) {
        // The first viewable window in findWindows order wins, so a window that is only mapped
        // under an unmapped parent is passed over.
        for (const xcb_window_t window : findWindows(title))
            if (isViewable(window)) return window;
        QThread::msleep(10);
    }
    return XCB_NONE;
}

bool XClient::screenIsManaged() {
    const QByteArray check = property(root(), "_NET_SUPPORTING_WM_CHECK");
    // A managed screen's root holds one window id in this property, which is four bytes.
    return check.size() == sizeof(xcb_window_t) &&
           *reinterpret_cast<const xcb_window_t*>(check.constData()) != XCB_NONE;
}

xcb_window_t XClient::findWindow(const QString& wanted) {
    const std::vector<xcb_window_t> found = findWindows(wanted);
    return found.empty() ? XCB_NONE : found.front();
}

std::vector<xcb_window_t> XClient::findWindows(const QString& wanted) {
    std::vector<xcb_window_t> found;
    std::vector<xcb_window_t> pending = children(root());
    while (!pending.empty()) {
        const xcb_window_t window = pending.front();
        // Children go in at the front, so each subtree is searched before the next sibling: root
        // children A and B, with A1 under A, give A, A1, B.
        pending.erase(pending.begin());
        // Titles must match exactly.
        if (title(window) == wanted) found.push_back(window);
        const std::vector<xcb_window_t> below = children(window);
        pending.insert(pending.begin(), below.begin(), below.end());
    }
    return found;
}

bool XClient::isViewable(xcb_window_t window) {
    auto attributes = reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means mapped with every ancestor also mapped.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t XClient::inputFocus() {
    auto focus = reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

void XClient::setInputFocus(xcb_window_t window) {
    // If the window goes away, focus reverts to its parent.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    sync();
}

QColor XClient::pixel(xcb_window_t window, QPoint point) {
    auto image = reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(point.x()),
                      static_cast<std::int16_t>(point.y()), 1, 1, ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 3) return {};
    // 24-bit depth in 32-bit pixels, least significant byte first.
    const std::uint8_t* data = xcb_get_image_data(image.get());
    // The bytes run blue, green, red.
    return QColor(data[2], data[1], data[0]);
}

void XClient::fillIncludingChildren(xcb_window_t window, const QRect& rect, QColor colour) {
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    // XCB reads value lists in ascending mask-bit order, so the foreground comes before the
    // subwindow mode. The colour's low 24 bits are used as the pixel value, with the same layout
    // pixel() reads.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(colour.rgb() & 0xFFFFFF),
                                    XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    // INCLUDE_INFERIORS makes the fill cover child windows inside the rectangle as well.
    xcb_create_gc(connection_, gc, window, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
    const xcb_rectangle_t area = {static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                                  static_cast<std::uint16_t>(rect.width()),
                                  static_cast<std::uint16_t>(rect.height())};
    xcb_poly_fill_rectangle(connection_, window, gc, 1, &area);
    xcb_free_gc(connection_, gc);
    sync();
}

void XClient::sync() {
    // A cheap request whose reply is discarded; the server handles requests in order, so once the
    // reply arrives every earlier request is done.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace lantrevo::test
