// Start-up of the tool: the window, given the command line, the status file
// and the help file next to the executable. Started by the Windows launcher
// of a host under Wine, the status file is the one beside the launcher, and
// the window embeds in the X11 window behind the host's Windows handle.
#include "app/DisplayCheck.h"
#include "app/MainWindow.h"
#include "app/SpanishTranslations.h"
#include "app/StatusFile.h"
#include "app/WineHandOver.h"
#include "app/WineHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    const lantrevo::WineHandOver wine = lantrevo::wineHandOverFromEnvironment();
    const bool hostedByWine = argc == 3 && (wine.host || !wine.error.empty());
    if (!lantrevo::canReachDisplay(argc, argv)) {
        std::fwrite(lantrevo::kNoDisplayMessage.data(), 1, lantrevo::kNoDisplayMessage.size(), stderr);
        return 1;
    }
    // Wine's windows are X11 windows, also in a Wayland session.
    if (hostedByWine && wine.host) qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    // Not the display name: Qt would append it to the window's caption.
    QApplication::setApplicationName(QStringLiteral("Lantrevo"));
    lantrevo::installSpanishTranslations(app);

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (hostedByWine && arguments.size() == 2) {
        if (!wine.error.empty()) std::fprintf(stderr, "lantrevo: %s\n", wine.error.c_str());
        arguments[1] =
            QString::fromStdString(lantrevo::embeddingHandleArgument(arguments[1].toStdString(), wine));
    }
    const QDir here(QCoreApplication::applicationDirPath());
    const QString statusFile = wine.statusFile
                                   ? QFile::decodeName(wine.statusFile->c_str())
                                   : here.filePath(QString::fromLatin1(lantrevo::kStatusFileName.data(),
                                                                       lantrevo::kStatusFileName.size()));
    lantrevo::MainWindow form(arguments, statusFile,
                              QFileInfo(statusFile).dir().filePath(QStringLiteral("SAGA.chm")));
    QObject::connect(&form, &lantrevo::MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    std::unique_ptr<lantrevo::WineHost> wineHost;
    if (hostedByWine && wine.host) wineHost = std::make_unique<lantrevo::WineHost>(form, *wine.host);
    form.show();
    if (wineHost) wineHost->start();
    return app.exec();
}
