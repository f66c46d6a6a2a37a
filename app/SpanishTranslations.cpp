#include "app/SpanishTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace lantrevo {

namespace {

// The texts Qt 6 words in a context that Qt's Spanish translations do not
// have yet: the file dialog's "Tipo" column ("Folder") and its neighbours,
// which Qt 5 had under QFileDialog. Every other text falls through to the
// translators installed before this one.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char* english;
            const char* spanish;
        } kTexts[] = {
            {"Folder", "Carpeta"},      {"File Folder", "Carpeta"},     {"Drive", "Unidad"},
            {"File", "Archivo"},        {"Shortcut", "Acceso directo"}, {"Alias", "Alias"},
            {"Unknown", "Desconocido"},
        };
        for (const auto& text : kTexts)
            if (std::strcmp(sourceText, text.english) == 0) return QString::fromUtf8(text.spanish);
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

bool installSpanishTranslations(QCoreApplication& app) {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* translator = new QTranslator(&app);
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool loaded = translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), directory) &&
                        QCoreApplication::installTranslator(translator);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    if (!loaded) {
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
