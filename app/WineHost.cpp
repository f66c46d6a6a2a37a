#include "app/WineHost.h"

#include "app/HostWindow.h"

#include <QtGui/qguiapplication_platform.h>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace lantrevo {

namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Request numbers grow by one per request and wrap at 32 bits.
bool sequenceAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

constexpr std::size_t kPaintsKept = 64;
constexpr int kSecondLookMs = 250;

}  // namespace

WineHost::WineHost(QWidget& window, const WineHostWindow& host) : window_(window), host_(host) {
    secondLook_.setSingleShot(true);
    secondLook_.setInterval(kSecondLookMs);
    connect(&secondLook_, &QTimer::timeout, this, [this] { flush(QRegion(window_.rect())); });
}

WineHost::~WineHost() {
    if (!started_) return;
    qApp->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = x11Connection(); connection && damage_) {
        xcb_damage_destroy(connection, damage_);
        xcb_flush(connection);
    }
}

bool WineHost::embedded() const {
    const QWindow* handle = window_.windowHandle();
    return handle && handle->parent() && handle->parent()->winId() == host_.x11Window;
}

void WineHost::start() {
    if (started_ || !x11Connection() || !embedded()) return;
    started_ = true;
    window_.move(centredPosition(window_.frameGeometry().size()));
    // Paints are asked of the widget, exposures and clicks come to its native window.
    window_.installEventFilter(this);
    window_.windowHandle()->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    watchDamage();
    takeFocus();
}

QPoint WineHost::centredPosition(const QSize& windowSize) const {
    QPoint origin(host_.left, host_.top);
    if (xcb_connection_t* connection = x11Connection()) {
        xcb_window_t reference = host_.x11Desktop;
        if (reference == 0) {
            if (auto* geometry = xcb_get_geometry_reply(
                    connection, xcb_get_geometry(connection, host_.x11Window), nullptr)) {
                reference = geometry->root;
                std::free(geometry);
            }
        }
        if (auto* translated = xcb_translate_coordinates_reply(
                connection,
                xcb_translate_coordinates(connection, reference, host_.x11Window,
                                          static_cast<std::int16_t>(host_.left),
                                          static_cast<std::int16_t>(host_.top)),
                nullptr)) {
            origin = QPoint(translated->dst_x, translated->dst_y);
            std::free(translated);
        }
    }
    return origin + centredOffset(QSize(host_.width, host_.height), windowSize);
}

void WineHost::takeFocus() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    // Checked: while the host's window is not viewable (minimised) the
    // request fails, which is no fault of ours to report.
    const xcb_void_cookie_t cookie = xcb_set_input_focus_checked(
        connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window_.winId()), XCB_CURRENT_TIME);
    std::free(xcb_request_check(connection, cookie));
}

void WineHost::watchDamage() {
    xcb_connection_t* connection = x11Connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present) {
        qWarning(
            "lantrevo: the X server has no DAMAGE extension; the window is not repainted when "
            "the host paints over it");
        return;
    }
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    damageNotify_ = static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
    damage_ = xcb_generate_id(connection);
    // Every rectangle as it is drawn: no damage region to subtract from.
    xcb_damage_create(connection, damage_, host_.x11Window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);
}

std::uint32_t WineHost::nextSequence() { return xcb_no_operation(x11Connection()).sequence; }

template <typename Requests>
void WineHost::asOwnPaint(Requests requests) {
    const std::uint32_t first = nextSequence();
    requests();
    ownPaints_.emplace_back(first, nextSequence());
    // Should the server ever report none of them, keep no more than a few.
    if (ownPaints_.size() > kPaintsKept) ownPaints_.pop_front();
}

bool WineHost::eventFilter(QObject* watched, QEvent* event) {
    // Every click on the window reaches its native window first, once.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == window_.windowHandle()) takeFocus();
        return false;
    }
    // Our own paints damage the host's window too, as X reports drawing in
    // a child to its ancestors.
    if ((watched == &window_ || watched == window_.windowHandle()) &&
        (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
        asOwnPaint([&] { watched->event(event); });
        return true;
    }
    return false;
}

// An event carries the number of the last request of ours that the server
// had begun when it made the event. Damage from a paint's own requests lies
// strictly between the paint's two markers; damage from anyone else's
// drawing after the paint carries the end marker or later. Events come in
// request order, so a range that an event has reached is done with.
bool WineHost::paintedByUs(std::uint32_t sequence) {
    while (!ownPaints_.empty() && !sequenceAfter(ownPaints_.front().second, sequence)) ownPaints_.pop_front();
    return !ownPaints_.empty() && sequenceAfter(sequence, ownPaints_.front().first);
}

bool WineHost::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (damage_ == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != damageNotify_) return false;
    const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    if (notify->damage != damage_) return false;
    const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
    const QRect geometry = window_.geometry();
    // What we draw never reaches beyond our window: damage that does is the
    // host's even when it came while one of our paints was under way.
    const bool ours = paintedByUs(event->full_sequence) && geometry.contains(area);
    const QRect overdrawn = area.intersected(geometry);
    if (!ours && !overdrawn.isEmpty()) {
        // Damage comes in bursts of rectangles; one repair after the burst.
        if (overdrawn_.isEmpty()) QMetaObject::invokeMethod(this, &WineHost::repair, Qt::QueuedConnection);
        overdrawn_ += overdrawn.translated(-geometry.topLeft());
    }
    return true;
}

// Wine drew over the window on the screen only: the picture of the window
// in its backing store is intact and just has to be shown again. The host
// may go on painting for a moment, and what it paints while one of our
// paints is under way looks like ours; a second look a little later, of
// the whole window, makes up for that.
void WineHost::repair() {
    flush(overdrawn_);
    overdrawn_ = QRegion();
    secondLook_.start();
}

void WineHost::flush(const QRegion& region) {
    QBackingStore* store = window_.backingStore();
    if (!store || !window_.windowHandle()) return;
    asOwnPaint([&] { store->flush(region, window_.windowHandle()); });
}

}  // namespace lantrevo
