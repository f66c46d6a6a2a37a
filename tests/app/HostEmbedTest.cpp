// The hand-off from the host on a real X server: the test starts Xvfb, plays
// the host with a window of its own, and checks that the tool embeds in it,
// refuses a handle that names no window, and ends and reports when the host
// window goes away.
#include "app/MainWindow.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/XClient.h"
#include "tests/support/XvfbTestMain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using lantrevo::MainWindow;
using lantrevo::test::ScriptedDialogs;
using lantrevo::test::TempDir;
using lantrevo::test::XClient;

namespace {

const QString kCaption = QStringLiteral("Exportar e importar datos entre Merivane y SAGA");

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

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
    void embedsInTheHostAndClosesWithIt();
    void handleOfNoWindowLeavesTheWindowOnItsOwn();
    void programEndsAndReportsWhenTheHostGoes();

private:
    std::string display_;
};

void HostEmbedTest::embedsInTheHostAndClosesWithIt() {
    XClient x(display_);
    QVERIFY(x.ok());
    const xcb_window_t host = x.createWindow(800, 600);
    TempDir dir;
    ScriptedDialogs dialogs;
    MainWindow form({"nada", hex(host)}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
    QCOMPARE(form.launch(), lantrevo::Launch::ByHost);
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
    QCOMPARE(form.launch(), lantrevo::Launch::Standalone);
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

int main(int argc, char* argv[]) { return lantrevo::test::execUnderXvfb<HostEmbedTest>(argc, argv); }

#include "HostEmbedTest.moc"
