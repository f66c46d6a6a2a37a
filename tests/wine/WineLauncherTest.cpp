// The hand-off from a host under Wine, end to end: on Xvfb and in a fresh
// Wine prefix, a stand-in timetabler (TestHost.exe) starts Lantrevo.exe in
// its panel the way the timetabler does, and the test plays the person in
// front of it with xdotool. Also the launcher alone: what it hands the Linux
// program, how it waits, and how it fails.
//
// Without Wine, Xvfb or xdotool (or the window manager asked for with
// LANTREVO_TEST_WINDOW_MANAGER) the test is skipped, and fails when CI=true.
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"
#include "tests/support/XClient.h"
#include "tests/support/XServer.h"
#include "tests/wine/HostRun.h"
#include "tests/wine/WinePrefix.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

using lantrevo::test::HostRun;
using lantrevo::test::readFile;
using lantrevo::test::TempDir;
using lantrevo::test::WinePrefix;
using lantrevo::test::writeFile;
using lantrevo::test::XClient;
using lantrevo::test::XServer;

namespace fs = std::filesystem;

namespace {

const QString kCaption = QStringLiteral("Exportar e importar datos entre Merivane y SAGA");
const QString kDialogTitle = QStringLiteral("Archivo XML");
const QString kLauncher = QStringLiteral("C:\\Lantrevo\\Lantrevo.exe");
constexpr int kToolWidth = 632;
constexpr int kToolHeight = 266;
constexpr int kWaitMs = lantrevo::test::kWineWaitMs;

// The host's INI file, with more in it than the status.
const char kHostIni[] =
    "; horario\r\n[General]\r\nCurso=2024-2025\r\n[Transformadores]\r\nTransformado=5\r\nUltimo=exportar\r\n";

const char* const kExchangeTables[] = {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF",
                                       "GRUPOST.DBF",  "ASIGT.DBF", "DIASHORAST.DBF"};

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Away from every window, so that keys go to the X input focus alone.
bool pointerAway() { return xdotool({"mousemove", "1010", "750"}); }

QRect parseArea(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return {};
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// What the recording stand-in for the Linux program saw: its arguments and
// the variables the launcher hands over.
struct Recorded {
    QStringList arguments;
    QMap<QString, QString> variables;
};

const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s\\0' \"$@\" > \"$LANTREVO_TEST_RECORD.args\"\n"
    "{\n"
    "  printf 'LANTREVO_HOST_X11_WINDOW=%s\\n' \"${LANTREVO_HOST_X11_WINDOW-(unset)}\"\n"
    "  printf 'LANTREVO_HOST_X11_DESKTOP=%s\\n' \"${LANTREVO_HOST_X11_DESKTOP-(unset)}\"\n"
    "  printf 'LANTREVO_HOST_CLIENT_AREA=%s\\n' \"${LANTREVO_HOST_CLIENT_AREA-(unset)}\"\n"
    "  printf 'LANTREVO_DRIVE_C=%s\\n' \"${LANTREVO_DRIVE_C-(unset)}\"\n"
    "  printf 'LANTREVO_STATUS_FILE=%s\\n' \"${LANTREVO_STATUS_FILE-(unset)}\"\n"
    "} > \"$LANTREVO_TEST_RECORD.env\"\n"
    "exit 7\n";

Recorded readRecord(const fs::path& record) {
    Recorded recorded;
    const std::string args = readFile(record.string() + ".args");
    for (const QByteArray& argument : QByteArray::fromStdString(args).split('\0'))
        recorded.arguments << argument;
    recorded.arguments.removeLast();  // after the last terminator
    for (const QString& line : QString::fromStdString(readFile(record.string() + ".env")).split('\n')) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) recorded.variables.insert(line.left(equals), line.mid(equals + 1));
    }
    return recorded;
}

fs::path writeScript(const fs::path& dir, const std::string& name, const std::string& body) {
    const fs::path script = dir / name;
    writeFile(script, body);
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The window manager the runs are made under (LANTREVO_TEST_WINDOW_MANAGER);
// empty for a bare X server.
QString windowManagerName() { return qEnvironmentVariable("LANTREVO_TEST_WINDOW_MANAGER"); }

// Waits until the window manager has taken the screen.
bool waitForWindowManager(const std::string& display) {
    XClient x(display);
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (x.ok() && x.screenIsManaged()) return true;
        QTest::qWait(100);
    }
    return false;
}

}  // namespace

class WineLauncherTest : public QObject {
    Q_OBJECT

public:
    explicit WineLauncherTest(std::string display) : display_(std::move(display)), x_(display_) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void exportRunsEmbeddedAndReportsToTheHost();
    void keysReachTheToolFromTheStart();
    void aClickGivesTheToolTheKeyboard();
    void toolIsShownAgainAfterTheHostRepaints();
    void hostClosingEndsTheToolAndTheWait();
    void launcherHandsOverWhatOnlyWindowsKnows();
    void launcherPassesArgumentsThrough_data();
    void launcherPassesArgumentsThrough();
    void launcherFailures_data();
    void launcherFailures();

private:
    fs::path statusFile() const { return prefix_->launcherDirectory() / "Merivane.ini"; }
    QString status() const { return QString::fromStdString(readFile(statusFile())); }
    void writeCommand(const char* command) const {
        writeFile(prefix_->launcherDirectory() / "command", command);
    }
    xcb_window_t hostWindow(HostRun& host);

    std::string display_;
    XClient x_;
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<WinePrefix> prefix_;
};

void WineLauncherTest::initTestCase() {
    QVERIFY(x_.ok());
    dir_ = std::make_unique<TempDir>();
    prefix_ = std::make_unique<WinePrefix>(dir_->path(), display_);
    QVERIFY2(prefix_->error().isEmpty(), qPrintable(prefix_->error()));
}

void WineLauncherTest::cleanupTestCase() { prefix_.reset(); }

// Each test starts with the sample school's document alone in C:\MTEMP and
// the host's INI file as the host left it.
void WineLauncherTest::init() {
    const fs::path exchange = prefix_->driveC() / "MTEMP";
    fs::remove_all(exchange);
    fs::create_directories(exchange / "SAGA");
    fs::copy_file(fs::path(LANTREVO_EXAMPLES_DIR) / "drive_c" / "MTEMP" / "SAGA" / "escola.xml",
                  exchange / "SAGA" / "escola.xml");
    writeFile(statusFile(), kHostIni);
    fs::remove(prefix_->launcherDirectory() / "command");
    QVERIFY(pointerAway());
}

xcb_window_t WineLauncherTest::hostWindow(HostRun& host) {
    const std::optional<QString> window = host.waitFor(QStringLiteral("host-x11-window"));
    return window ? window->toUInt(nullptr, 16) : XCB_NONE;
}

void WineLauncherTest::exportRunsEmbeddedAndReportsToTheHost() {
    HostRun host(*prefix_, {"exportar"}, prefix_->environment());
    const xcb_window_t hostX11 = hostWindow(host);
    QVERIFY2(hostX11 != XCB_NONE, qPrintable(host.errors()));
    const QRect panel = parseArea(host.waitFor(QStringLiteral("panel-area")).value_or(QString()));
    QVERIFY(panel.isValid());
    const xcb_window_t dialog = x_.waitForWindow(kDialogTitle, kWaitMs);
    const qint64 seen = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(dialog != XCB_NONE, qPrintable(host.errors()));
    std::printf("start-up, from the host's CreateProcess to the file dialog: %lld ms\n",
                seen - host.waitFor(QStringLiteral("launch-time")).value_or(QString()).toLongLong());

    // A window manager puts the host's window in a frame of its own.
    if (!windowManagerName().isEmpty()) QVERIFY(x_.parent(hostX11) != x_.root());

    // The tool sits in the host's X11 window, centred in the panel.
    const xcb_window_t tool = x_.findWindow(kCaption);
    QVERIFY(tool != XCB_NONE);
    QVERIFY(x_.isDescendant(tool, hostX11));
    const QPoint panelOrigin = x_.translate(x_.root(), hostX11, panel.topLeft());
    QCOMPARE(x_.translate(tool, hostX11, QPoint(0, 0)),
             panelOrigin + QPoint((panel.width() - kToolWidth) / 2, (panel.height() - kToolHeight) / 2));

    // The dialog opens in the prefix's C:\MTEMP\SAGA: the name alone finds the document.
    QTRY_COMPARE_WITH_TIMEOUT(x_.inputFocus(), dialog, 10000);
    QVERIFY(xdotool({"type", "--delay", "20", "escola.xml"}));
    QVERIFY(xdotool({"key", "Return"}));
    // "Proceso finalizado", in a box with the program's name, takes the keyboard.
    QTRY_COMPARE_WITH_TIMEOUT(x_.title(x_.inputFocus()), QStringLiteral("Lantrevo"), kWaitMs);
    QVERIFY(xdotool({"key", "Return"}));

    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("0"));
    QCOMPARE(host.waitFor(QStringLiteral("Transformado")), QStringLiteral("1"));
    QCOMPARE(status(), QString::fromLatin1(kHostIni).replace("Transformado=5", "Transformado=1"));
    for (const char* table : kExchangeTables)
        QVERIFY2(fs::exists(prefix_->driveC() / "MTEMP" / table), table);
}

// With the pointer away, a key reaches the tool only through the X input
// focus, which the tool has to take itself: Wine gives it none.
void WineLauncherTest::keysReachTheToolFromTheStart() {
    HostRun host(*prefix_, {"nada"}, prefix_->environment());
    QVERIFY2(hostWindow(host) != XCB_NONE, qPrintable(host.errors()));
    const xcb_window_t tool = x_.waitForWindow(kCaption, kWaitMs);
    QVERIFY2(tool != XCB_NONE, qPrintable(host.errors()));
    QTRY_COMPARE_WITH_TIMEOUT(x_.inputFocus(), tool, 10000);
    // Alt+S: "&Salir".
    QVERIFY(xdotool({"key", "alt+s"}));
    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("0"));
    QCOMPARE(host.waitFor(QStringLiteral("Transformado")), QStringLiteral("0"));
}

void WineLauncherTest::aClickGivesTheToolTheKeyboard() {
    HostRun host(*prefix_, {"nada"}, prefix_->environment());
    const xcb_window_t hostX11 = hostWindow(host);
    QVERIFY2(hostX11 != XCB_NONE, qPrintable(host.errors()));
    const xcb_window_t tool = x_.waitForWindow(kCaption, kWaitMs);
    QVERIFY2(tool != XCB_NONE, qPrintable(host.errors()));
    QTRY_COMPARE_WITH_TIMEOUT(x_.inputFocus(), tool, 10000);

    // The host takes the keyboard: the key is the host's, the tool stays.
    x_.setInputFocus(hostX11);
    QTest::qWait(300);
    QCOMPARE(x_.inputFocus(), hostX11);
    QVERIFY(xdotool({"key", "alt+s"}));
    QCOMPARE(host.waitFor(QStringLiteral("exit-code"), 1500), std::nullopt);

    QVERIFY(xdotool({"mousemove", "--window", QString::number(tool), "20", "200", "click", "1"}));
    QVERIFY(pointerAway());
    QTRY_COMPARE_WITH_TIMEOUT(x_.inputFocus(), tool, 10000);
    QVERIFY(xdotool({"key", "alt+s"}));
    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("0"));
}

// Wine copies the host's panel over the tool when the host repaints it, and
// tells X nothing but damage. The panel is red, and blue once repainted.
void WineLauncherTest::toolIsShownAgainAfterTheHostRepaints() {
    HostRun host(*prefix_, {"nada"}, prefix_->environment());
    const xcb_window_t hostX11 = hostWindow(host);
    QVERIFY2(hostX11 != XCB_NONE, qPrintable(host.errors()));
    const xcb_window_t tool = x_.waitForWindow(kCaption, kWaitMs);
    QVERIFY2(tool != XCB_NONE, qPrintable(host.errors()));
    const QColor red(255, 0, 0);
    const QPoint points[] = {QPoint(5, 5), QPoint(600, 250)};
    QColor drawn[2];
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT((drawn[i] = x_.pixel(tool, points[i])) != red, 10000);
        // Settled: the same colour a moment later.
        QTest::qWait(300);
        drawn[i] = x_.pixel(tool, points[i]);
        QVERIFY(drawn[i] != red);
    }

    // Wine puts a window's paint on the screen a moment after the host has
    // painted, all of it at once: the panel beside the tool turning blue
    // means the tool has been painted over too.
    const QPoint besideTool = x_.translate(tool, hostX11, QPoint(-5, -5));
    QCOMPARE(x_.pixel(hostX11, besideTool), red);
    writeCommand("repaint");
    QCOMPARE(host.waitFor(QStringLiteral("repainted")), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(x_.pixel(hostX11, besideTool), QColor(0, 0, 255), 10000);
    for (int i = 0; i < 2; ++i) QTRY_COMPARE_WITH_TIMEOUT(x_.pixel(tool, points[i]), drawn[i], 10000);
    QTest::qWait(500);
    for (int i = 0; i < 2; ++i) QCOMPARE(x_.pixel(tool, points[i]), drawn[i]);

    QVERIFY(xdotool({"key", "alt+s"}));
    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("0"));
}

// The tool waits in its file dialog when the host's window goes: X takes the
// tool's window with it, the tool ends, and so does the host's wait.
void WineLauncherTest::hostClosingEndsTheToolAndTheWait() {
    HostRun host(*prefix_, {"exportar"}, prefix_->environment());
    QVERIFY2(hostWindow(host) != XCB_NONE, qPrintable(host.errors()));
    QVERIFY2(x_.waitForWindow(kDialogTitle, kWaitMs) != XCB_NONE, qPrintable(host.errors()));

    writeCommand("close");
    QCOMPARE(host.waitFor(QStringLiteral("host-window")), QStringLiteral("destroyed"));
    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("0"));
    QCOMPARE(x_.findWindow(kDialogTitle), XCB_NONE);
    // The export's run ends as one that found no file.
    QCOMPARE(host.waitFor(QStringLiteral("Transformado")), QStringLiteral("-1"));
}

void WineLauncherTest::launcherHandsOverWhatOnlyWindowsKnows() {
    const fs::path record = dir_->path() / "handed";
    QProcessEnvironment environment = prefix_->environment();
    environment.insert("LANTREVO_PROGRAM", qpath(writeScript(dir_->path(), "record.sh", kRecorder)));
    environment.insert("LANTREVO_TEST_RECORD", qpath(record));
    HostRun host(*prefix_, {"Exportar"}, environment);
    const std::optional<QString> panel = host.waitFor(QStringLiteral("panel"));
    QVERIFY2(panel, qPrintable(host.errors()));
    // The Linux program's exit code is the launcher's.
    QCOMPARE(host.waitFor(QStringLiteral("exit-code")), QStringLiteral("7"));

    const Recorded seen = readRecord(record);
    QCOMPARE(seen.arguments, (QStringList{"Exportar", *panel}));
    QCOMPARE(seen.variables.value("LANTREVO_HOST_X11_WINDOW"),
             host.waitFor(QStringLiteral("host-x11-window")));
    QCOMPARE(seen.variables.value("LANTREVO_HOST_CLIENT_AREA"), host.waitFor(QStringLiteral("panel-area")));
    QCOMPARE(seen.variables.value("LANTREVO_HOST_X11_DESKTOP"), QStringLiteral("(unset)"));
    QCOMPARE(fs::canonical(seen.variables.value("LANTREVO_DRIVE_C").toStdString()),
             fs::canonical(prefix_->driveC()));
    const fs::path status = seen.variables.value("LANTREVO_STATUS_FILE").toStdString();
    QCOMPARE(status.filename(), fs::path("Merivane.ini"));
    QCOMPARE(fs::canonical(status.parent_path()), fs::canonical(prefix_->launcherDirectory()));
}

void WineLauncherTest::launcherPassesArgumentsThrough_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("standalone, awkward arguments")
        << QStringList{"a b", "c\"d", "e\\", "", "f\\\\\"g", "ñandú", "%PATH%"};
    QTest::newRow("one argument") << QStringList{"exportar"};
    QTest::newRow("handle 0, host-started without a window") << QStringList{"IMPORTAR", "0"};
    QTest::newRow("handle the tool refuses") << QStringList{"exportar", "0x1005E"};
    QTest::newRow("handle above 32 bits") << QStringList{"exportar", "100000000"};
}

// Whatever does not name a window is the Linux program's to judge.
void WineLauncherTest::launcherPassesArgumentsThrough() {
    QFETCH(QStringList, arguments);
    const fs::path record = dir_->path() / "passed";
    QProcessEnvironment environment = prefix_->environment();
    environment.insert("LANTREVO_PROGRAM", qpath(writeScript(dir_->path(), "record.sh", kRecorder)));
    environment.insert("LANTREVO_TEST_RECORD", qpath(record));
    // Values of the caller's own are no hand-over.
    environment.insert("LANTREVO_HOST_X11_WINDOW", "123");
    QProcess launcher;
    prefix_->start(launcher, qpath(prefix_->launcherDirectory() / "Lantrevo.exe"), arguments, environment);
    QVERIFY(launcher.waitForFinished(kWaitMs));
    QCOMPARE(launcher.exitCode(), 7);

    const Recorded seen = readRecord(record);
    QCOMPARE(seen.arguments, arguments);
    for (const char* unset :
         {"LANTREVO_HOST_X11_WINDOW", "LANTREVO_HOST_X11_DESKTOP", "LANTREVO_HOST_CLIENT_AREA"})
        QCOMPARE(seen.variables.value(unset), QStringLiteral("(unset)"));
    QCOMPARE(fs::canonical(seen.variables.value("LANTREVO_DRIVE_C").toStdString()),
             fs::canonical(prefix_->driveC()));
    QVERIFY(seen.variables.value("LANTREVO_STATUS_FILE").endsWith("/Lantrevo/Merivane.ini"));
}

void WineLauncherTest::launcherFailures_data() {
    QTest::addColumn<bool>("throughHost");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("program");  // a script body, or a path when it starts with "/"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // empty: none

    QTest::newRow("handle of no window")
        << false << QStringList{"exportar", "7FFE0000"} << QString() << 121
        << "Lantrevo.exe: El identificador '7FFE0000' no corresponde a ninguna ventana.";
    QTest::newRow("window without an X11 window")
        << true << QStringList{"exportar", "message-window"} << QString() << 122 << "no tiene ventana X11";
    QTest::newRow("Linux program missing")
        << false << QStringList{"exportar", "0"} << "/nonexistent/lantrevo" << 123
        << "No se encuentra el programa Lantrevo de Linux '/nonexistent/lantrevo'";
    QTest::newRow("Linux program killed") << false << QStringList{"nada", "0"} << "kill -KILL $$" << 128 + 9
                                          << "ha terminado de forma anormal (señal 9)";
    QTest::newRow("shell lost before the program ended")
        << false << QStringList{"nada", "0"} << "kill -KILL $PPID; sleep 2" << 125
        << "ha terminado sin dar su resultado";
    QTest::newRow("program's own exit code")
        << false << QStringList{"nada", "0"} << "exit 3" << 3 << QString();
}

void WineLauncherTest::launcherFailures() {
    QFETCH(bool, throughHost);
    QFETCH(QStringList, arguments);
    QFETCH(QString, program);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QProcessEnvironment environment = prefix_->environment();
    if (program.startsWith('/'))
        environment.insert("LANTREVO_PROGRAM", program);
    else if (!program.isEmpty())
        environment.insert(
            "LANTREVO_PROGRAM",
            qpath(writeScript(dir_->path(), "program.sh", "#!/bin/sh\n" + program.toStdString() + "\n")));

    int code = -1;
    QString errors;
    if (throughHost) {
        HostRun host(*prefix_, arguments, environment);
        code = host.waitFor(QStringLiteral("exit-code")).value_or("-1").toInt();
        errors = host.errors();
    } else {
        QProcess launcher;
        prefix_->start(launcher, kLauncher, arguments, environment);
        QVERIFY(launcher.waitForFinished(kWaitMs));
        code = launcher.exitCode();
        errors = QString::fromUtf8(launcher.readAllStandardError());
    }
    QCOMPARE(code, exitCode);
    if (message.isEmpty())
        QVERIFY2(!errors.contains("Lantrevo.exe:"), qPrintable(errors));
    else
        QVERIFY2(errors.contains(message), qPrintable(errors));
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    XServer server;
    QString missing = lantrevo::test::missingWineTools(server.display());
    if (const QString manager = windowManagerName();
        !manager.isEmpty() && QStandardPaths::findExecutable(manager).isEmpty())
        missing += (missing.isEmpty() ? "" : ", ") + manager;
    if (!missing.isEmpty()) return lantrevo::test::exitForMissing(missing.toStdString());
    // For xdotool, and every other X client the test starts.
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    // On a desktop a window manager frames the host's window: the same
    // runs, with one managing the screen.
    QProcess windowManager;
    if (const QString manager = windowManagerName(); !manager.isEmpty()) {
        windowManager.start(manager, {});
        if (!windowManager.waitForStarted() || !waitForWindowManager(server.display())) {
            std::fprintf(stderr, "FAIL: the window manager %s did not start\n", qPrintable(manager));
            return 1;
        }
    }
    const int failed = [&] {
        WineLauncherTest test(server.display());
        return QTest::qExec(&test, argc, argv);
    }();
    windowManager.terminate();
    windowManager.waitForFinished();
    return failed;
}

#include "WineLauncherTest.moc"
