// Start-up of the tool: the window, given the command line, the status file
// and the help file next to the executable.
#include "DisplayCheck.h"
#include "MainWindow.h"
#include "SpanishTranslations.h"
#include "StatusFile.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (!lantrevo::canReachDisplay(argc, argv)) {
        std::fwrite(lantrevo::kNoDisplayMessage.data(), 1, lantrevo::kNoDisplayMessage.size(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // Not the display name: Qt would append it to the window's caption.
    QApplication::setApplicationName(QStringLiteral("Lantrevo"));
    lantrevo::installSpanishTranslations(app);

    const QDir here(QCoreApplication::applicationDirPath());
    lantrevo::MainWindow form(QCoreApplication::arguments().mid(1),
                          here.filePath(QString::fromLatin1(lantrevo::kStatusFileName.data(),
                                                            lantrevo::kStatusFileName.size())),
                          here.filePath(QStringLiteral("SAGA.chm")));
    QObject::connect(&form, &lantrevo::MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    return app.exec();
}
