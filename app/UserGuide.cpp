/*
 * Looks for the guide's index.html first relative to the program's directory, then in the
 * build-time install directory, and returns the first regular file's canonical path, or an empty
 * string.
 */
#include "app/UserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lantrevo {

QString findUserGuide() {
    const QStringList candidates = {
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../share/lantrevo/guia/index.html")),
        QStringLiteral(LANTREVO_GUIDE_INSTALL_DIR "/index.html"),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).canonicalFilePath();
    return {};
}

}  // namespace lantrevo
