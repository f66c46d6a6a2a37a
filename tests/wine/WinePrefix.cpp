/*
 * Sets up a private Wine prefix for tests and runs Windows programs in it. The constructor
 * initialises the prefix with wineboot, waits for wineserver to finish writing it, checks that
 * drive_c/windows exists, then copies the two built programs into launcherDirectory(). A failure
 * is stored in error_ rather than thrown, so callers check error() before using the prefix.
 * environment() points every child at this prefix and display, and the constructor, destructor and
 * start() all depend on it; the destructor kills the prefix's wineserver.
 */
#include "tests/wine/WinePrefix.h"

#include <QStandardPaths>

#include <system_error>

namespace lantrevo::test {

namespace {

// Each of the two boot steps gets up to 180000 ms, three minutes, on its own.
constexpr int kBootTimeoutMs = 180000;

// Goes through path::string(), the native narrow form of the path.
QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// Tools are looked up on PATH, and an empty display counts as having no X server, reported as
// Xvfb. The result is a comma-separated list such as "xdotool, Xvfb", or empty.
QString missingWineTools(const std::string& display) {
    QStringList missing;
    for (const char* tool : {"wine", "wineboot", "wineserver", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (display.empty()) missing << QStringLiteral("Xvfb");
    // The built programs are checked by their build paths, not looked up on PATH.
    for (const char* built : {LANTREVO_LAUNCHER, LANTREVO_WINE_TEST_HOST})
        if (!std::filesystem::exists(built)) missing << QString::fromLatin1(built);
    return missing.join(QStringLiteral(", "));
}

WinePrefix::WinePrefix(const std::filesystem::path& directory, const std::string& display)
    : prefix_(directory / "prefix"), display_(display) {
    QProcess boot;
    boot.setProcessEnvironment(environment());
    boot.start(QStringLiteral("wineboot"), {QStringLiteral("--init")});
    // wineboot returns before the prefix's services have finished writing
    // it; the server ends when they have.
    QProcess wait;
    // wineserver --wait runs only after wineboot ends in time with exit code 0; in every case the
    // directory check below decides success.
    if (boot.waitForFinished(kBootTimeoutMs) && boot.exitCode() == 0) {
        wait.setProcessEnvironment(environment());
        wait.start(QStringLiteral("wineserver"), {QStringLiteral("--wait")});
        wait.waitForFinished(kBootTimeoutMs);
    }
    // The prefix counts as made only when drive_c/windows exists; the error then quotes whatever
    // wineboot wrote on stderr.
    if (!std::filesystem::is_directory(driveC() / "windows")) {
        error_ = QStringLiteral("wineboot did not make a prefix: ") +
                 QString::fromLocal8Bit(boot.readAllStandardError());
        return;
    }
    // The error_code overloads keep filesystem failures from throwing, so they end up in error_
    // instead.
    std::error_code ec;
    std::filesystem::create_directories(launcherDirectory(), ec);
    std::filesystem::copy_file(LANTREVO_LAUNCHER, launcherDirectory() / "Lantrevo.exe", ec);
    // TestHost.exe is copied only when Lantrevo.exe was. copy_file with default options fails when
    // the target already exists.
    if (!ec) std::filesystem::copy_file(LANTREVO_WINE_TEST_HOST, launcherDirectory() / "TestHost.exe", ec);
    if (ec)
        error_ = QStringLiteral("cannot copy the Windows programs: ") + QString::fromStdString(ec.message());
}

// With WINEPREFIX set, wineserver --kill ends only this prefix's processes; it gets up to 30
// seconds.
WinePrefix::~WinePrefix() {
    QProcess kill;
    kill.setProcessEnvironment(environment());
    kill.start(QStringLiteral("wineserver"), {QStringLiteral("--kill")});
    kill.waitForFinished(30000);
}

std::filesystem::path WinePrefix::driveC() const { return prefix_ / "drive_c"; }

QProcessEnvironment WinePrefix::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), qpath(prefix_));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_));
    environment.insert(QStringLiteral("LANTREVO_PROGRAM"), QStringLiteral(LANTREVO_BIN_DIR "/lantrevo"));
    environment.insert(QStringLiteral("LANTREVO_LAUNCHER_MESSAGES"), QStringLiteral("stderr"));
    // These variables are removed so no value from the test run's own environment reaches Wine; a
    // test sets any it needs in the environment it passes to start().
    for (const char* handedOver : {"LANTREVO_DRIVE_C", "LANTREVO_STATUS_FILE", "LANTREVO_HOST_X11_WINDOW",
                                   "LANTREVO_HOST_X11_DESKTOP", "LANTREVO_HOST_CLIENT_AREA"})
        environment.remove(QString::fromLatin1(handedOver));
    return environment;
}

void WinePrefix::start(QProcess& process, const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) const {
    process.setProcessEnvironment(environment);
    // The program is wine's first argument and the given arguments follow. The process is only
    // started; the caller waits on it.
    process.start(QStringLiteral("wine"), QStringList{program} + arguments);
}

}  // namespace lantrevo::test
