// The window's part in the hand-off from a host under Wine, once it is
// embedded in the X11 window behind the host's handle. Wine is not an X11
// embedder: the window has to centre itself in the host's panel (a Windows
// child window that X knows nothing of), take the keyboard focus itself
// (Wine sends none of the embedding messages Qt waits for), and repaint
// when Wine paints the host's panel over it (which X reports to nobody but
// through the damage extension).
#pragma once

#include "app/WineHandOver.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <utility>

class QWidget;

namespace lantrevo {

class WineHost : public QObject, public QAbstractNativeEventFilter {
public:
    // window: the tool's main window; not owned, outlives this object.
    WineHost(QWidget& window, const WineHostWindow& host);
    ~WineHost() override;
    WineHost(const WineHost&) = delete;
    WineHost& operator=(const WineHost&) = delete;

    // Call once the window is shown. Does nothing unless the window did
    // embed in the host's X11 window (it stays on its own when that window
    // was gone, for one).
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Where the window's top-left corner goes within the host's X11 window:
    // centred in the client area (centredOffset).
    QPoint centredPosition(const QSize& windowSize) const;
    bool embedded() const;
    void takeFocus();
    void watchDamage();
    bool paintedByUs(std::uint32_t sequence);
    std::uint32_t nextSequence();
    // Sends requests() between two markers, requests that do nothing, to
    // recognise the damage they raise as ours.
    template <typename Requests>
    void asOwnPaint(Requests requests);
    void repair();
    void flush(const QRegion& region);

    QWidget& window_;
    WineHostWindow host_;
    bool started_ = false;
    std::uint32_t damage_ = 0;
    std::uint8_t damageNotify_ = 0;
    // The request numbers of the markers around our own paints not yet
    // fully reported: damage raised by requests between them is ours.
    std::deque<std::pair<std::uint32_t, std::uint32_t>> ownPaints_;
    // What Wine drew over since the last repair, in window coordinates.
    QRegion overdrawn_;
    QTimer secondLook_;
};

}  // namespace lantrevo
