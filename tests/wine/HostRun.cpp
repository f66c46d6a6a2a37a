/*
 * Runs a test host under a Wine prefix and collects the name=value lines it prints, so a test can
 * wait for a value by name. The constructor starts the process, waitFor polls read until the name
 * appears, the process ends or time runs out, and the destructor kills a process still running.
 */
#include "tests/wine/HostRun.h"

#include <QDeadlineTimer>
#include <QThread>

namespace lantrevo::test {

HostRun::HostRun(const WinePrefix& prefix, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
    prefix.start(process_, QStringLiteral("C:\\Lantrevo\\TestHost.exe"),
                 QStringList{QStringLiteral("C:\\Lantrevo\\Lantrevo.exe")} + arguments, environment);
}

HostRun::~HostRun() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

std::optional<QString> HostRun::waitFor(const QString& name, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Read once more after the end: the last lines may come with it.
        const bool ended = process_.state() == QProcess::NotRunning;
        read();
        if (values_.contains(name)) return values_.value(name);
        if (ended || deadline.hasExpired()) return std::nullopt;
        process_.waitForReadyRead(50);
    }
}

QString HostRun::errors() {
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return errors_;
}

void HostRun::read() {
    output_ += process_.readAllStandardOutput();
    // Only whole lines are taken, so a partial last line waits in output_ for the next read; a
    // line without '=', or starting with it, is dropped, and a repeated name keeps the latest
    // value.
    for (qsizetype end; (end = output_.indexOf('\n')) >= 0; output_.remove(0, end + 1)) {
        const QString line = QString::fromUtf8(output_.left(end)).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) values_.insert(line.left(equals), line.mid(equals + 1));
    }
}

}  // namespace lantrevo::test
