// Qt's own texts in Spanish, the one language of the tool: the buttons and
// labels of the file dialog ("Abrir", "Cancelar", "Buscar en:") and of the
// standard message boxes.
#pragma once

class QCoreApplication;

namespace lantrevo {

// Loads Qt's Spanish translations (Debian's qt6-translations-l10n) into app
// and makes Spanish the default locale of dates and numbers in Qt's dialogs.
// Returns false, after a warning on stderr, when they are not installed.
bool installSpanishTranslations(QCoreApplication& app);

}  // namespace lantrevo
