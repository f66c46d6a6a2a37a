// The window's Wine host mode on a real X server, without Wine: the test
// starts Xvfb and plays Wine's part with windows of its own (the host's X11
// window, a virtual desktop, a panel painted over the tool with
// IncludeInferiors), first with the window in this process, then with the
// built program given the launcher's environment variables.
#include "app/MainWindow.h"
#include "app/WineHost.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/XClient.h"
#include "tests/support/XvfbTestMain.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using lantrevo::MainWindow;
using lantrevo::WineHost;
using lantrevo::WineHostWindow;
using lantrevo::test::ScriptedDialogs;
using lantrevo::test::TempDir;
using lantrevo::test::XClient;

namespace {

const QString kCaption = QStringLiteral("Exportar e importar datos entre Merivane y SAGA");
const QSize kToolSize(632, 266);
const QColor kRed(255, 0, 0);

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QString hex(xcb_window_t window) { return QString::number(window, 16); }

// Runs xdotool against the test's display; false when it failed.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The window in this process, embedded by the window's own rules in the
// host's X11 window, with the Wine host mode started on it as main() does.
struct EmbeddedTool {
    EmbeddedTool(xcb_window_t host, const WineHostWindow& wine)
        : form({"nada", hex(host)}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs),
          wineHost(form, wine) {
        form.show();
        wineHost.start();
    }

    xcb_window_t window() { return static_cast<xcb_window_t>(form.winId()); }

    TempDir dir;
    ScriptedDialogs dialogs;
    MainWindow form;
    WineHost wineHost;
};

// Counts the damage X reports on a window, as a client of its own.
class DamageCounter {
public:
    DamageCounter(XClient& x, xcb_window_t window) : x_(x) {
        xcb_connection_t* c = x.connection();
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        notify_ = static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
        damage_ = xcb_generate_id(c);
        xcb_damage_create(c, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        x.sync();
    }
    ~DamageCounter() {
        xcb_damage_destroy(x_.connection(), damage_);
        x_.sync();
    }

    // The damage reported since the last call.
    int take() {
        x_.sync();
        int count = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_.connection())) {
            if ((event->response_type & 0x7F) == notify_) ++count;
            std::free(event);
        }
        return count;
    }

private:
    XClient& x_;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t notify_ = 0;
};

}  // namespace

class WineHostTest : public QObject {
    Q_OBJECT

public:
    explicit WineHostTest(std::string display) : display_(std::move(display)) {}

private slots:
    void centresInTheClientArea_data();
    void centresInTheClientArea();
    void takesTheKeyboardAtStartAndOnAClick();
    void showsItselfAgainWhenTheHostPaintsOverIt();
    void programTakesTheLauncherHandOver();
    void programWithUnusableHandOverStaysUnembedded();

private:
    std::string display_;
};

void WineHostTest::centresInTheClientArea_data() {
    QTest::addColumn<bool>("virtualDesktop");
    QTest::addColumn<QRect>("area");       // in root coordinates; the test shifts it for a desktop
    QTest::addColumn<QPoint>("expected");  // within the host's X11 window

    // The host's X11 window lies at (50, 40) of the root window.
    QTest::newRow("room to spare") << false << QRect(70, 70, 700, 500) << QPoint(20 + 34, 30 + 117);
    QTest::newRow("odd room drops the half pixel")
        << false << QRect(70, 70, 635, 269) << QPoint(20 + 1, 30 + 1);
    QTest::newRow("area smaller than the window") << false << QRect(70, 70, 600, 200) << QPoint(20, 30);
    QTest::newRow("narrower only") << false << QRect(50, 40, 500, 400) << QPoint(0, 67);
    QTest::newRow("in a virtual desktop") << true << QRect(70, 70, 700, 500) << QPoint(20 + 34, 30 + 117);
}

void WineHostTest::centresInTheClientArea() {
    QFETCH(bool, virtualDesktop);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    XClient x(display_);
    QVERIFY(x.ok());
    const xcb_window_t host = x.createWindow(900, 700, 50, 40);
    WineHostWindow wine{host, 0, area.x(), area.y(), area.width(), area.height()};
    std::optional<xcb_window_t> desktop;
    if (virtualDesktop) {
        // Wine's desktop window at (10, 20): screen coordinates count from it.
        desktop = x.createWindow(1000, 740, 10, 20);
        wine.x11Desktop = *desktop;
        wine.left -= 10;
        wine.top -= 20;
    }
    EmbeddedTool tool(host, wine);
    QTRY_COMPARE(x.parent(tool.window()), host);
    QTRY_COMPARE(x.position(tool.window()), expected);
    QCOMPARE(x.geometry(tool.window()).size(), kToolSize);
    x.destroyWindow(host);
    if (desktop) x.destroyWindow(*desktop);
}

// Qt waits for the embedding messages of an X11 embedder before it takes
// keys; Wine sends none. With the pointer away from the tool, keys go to
// the X input focus alone, so a key that reaches the tool proves the focus.
void WineHostTest::takesTheKeyboardAtStartAndOnAClick() {
    XClient x(display_);
    QVERIFY(x.ok());
    QVERIFY(xdotool({"mousemove", "1010", "750"}));
    const xcb_window_t host = x.createWindow(900, 700, 50, 40);
    EmbeddedTool tool(host, WineHostWindow{host, 0, 50, 40, 900, 700});
    QSignalSpy closed(&tool.form, &MainWindow::closed);
    QTRY_COMPARE(x.inputFocus(), tool.window());

    // The host takes the focus back; a click gives it to the tool again.
    x.setInputFocus(host);
    QTest::qWait(200);
    QCOMPARE(x.inputFocus(), host);
    QVERIFY(xdotool({"mousemove", "--window", QString::number(tool.window()), "20", "200", "click", "1",
                     "mousemove", "1010", "750"}));
    QTRY_COMPARE(x.inputFocus(), tool.window());

    // Alt+S is the access key of "&Salir".
    QVERIFY(xdotool({"key", "alt+s"}));
    QTRY_COMPARE(closed.count(), 1);
    x.destroyWindow(host);
}

void WineHostTest::showsItselfAgainWhenTheHostPaintsOverIt() {
    XClient x(display_);
    QVERIFY(x.ok());
    const xcb_window_t host = x.createWindow(900, 700, 50, 40);
    EmbeddedTool tool(host, WineHostWindow{host, 0, 50, 40, 900, 700});
    const QRect placed(QPoint((900 - 632) / 2, (700 - 266) / 2), kToolSize);
    QTRY_COMPARE(x.geometry(tool.window()), placed);
    // A point of the top gradient panel and one of the bottom panel, as
    // the window renders them, once they are on the screen.
    const QPoint points[] = {QPoint(5, 5), QPoint(600, 250)};
    const QImage rendered = tool.form.grab().toImage();
    QColor before[2];
    for (int i = 0; i < 2; ++i) {
        before[i] = rendered.pixelColor(points[i]);
        QVERIFY(before[i] != kRed);
        QTRY_COMPARE(x.pixel(tool.window(), points[i]), before[i]);
    }

    DamageCounter damage(x, host);
    for (int round = 0; round < 2; ++round) {
        // The host's panel painted over the tool, as Wine paints it: no
        // Expose, only damage.
        x.fillIncludingChildren(host, QRect(0, 0, 900, 700), kRed);
        for (int i = 0; i < 2; ++i) QCOMPARE(x.pixel(tool.window(), points[i]), kRed);
        for (int i = 0; i < 2; ++i) QTRY_COMPARE(x.pixel(tool.window(), points[i]), before[i]);
    }
    // The repair damages the host's window as well; the tool must not take
    // that for the host painting again, or it would repaint for ever.
    QTest::qWait(300);
    damage.take();
    QTest::qWait(500);
    QCOMPARE(damage.take(), 0);
    x.destroyWindow(host);
}

// The built program, given what the launcher hands over: it embeds in the
// X11 window named in the environment, not in the (Windows) handle of its
// arguments, centres itself in the client area, reports to the status file
// named in the environment, finds its help beside it, and runs on X11 even
// when told to run elsewhere.
void WineHostTest::programTakesTheLauncherHandOver() {
    XClient x(display_);
    QVERIFY(x.ok());
    TempDir dir;
    std::filesystem::create_directories(dir / "Lantrevo");
    lantrevo::test::writeFile(dir / "Lantrevo" / "SAGA.chm", "ayuda");
    // Help opens through xdg-open; this one records what it was given.
    std::filesystem::create_directories(dir / "bin");
    lantrevo::test::writeFile(dir / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.log\"\n");
    std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    QVERIFY(xdotool({"mousemove", "1010", "750"}));
    const xcb_window_t host = x.createWindow(900, 700, 50, 40);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display_));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PATH", qpath(dir / "bin") + ":" + environment.value("PATH"));
    environment.insert("LANTREVO_DRIVE_C", qpath(dir.path()));
    environment.insert("LANTREVO_HOST_X11_WINDOW", hex(host));
    environment.insert("LANTREVO_HOST_CLIENT_AREA", "80,60,700,500");
    environment.insert("LANTREVO_STATUS_FILE", qpath(dir / "Lantrevo" / "Merivane.ini"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LANTREVO_BIN_DIR "/lantrevo"), {"nada", "1005E"});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const xcb_window_t tool =
        x.waitForWindow(kCaption, 30000, [&] { return program.state() == QProcess::Running; });
    QVERIFY2(tool != XCB_NONE, program.readAllStandardError().constData());
    QCOMPARE(x.parent(tool), host);
    QTRY_COMPARE(x.position(tool), QPoint(30 + 34, 20 + 117));
    QTRY_COMPARE(x.inputFocus(), tool);

    QVERIFY(xdotool({"key", "F1"}));
    QTRY_VERIFY(std::filesystem::exists(dir / "bin" / "xdg-open.log"));
    QCOMPARE(
        QUrl(QString::fromStdString(lantrevo::test::readFile(dir / "bin" / "xdg-open.log"))).toLocalFile(),
        qpath(dir / "Lantrevo" / "SAGA.chm"));

    x.destroyWindow(host);
    QVERIFY2(program.waitForFinished(30000), "the program outlived its host window");
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, errors.constData());
    // A new status file gets the line ends of the host's INI files.
    QCOMPARE(lantrevo::test::readFile(dir / "Lantrevo" / "Merivane.ini"),
             "[Transformadores]\r\nTransformado=0\r\n");
    QVERIFY(!std::filesystem::exists(dir / "Merivane.ini"));
}

// Variables that cannot be read name themselves on stderr; the program
// still runs for the host, but embeds nowhere.
void WineHostTest::programWithUnusableHandOverStaysUnembedded() {
    XClient x(display_);
    QVERIFY(x.ok());
    TempDir dir;
    const xcb_window_t host = x.createWindow(900, 700, 50, 40);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display_));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LANTREVO_DRIVE_C", qpath(dir.path()));
    environment.insert("LANTREVO_HOST_X11_WINDOW", hex(host));
    environment.insert("LANTREVO_HOST_CLIENT_AREA", "80,60,700");
    environment.insert("LANTREVO_STATUS_FILE", qpath(dir / "Merivane.ini"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LANTREVO_BIN_DIR "/lantrevo"), {"nada", "1005E"});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const xcb_window_t tool =
        x.waitForWindow(kCaption, 30000, [&] { return program.state() == QProcess::Running; });
    QVERIFY(tool != XCB_NONE);
    QVERIFY(!x.isDescendant(tool, host));
    program.kill();
    program.waitForFinished(10000);
    QVERIFY(program.readAllStandardError().contains(
        "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '80,60,700'"));
    x.destroyWindow(host);
}

int main(int argc, char* argv[]) { return lantrevo::test::execUnderXvfb<WineHostTest>(argc, argv); }

#include "WineHostTest.moc"
