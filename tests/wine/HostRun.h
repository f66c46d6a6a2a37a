// A run of the stand-in timetabler (TestHost.exe) in a Wine prefix, and the
// "name=value" lines it prints as it goes: its windows, when it started
// Lantrevo.exe, the exit code its wait returned, the status it read.
#pragma once

#include "tests/support/XClient.h"
#include "tests/wine/WinePrefix.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace lantrevo::test {

// Long enough for a loaded machine; the runs themselves take seconds.
inline constexpr int kWineWaitMs = 60000;

class HostRun {
public:
    // arguments: what follows the launcher's path on the host's command
    // line, the verb and optionally the handle to pass.
    HostRun(const WinePrefix& prefix, const QStringList& arguments, const QProcessEnvironment& environment);
    // Kills the host when it is still running; Wine then destroys its
    // windows, and the tool ends with them.
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // The value the host printed for name; nothing when it ended, or the
    // time ran out, without printing it.
    std::optional<QString> waitFor(const QString& name, int timeoutMs = kWineWaitMs);
    // What the host, the launcher and the tool wrote on stderr so far.
    QString errors();

private:
    void read();

    QProcess process_;
    QByteArray output_;
    QString errors_;
    QMap<QString, QString> values_;
};

}  // namespace lantrevo::test
