// The hand-off from the host on a real X server: the test starts Xvfb, plays
// the host with a window of its own, and checks that the tool embeds in it,
// refuses a handle that names no window, and ends and reports when the host
// window goes away.
#include "MainWindow.h"
#include "RequiredInCi.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using lantrevo::MainWindow;
using lantrevo::test::ScriptedDialogs;
using lantrevo::test::TempDir;

namespace {

const QString kCaption = QStringLiteral("Exportar e importar datos entre Merivane y SAGA");

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// An Xvfb server on a display it picks itself (-displayfd), stopped at the end.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when Xvfb could not be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The host's side: a client of its own on the test's X server.
class XClient {
public:
    explicit XClient(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~XClient() { xcb_disconnect(connection_); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const { return xcb_connection_has_error(connection_) == 0; }

    xcb_window_t createWindow(std::uint16_t width, std::uint16_t height) {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        xcb_map_window(connection_, window);
        sync();
        return window;
    }

    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(connection_, window);
        sync();
    }

    std::vector<xcb_window_t> children(xcb_window_t window) {
        std::vector<xcb_window_t> result;
        if (auto* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)) {
            const xcb_window_t* list = xcb_query_tree_children(reply);
            result.assign(list, list + xcb_query_tree_children_length(reply));
            std::free(reply);
        }
        return result;
    }

    xcb_window_t parent(xcb_window_t window) {
        xcb_window_t parent = XCB_NONE;
        if (auto* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)) {
            parent = reply->parent;
            std::free(reply);
        }
        return parent;
    }

    // Position within the parent window.
    QPoint position(xcb_window_t window) {
        QPoint position(-1, -1);
        if (auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)) {
            position = QPoint(reply->x, reply->y);
            std::free(reply);
        }
        return position;
    }

    QString title(xcb_window_t window) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 12, "_NET_WM_NAME"), nullptr);
        if (!atom) return {};
        QString title;
        if (auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr)) {
            title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply));
            std::free(reply);
        }
        std::free(atom);
        return title;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
};

QString hex(xcb_window_t window) { return QString::number(window, 16).toUpper(); }

QString statusFile(const TempDir& dir) {
    if (!std::filesystem::exists(dir / "Merivane.ini")) return QStringLiteral("(no status file)");
    return QString::fromStdString(lantrevo::test::readFile(dir / "Merivane.ini"));
}

}  // namespace

class HostEmbedTest : public QObject {
    Q_OBJECT

public:
    explicit HostEmbedTest(std::string display) : display_(std::move(display)) {}

private slots:
    void init();
    void embedsInTheHostAndClosesWithIt();
    void handleOfNoWindowLeavesTheWindowOnItsOwn();
    void programEndsAndReportsWhenTheHostGoes();

private:
    std::string display_;
};

void HostEmbedTest::init() {
    if (display_.empty()) LANTREVO_QTEST_MISSING("Xvfb could not be started (is it installed?)");
}

void HostEmbedTest::embedsInTheHostAndClosesWithIt() {
    XClient x(display_);
    QVERIFY(x.ok());
    const xcb_window_t host = x.createWindow(800, 600);
    TempDir dir;
    ScriptedDialogs dialogs;
    MainWindow form({"nada", hex(host)}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
    QCOMPARE(form.session().launchArgCount, 2);
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);

    QSignalSpy closed(&form, &MainWindow::closed);
    form.show();
    const xcb_window_t tool = static_cast<xcb_window_t>(form.winId());
    QTRY_COMPARE(x.parent(tool), host);
    // Centred by the screen's numbers, taken within the host's client area.
    QTRY_COMPARE(x.position(tool), QPoint((1024 - 632) / 2, (768 - 266) / 2));

    x.destroyWindow(host);
    QVERIFY(closed.wait(20000));
    QCOMPARE(statusFile(dir), "[Transformadores]\r\nTransformado=0\r\n");
    QVERIFY(dialogs.errors.isEmpty());
}

void HostEmbedTest::handleOfNoWindowLeavesTheWindowOnItsOwn() {
    XClient x(display_);
    QVERIFY(x.ok());
    const xcb_window_t gone = x.createWindow(10, 10);
    x.destroyWindow(gone);
    TempDir dir;
    ScriptedDialogs dialogs;
    MainWindow form({"nada", hex(gone)}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    QCOMPARE(dialogs.errors, QStringList{"La ventana '" + hex(gone) + "' no existe."});
    QCOMPARE(form.session().launchArgCount, 0);
    QVERIFY(!(form.windowFlags() & Qt::FramelessWindowHint));

    form.show();
    QCOMPARE(form.windowHandle()->parent(), nullptr);
    QVERIFY(form.close());
    QCOMPARE(statusFile(dir), "(no status file)");
}

// The program itself, copied next to the status file it is to write.
void HostEmbedTest::programEndsAndReportsWhenTheHostGoes() {
    XClient x(display_);
    QVERIFY(x.ok());
    TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(LANTREVO_BIN_DIR) / "lantrevo", dir / "lantrevo");
    const xcb_window_t host = x.createWindow(800, 600);

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display_));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LANTREVO_DRIVE_C", qpath(dir.path()));
    tool.setProcessEnvironment(environment);
    tool.setWorkingDirectory(qpath(dir.path()));
    tool.start(qpath(dir / "lantrevo"), {"nada", hex(host)});
    QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));

    // Wait for the tool's window to appear inside the host's.
    std::vector<xcb_window_t> children;
    const QDeadlineTimer deadline(30000);
    while (children.empty() && tool.state() == QProcess::Running && !deadline.hasExpired()) {
        QThread::msleep(50);
        children = x.children(host);
    }
    QVERIFY2(children.size() == 1, tool.readAllStandardError().constData());
    QCOMPARE(x.title(children.front()), kCaption);

    x.destroyWindow(host);
    QVERIFY2(tool.waitForFinished(30000), "the tool outlived its host window");
    const QByteArray errors = tool.readAllStandardError();
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, errors.constData());
    QCOMPARE(statusFile(dir), "[Transformadores]\r\nTransformado=0\r\n");
}

int main(int argc, char* argv[]) {
    XServer server;
    if (!server.display().empty()) {
        qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    HostEmbedTest test(server.display());
    return QTest::qExec(&test, argc, argv);
}

#include "HostEmbedTest.moc"
