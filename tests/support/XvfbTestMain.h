// The main of a Qt Test program whose tests need a real X server: an Xvfb of
// its own, with Qt pointed at it. Without Xvfb the program cannot run at all:
// it is skipped on a developer's machine and fails in continuous integration.
#pragma once

#include "tests/support/RequiredInCi.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QByteArray>
#include <QTest>

namespace lantrevo::test {

// Test is a QObject of test slots built from the display's name (":N").
template <typename Test>
int execUnderXvfb(int argc, char* argv[]) {
    XServer server;
    if (server.display().empty()) return exitForMissing("Xvfb (it could not be started)");
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Test test(server.display());
    return QTest::qExec(&test, argc, argv);
}

}  // namespace lantrevo::test
