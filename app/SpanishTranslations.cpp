#include "app/SpanishTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lantrevo {

bool installSpanishTranslations(QCoreApplication& app) {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* translator = new QTranslator(&app);
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), directory) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qWarning(
            "lantrevo: no se encuentran las traducciones de Qt al español en %s (paquete "
            "qt6-translations-l10n); los diálogos de Qt se verán en inglés",
            qPrintable(directory));
        return false;
    }
    return true;
}

}  // namespace lantrevo
