// How long the person in front of a host under Wine waits for the tool:
// from the host's CreateProcess of Lantrevo.exe to the tool's file dialog on
// the screen, through the launcher, its shell wrapper and the Qt start-up.
// Runs the stand-in host of the Wine tests on a private Xvfb, in a fresh
// prefix, N times (10 by default); the first run, with cold caches, is shown
// apart.
#include "tests/support/TempDir.h"
#include "tests/support/XClient.h"
#include "tests/support/XServer.h"
#include "tests/wine/HostRun.h"
#include "tests/wine/WinePrefix.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace lantrevo::test;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    XServer server;
    if (const QString missing = missingWineTools(server.display()); !missing.isEmpty()) {
        std::fprintf(stderr, "lantrevo-wine-bench: missing %s\n", qPrintable(missing));
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    TempDir dir;
    WinePrefix prefix(dir.path(), server.display());
    if (!prefix.error().isEmpty()) {
        std::fprintf(stderr, "lantrevo-wine-bench: %s\n", qPrintable(prefix.error()));
        return 1;
    }
    std::filesystem::create_directories(prefix.driveC() / "MTEMP" / "SAGA");
    XClient x(server.display());

    std::vector<qint64> times;
    for (int run = 0; run <= runs; ++run) {
        HostRun host(prefix, {QStringLiteral("exportar")}, prefix.environment());
        const qint64 launched = host.waitFor(QStringLiteral("launch-time")).value_or(QString()).toLongLong();
        if (x.waitForWindow(QStringLiteral("Archivo XML"), kWineWaitMs) == XCB_NONE) {
            std::fprintf(stderr, "lantrevo-wine-bench: no file dialog\n%s\n", qPrintable(host.errors()));
            return 1;
        }
        const qint64 shown = QDateTime::currentMSecsSinceEpoch();
        // The host closes its window; the tool and the host's wait end with it.
        writeFile(prefix.launcherDirectory() / "command", "close");
        host.waitFor(QStringLiteral("exit-code"));
        times.push_back(shown - launched);
        std::printf("run %2d: %lld ms%s\n", run, static_cast<long long>(shown - launched),
                    run == 0 ? " (cold)" : "");
    }
    std::vector<qint64> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("CreateProcess to file dialog, %zu warm runs: min %lld ms, median %lld ms, max %lld ms\n",
                warm.size(), static_cast<long long>(warm.front()),
                static_cast<long long>(warm[warm.size() / 2]), static_cast<long long>(warm.back()));
    return 0;
}
