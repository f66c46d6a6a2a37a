// A fresh Wine prefix of a test's own, on the test's X server, with the
// launcher and the stand-in host copied into C:\Lantrevo. Creating one takes
// Wine some ten seconds, so a test program makes one and shares it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace lantrevo::test {

// What the Wine tests need and where it is missing; empty when all is there.
QString missingWineTools(const std::string& display);

class WinePrefix {
public:
    WinePrefix(const std::filesystem::path& directory, const std::string& display);
    // Ends every Wine process of the prefix.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Why the prefix could not be made; empty when it was.
    const QString& error() const { return error_; }
    // The prefix's drive C on the Unix side.
    std::filesystem::path driveC() const;
    // Where Lantrevo.exe and TestHost.exe are, and the host reads Merivane.ini.
    std::filesystem::path launcherDirectory() const { return driveC() / "Lantrevo"; }

    // The environment Wine runs in: this prefix, the test's display, no
    // prompts for Mono or Gecko, no debug output. The Linux program the
    // launcher starts is the one just built, and the launcher reports its
    // errors on stderr instead of in a box no one would close.
    QProcessEnvironment environment() const;

    // Starts `wine program arguments...`.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) const;

private:
    std::filesystem::path prefix_;
    std::string display_;
    QString error_;
};

}  // namespace lantrevo::test
