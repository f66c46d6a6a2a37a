/*
 * Builds the Spanish sentences a run shows the person, grouped by the stage that fails: the
 * exchange tables, replacing the set of tables, the document, drive C and the exchange directory,
 * the export, the import, the timetable page, and calls made in the wrong order. Each function
 * returns a new string from its arguments and keeps no state. Many compose others: quoted and
 * systemErrorText come from FileErrors, and several messages here extend a shorter one. For
 * example, timetableTableNotFound adds advice to tableNotFound, and cannotSaveTableAfterReplacing
 * extends cannotSaveTable.
 */
#include "exchange/Messages.h"

#include "exchange/DriveCSearch.h"
#include "exchange/DriveCSetting.h"
#include "exchange/ExchangeTables.h"
#include "exchange/FileErrors.h"
#include "exchange/SagaNames.h"
#include "exchange/XmlFaultWords.h"

#include <cerrno>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

// Shared start for table messages, "La tabla " plus the name, so that callers continue the
// sentence with a verb.
std::string theTable(std::string_view table) { return "La tabla " + std::string(table); }

std::string valueProblem(ValueProblem problem) {
    switch (problem) {
    case ValueProblem::NotFloatingPoint:
        return "no es un valor de punto flotante válido";
    case ValueProblem::NotInteger:
        return "no es un valor entero válido";
    case ValueProblem::OutOfIntegerRange:
        return "está fuera del rango de los enteros";
    }
    // Reached only for a value outside the three enumerators. The empty clause leaves the rest of
    // invalidValue's sentence in place.
    return {};
}

std::string notADocument(const fs::path& path, std::string_view what) {
    // The kind of file goes between "es" and the closing clause, so each documentIs... function
    // supplies only a noun phrase.
    return quoted(path) + " es " + std::string(what) + ", no un documento de SAGA";
}

// The encoding a document declares is the one it should be saved in; the
// one its bytes are in is what the declaration should say instead.
std::string encodingFailure(const fs::path& path, const XmlEncodingError& e) {
    // All three cases share these parts. The declaration to paste is built from the likely
    // encoding, not from the declared one.
    const std::string file = "El archivo " + quoted(path);
    const std::string line = " (línea " + std::to_string(e.line()) + ")";
    const std::string likely = "; parece estar en " + e.likely();
    const std::string declaration = "encoding=\"" + e.likely() + "\"";
    const std::string bytes = encodingBytesWords(e);
    // The byte detail is appended only when encodingBytesWords has something to say. The
    // unknown-encoding case leaves it out even then.
    const std::string detail = bytes.empty() ? "" : ": " + bytes;
    // With no declaration, the message advises adding one or saving the file as UTF-8.
    if (!e.declared())
        return file + " no declara su codificación y no está en UTF-8" + line + likely + ": añada " +
               declaration + " a su declaración <?xml ...?> o guárdelo en UTF-8" + detail;
    const std::string& declared = *e.declared();
    // When the declared name is not recognised, the only remedy offered is a corrected
    // declaration.
    if (!e.known())
        return file + " declara la codificación '" + declared + "', que no se conoce" + line + likely +
               ": corrija su declaración (" + declaration + ")";
    // A known but wrong declaration, for example ISO-8859-1 with bytes that look like UTF-8, gives
    // "...declara la codificación ISO-8859-1 pero no está en ISO-8859-1 (línea n); parece estar en
    // UTF-8: corrija su declaración (encoding="UTF-8") o guárdelo en ISO-8859-1".
    return file + " declara la codificación " + declared + " pero no está en " + declared + line + likely +
           ": corrija su declaración (" + declaration + ") o guárdelo en " + declared + detail;
}

// SAGA writes no entities: a document whose entities stand for this much
// text was made by hand or by another program, and a new one from SAGA is
// what the person needs.
std::string expansionFailure(const fs::path& path, const XmlEntityExpansionError& e) {
    // Reports the entity, the limit passed and the file's size together, so the person sees how
    // far the expansion exceeds the document.
    return "El archivo " + quoted(path) + " no es un documento válido (línea " + std::to_string(e.line()) +
           "): al expandir la entidad '&" + e.entity() + ";' el texto pasa de " + std::to_string(e.limit()) +
           " caracteres, demasiado para un archivo de " + std::to_string(e.documentBytes()) +
           " bytes; los documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA";
}

// "la fila 3", "las filas 3, 7 y 12", "las filas 3, 7, 12, 15, 18 y 40 más".
std::string rowsText(const std::vector<std::size_t>& rows, std::size_t count) {
    // A count of 1 uses the singular article and reads only rows.front(). Otherwise the rows shown
    // are joined by commas, and " y " goes before the last one only when every row is shown.
    // Trace: rows {3,7,12,15,18} with count 45 gives commas throughout, then " y 40 más".
    if (count == 1) return "la fila " + std::to_string(rows.front());
    std::string text = "las filas ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += i + 1 == rows.size() && count == rows.size() ? " y " : ", ";
        text += std::to_string(rows[i]);
    }
    if (count > rows.size()) text += " y " + std::to_string(count - rows.size()) + " más";
    return text;
}

std::string listed(const std::vector<fs::path>& drivesC) {
    std::string text;
    // Each folder goes on its own line, indented by two spaces and ending in a newline, so more
    // text can follow the list directly.
    for (const fs::path& driveC : drivesC) text += "  " + driveC.string() + "\n";
    return text;
}

}  // namespace

// --- The exchange tables --------------------------------------------------

std::string tableInUse(std::string_view table) { return theTable(table) + " está en uso por otro programa"; }

std::string tableNotFound(std::string_view table, const fs::path& directory) {
    return "No se encuentra la tabla '" + std::string(table) + "' en '" + directory.string() + "'";
}

std::string cannotCreateTable(std::string_view table, std::string_view why) {
    return "No se puede crear la tabla " + std::string(table) + ": " + std::string(why);
}

std::string directoryMissing(const fs::path& directory) {
    return "no existe el directorio '" + directory.string() + "'";
}

std::string tableReadOnly(std::string_view table) { return theTable(table) + " es de solo lectura"; }

std::string cannotSaveTable(std::string_view table, std::string_view why) {
    return "No se puede guardar la tabla " + std::string(table) + ": " + std::string(why);
}

std::string columnNotFound(std::string_view column, std::string_view fileName) {
    return "No se encuentra el campo '" + std::string(column) + "' en " + std::string(fileName);
}

std::string invalidValue(std::string_view value, ValueProblem problem, std::string_view column,
                         std::size_t row, std::string_view table) {
    // Example: value "abc", NotInteger, column HORAS, row 4 and table T give "'abc' no es un valor
    // entero válido en el campo 'HORAS' de la fila 4 de T".
    return "'" + std::string(value) + "' " + valueProblem(problem) + " en el campo '" + std::string(column) +
           "' de la fila " + std::to_string(row) + " de " + std::string(table);
}

std::string valueDoesNotFit(std::string_view value, std::string_view column, std::string_view table) {
    return "El valor " + std::string(value) + " no cabe en el campo '" + std::string(column) + "' de " +
           std::string(table);
}

std::string unsupportedFieldType(std::string_view column, std::string_view table, std::string_view type) {
    return "No se puede escribir en el campo '" + std::string(column) + "' de " + std::string(table) +
           ": tipo de campo '" + std::string(type) + "' no admitido";
}

std::string tableHeldByWindowsProgram(std::string_view fileName) {
    // Takes no program name or process id, so the person is told to close the table in the Windows
    // program. tableHeldByProgram is the form that names the process.
    return theTable(fileName) +
           " está en uso por un programa de Windows (como Merivane): ciérrela allí y vuelva a intentarlo";
}

std::string tableHeldByProgram(std::string_view fileName, std::string_view program, long pid) {
    return theTable(fileName) + " está en uso por otro programa (" + std::string(program) + ", proceso " +
           std::to_string(pid) + ")";
}

// --- Replacing the set of tables ------------------------------------------

std::string cannotReplaceTables(std::string_view why) {
    return "No se pueden sustituir las tablas: " + std::string(why);
}

std::string tablesBeingReplaced(const fs::path& directory) {
    return "Las tablas de " + quoted(directory) +
           " están en uso por otra conversión, que las está sustituyendo";
}

std::string invalidReplacementRecord(const fs::path& record) {
    return "El archivo " + quoted(record) +
           " no es un registro válido de sustitución de tablas: no se sabe qué tablas quedaron a medias";
}

std::string cannotFinishReplacing(std::string_view table, std::string_view why) {
    return "No se puede completar la sustitución de la tabla " + std::string(table) + ": " + std::string(why);
}

std::string replacementKeepsFailing() {
    return "Las tablas de intercambio están a medio sustituir y no se ha podido completar la "
           "sustitución: vuelva a intentarlo";
}

std::string failedAfterFinishingReplacement(std::string_view error) {
    // The note goes on a new line after the run's own error, so the person learns that a
    // half-finished earlier replacement was completed before this failure.
    return std::string(error) +
           "\nAntes, esta conversión completó la sustitución de las tablas de Merivane que una exportación "
           "anterior dejó a medias: todas son ahora las de esa exportación.";
}

std::string failedAfterFinishingReplacement(std::string_view error, const std::vector<std::string>& kept) {
    // With nothing kept this is the plain form. Otherwise the kept tables follow "salvo", joined
    // as "A, B y C", and the verb agrees with the count: one table "se ha conservado tal como
    // estaba", more "se han conservado tal como estaban".
    if (kept.empty()) return failedAfterFinishingReplacement(error);
    std::string text = std::string(error) +
                       "\nAntes, esta conversión completó la sustitución de las tablas de Merivane que una "
                       "exportación anterior dejó a medias: todas son ahora las de esa exportación salvo ";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) text += i + 1 == kept.size() ? " y " : ", ";
        text += kept[i];
    }
    return text + (kept.size() == 1 ? ", que Merivane guardó después y se ha conservado tal como estaba."
                                    : ", que Merivane guardó después y se han conservado tal como estaban.");
}

std::string cannotSaveTableAfterReplacing(std::string_view table, std::string_view why,
                                          std::string_view replaced) {
    // Extends cannotSaveTable with the tables already replaced and the note that the next
    // conversion completes the rest.
    return cannotSaveTable(table, why) + "; ya se habían sustituido " + std::string(replaced) +
           ", y la próxima conversión completará la sustitución de las demás";
}

// --- The SAGA document ----------------------------------------------------

std::string unreadableDocument(const fs::path& path, int error) {
    return "No se puede leer el archivo " + quoted(path) + ": " + systemErrorText(error);
}

std::string documentFailure(const fs::path& path, const XmlParseError& failure) {
    // The two specialised parse errors are checked first, because each has its own advice. Any
    // other XmlParseError gets the line, the column when it is known, and xmlFaultWords.
    if (const auto* encoding = dynamic_cast<const XmlEncodingError*>(&failure))
        return encodingFailure(path, *encoding);
    if (const auto* expansion = dynamic_cast<const XmlEntityExpansionError*>(&failure))
        return expansionFailure(path, *expansion);
    const std::string column = failure.column() > 0 ? ", columna " + std::to_string(failure.column()) : "";
    return "El archivo " + quoted(path) + " no es un documento XML válido (línea " +
           std::to_string(failure.line()) + column + "): " + xmlFaultWords(failure);
}

std::string notASagaDocument(const fs::path& path, std::string_view rootName) {
    return "El archivo " + quoted(path) + " no es un documento de SAGA: su elemento raíz es '" +
           std::string(rootName) + "', no '" + std::string(saga::kDocumentElement) + "'";
}

std::string documentInUse(const fs::path& path) {
    return "El archivo " + quoted(path) + " está en uso por otra conversión";
}

std::string documentNotKeepable(const fs::path& path, std::string_view encoding) {
    // An empty encoding name is left out, so the text reads "su codificación no lo permite" rather
    // than "su codificación, X, no lo permite".
    const std::string named =
        encoding.empty() ? "su codificación" : "su codificación, " + std::string(encoding) + ",";
    return "No se puede escribir el horario en " + quoted(path) +
           " dejando el resto del documento como está: " + named +
           " no lo permite; guárdelo en UTF-8 o ISO-8859-1 y vuelva a importar";
}

std::string documentNotKeepable(const fs::path& path, const XmlSpliceError& refusal) {
    // An Encoding refusal reuses the encoding form. Any other reason gets the entity-reference
    // wording, which names the root element and the entity.
    if (refusal.reason() == XmlSpliceError::Reason::Encoding)
        return documentNotKeepable(path, refusal.encoding());
    return "No se puede escribir el horario en " + quoted(path) +
           " dejando el resto del documento como está: entre los hijos de su elemento raíz <" +
           refusal.rootName() + "> está la referencia a la entidad '&" + refusal.entity() +
           ";', cuyo texto puede tener otro <" + std::string(saga::kTimeTables) +
           "> que quedaría junto al nuevo; los documentos de SAGA no usan entidades: "
           "vuelva a exportarlo desde SAGA, o ponga el texto de la entidad en lugar de la referencia, "
           "y vuelva a importar";
}

std::string cannotSaveDocument(const fs::path& path, int error) {
    // EROFS gets a file-level wording here instead of systemErrorText's read-only-disk text. Every
    // other code goes through systemErrorText.
    return cannotSaveDocument(path,
                              error == EROFS ? "el archivo es de solo lectura" : systemErrorText(error));
}

std::string cannotSaveDocument(const fs::path& path, std::string_view why) {
    return "No se puede guardar el archivo " + quoted(path) + ": " + std::string(why);
}

std::string documentMissing(const fs::path& path) { return "No existe el archivo " + quoted(path); }
// These four share notADocument's sentence and differ only in the noun phrase for the kind of file
// found.
std::string documentIsFolder(const fs::path& path) { return notADocument(path, "una carpeta"); }
std::string documentIsFifo(const fs::path& path) { return notADocument(path, "una tubería (FIFO)"); }
std::string documentIsDevice(const fs::path& path) { return notADocument(path, "un dispositivo"); }
std::string documentIsSpecialFile(const fs::path& path) { return notADocument(path, "un archivo especial"); }
std::string noFileChosen() { return "No existe archivo"; }
std::string runFinished() { return "Proceso finalizado"; }

// --- Drive C and the exchange directory -----------------------------------

std::string driveCOrigin(const DriveC& driveC) {
    // Says where the chosen drive C came from, as a phrase that follows "unidad C". The Setting
    // case also names the key and the settings file's path.
    switch (driveC.source) {
    case DriveC::Source::Variable:
        return "de la variable LANTREVO_DRIVE_C";
    case DriveC::Source::WinePrefix:
        return "de la variable WINEPREFIX";
    case DriveC::Source::Document:
        return "de la carpeta del documento de SAGA";
    case DriveC::Source::Setting:
        return "del ajuste " + std::string(kDriveCKey) + " de '" + settingsFile().string() + "'";
    case DriveC::Source::Search:
        return "encontrada entre los prefijos de Wine";
    }
    // Reached only for a source outside the listed enumerators.
    return {};
}

std::string howToChooseDriveC(DriveC::Source failed) {
    // The variables come before the setting, so only they can change a
    // drive C they gave.
    switch (failed) {
    case DriveC::Source::Variable:
        return "Corrija la variable LANTREVO_DRIVE_C (la carpeta drive_c de Wine que tiene MTEMP), "
               "o quítela.";
    case DriveC::Source::WinePrefix:
        return "Corrija la variable WINEPREFIX (el prefijo de Wine del programa de horarios), "
               "o quítela, o indique la unidad C con la variable LANTREVO_DRIVE_C.";
    case DriveC::Source::Document:
    case DriveC::Source::Setting:
    case DriveC::Source::Search:
        break;
    }
    return "Indique la unidad C (la carpeta drive_c de Wine que tiene MTEMP) con "
           "'lantrevo-cli configurar --unidad-c RUTA', que la guarda en '" +
           settingsFile().string() + "', o con la variable LANTREVO_DRIVE_C.";
}

std::string noDriveCWithExchange(const DriveCSearch& search) {
    // Lists every place searched, then any drives C that lack the exchange directory, and ends
    // with the advice on choosing drive C.
    std::string message = "No se encuentra el directorio de intercambio " + std::string(kExchangeDir) +
                          ": ninguna unidad C de Wine lo tiene. Se ha buscado en:\n";
    for (const std::string& place : search.places) message += "  " + place + "\n";
    if (!search.withoutExchange.empty())
        message += "Unidades C sin MTEMP:\n" + listed(search.withoutExchange);
    return message + howToChooseDriveC();
}

std::string severalDrivesCWithExchange(const DriveCSearch& search) {
    // Lists every drive C that has the exchange directory and ends with the advice on naming one.
    return "Hay varias unidades C de Wine con el directorio de intercambio " + std::string(kExchangeDir) +
           ", y no se sabe cuál usa el programa de horarios:\n" + listed(search.withExchange) +
           howToChooseDriveC();
}

std::string exchangeDirectoryMissing(const fs::path& directory) {
    return "No existe el directorio de intercambio '" + directory.string() + "'";
}

// Chosen drives C may be the wrong ones: say which was taken, and how to
// take another.
std::string exchangeDirectoryMissing(const fs::path& directory, const DriveC& driveC) {
    // Example: a drive C taken from the setting gives "No existe el directorio de intercambio
    // '...' (unidad C del ajuste K de '...'). Indique la unidad C..." with the general advice.
    return exchangeDirectoryMissing(directory) + " (unidad C " + driveCOrigin(driveC) + "). " +
           howToChooseDriveC(driveC.source);
}

std::string pathNotOnDriveC(std::string_view windowsPath) {
    return "La ruta '" + std::string(windowsPath) + "' no está en la unidad C:";
}

std::string noHomeDirectory() {
    return "No se encuentra el directorio personal para situar la unidad C: defina LANTREVO_DRIVE_C";
}

std::string cannotSaveDriveC(std::string_view why) {
    return "No se puede guardar la unidad C: " + std::string(why);
}

std::string driveCKeptFromDocument(const fs::path& driveC) {
    return "La unidad C es la carpeta del documento, '" + driveC.string() +
           "', y queda guardada para las próximas veces";
}

// --- The export -----------------------------------------------------------

std::string noCodesLeft(std::string_view base, std::string_view table) {
    // The table clause is added only when a table name is given.
    return "No quedan códigos libres para '" + std::string(base) + "'" +
           (table.empty() ? "" : " en la tabla " + std::string(table));
}

std::string emptyComputedTimetableQuestion(std::size_t timeSlots) {
    // The slot count picks singular or plural: 1 gives "(1 franja horaria", 3 gives "(3 franjas
    // horarias". The text ends as a question meant for Frontend::ask.
    return "Merivane ya ha calculado un horario (" + std::to_string(timeSlots) +
           (timeSlots == 1 ? " franja horaria" : " franjas horarias") +
           " en DIASHORAST). Exportar lo vacía, y Merivane tendrá que calcularlo de nuevo. ¿Exportar de "
           "todos "
           "modos?";
}

// --- The import -----------------------------------------------------------

std::string noPlacedLessons() {
    return "La tabla SOLUC.DBF no tiene ninguna clase colocada: el horario aún no se ha generado o no se ha "
           "guardado en Merivane";
}

std::string documentChanged(const fs::path& path) {
    return "El documento '" + path.string() +
           "' ha cambiado mientras se importaba (otro programa lo ha guardado): vuelva a importar";
}

std::string tablesOfAnotherDocument(const fs::path& exchangeDirectory) {
    return "Las tablas de Merivane de '" + exchangeDirectory.string() +
           "' no corresponden a este documento: ninguna de sus asignaturas está en él. ¿Ha elegido el "
           "documento correcto?";
}

std::string noDaysInTimetable() {
    return "La tabla DIASHORAST no tiene días: el horario aún no se ha calculado en Merivane, o una "
           "exportación "
           "posterior lo ha vaciado; en los dos casos, calcúlelo y guárdelo en Merivane, y vuelva a importar";
}

std::string timetableTableNotFound(std::string_view table, const fs::path& directory) {
    // Extends tableNotFound with advice for an import, where a missing table means the timetable
    // was not generated or saved.
    return tableNotFound(table, directory) +
           ": el horario aún no se ha generado o no se ha guardado en Merivane; genérelo y guárdelo allí "
           "antes de importar";
}

std::string lessonsOnUnknownDay(const std::vector<std::size_t>& rows, std::size_t count,
                                std::string_view day) {
    // count, not rows.size(), decides singular or plural, because rows may hold only some of the
    // rows. rowsText makes the same choice.
    const bool one = count == 1;
    return std::string(one ? "La clase de " : "Las clases de ") + rowsText(rows, count) + " de SOLUC.DBF " +
           (one ? "está" : "están") + " en el día " + std::string(day) + ", que DIASHORAST.DBF no tiene";
}

std::string unknownSubjectInSolution(std::string_view code, std::size_t row) {
    return "La asignatura '" + std::string(code) + "' de la fila " + std::to_string(row) +
           " de SOLUC no existe en ASIGNOMT";
}

// --- The timetable page ---------------------------------------------------

std::string documentWithoutTimetable(const fs::path& path) {
    return "El archivo " + quoted(path) + " no tiene horario (no hay elemento " +
           std::string(saga::kTimeTables) + "): impórtelo primero desde Merivane";
}

std::string pageWouldReplaceDocument(const fs::path& path) {
    // The page's output path is the document's own path here, so the person is asked to choose
    // another file for the page.
    return "La página del horario no puede sustituir al documento " + quoted(path) +
           ": elija otro archivo para la página";
}

// --- Misuse ---------------------------------------------------------------

namespace misuse {

// Texts for calls made on a table in the wrong state, such as creating one while it is open or
// saving a check's tables.
std::string tableCreatedWhileOpen(std::string_view table) {
    return "No se puede crear la tabla " + std::string(table) + " mientras está abierta";
}

std::string tableNotOpen(std::string_view table) { return theTable(table) + " no está abierta"; }

std::string noColumnNumber(std::string_view table, std::size_t number) {
    return theTable(table) + " no tiene la columna número " + std::to_string(number);
}

std::string tableNotCreated(std::string_view table) { return theTable(table) + " no se ha creado"; }
std::string tableAlreadyCreated(std::string_view table) { return theTable(table) + " ya se ha creado"; }
std::string tableAlreadySaved(std::string_view table) { return theTable(table) + " ya se ha guardado"; }
std::string tableIncomplete(std::string_view table) { return theTable(table) + " no está completa"; }
std::string checkTablesNotSaved() { return "Las tablas de una comprobación no se guardan"; }

}  // namespace misuse

}  // namespace lantrevo
