// Every sentence the person can meet from the exchange and the two
// conversions, one function per situation, taking the values it names. The
// words for files that fail to open, read or save are FileErrors'; the
// conversion report keeps its own.
#pragma once

#include "exchange/DriveMapping.h"
#include "formats/FormatError.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

struct DriveCSearch;

// Tables are named as messages name them: without extension ("SOLUC"),
// unless a function says it takes the file name. A "why" is a clause that
// follows a colon, such as writeFailure() gives.

// --- The exchange tables --------------------------------------------------

// "La tabla SOLUC está en uso por otro programa"
std::string tableInUse(std::string_view table);
std::string tableNotFound(std::string_view table, const std::filesystem::path& directory);
std::string cannotCreateTable(std::string_view table, std::string_view why);
// The why of a table that cannot be created: "no existe el directorio '<d>'".
std::string directoryMissing(const std::filesystem::path& directory);
std::string tableReadOnly(std::string_view table);
std::string cannotSaveTable(std::string_view table, std::string_view why);
// fileName: the table's file, as the person finds it in the directory.
std::string columnNotFound(std::string_view column, std::string_view fileName);

// What is wrong with a value read from a table.
enum class ValueProblem { NotFloatingPoint, NotInteger, OutOfIntegerRange };
// "'x' no es un valor entero válido en el campo 'DIA' de la fila 3 de
// SOLUC"; row counts from 1, value and column are UTF-8.
std::string invalidValue(std::string_view value, ValueProblem problem, std::string_view column,
                         std::size_t row, std::string_view table);
// A number too wide for its column, as decimal text.
std::string valueDoesNotFit(std::string_view value, std::string_view column, std::string_view table);
// type: the dBase field type letter.
std::string unsupportedFieldType(std::string_view column, std::string_view table, std::string_view type);

// A table that another program has open without a lock we would meet;
// fileName is the table's file.
std::string tableHeldByWindowsProgram(std::string_view fileName);
std::string tableHeldByProgram(std::string_view fileName, std::string_view program, long pid);

// --- Replacing the set of tables ------------------------------------------

std::string cannotReplaceTables(std::string_view why);
std::string tablesBeingReplaced(const std::filesystem::path& directory);
std::string invalidReplacementRecord(const std::filesystem::path& record);
// table: the table's file name, as the record lists it.
std::string cannotFinishReplacing(std::string_view table, std::string_view why);
std::string replacementKeepsFailing();
// A run's error after it finished an interrupted replacement, which the
// person learns of here, the run's report being lost: a second line says so.
std::string failedAfterFinishingReplacement(std::string_view error);
// The same when it kept tables (their files) that Merivane saved after the
// interrupted export: those are not that export's.
std::string failedAfterFinishingReplacement(std::string_view error, const std::vector<std::string>& kept);
// A table that cannot be saved once others were replaced: replaced lists
// those ("ASIGNOMT, PROFT"), which the next conversion completes.
std::string cannotSaveTableAfterReplacing(std::string_view table, std::string_view why,
                                          std::string_view replaced);

// --- The SAGA document ----------------------------------------------------

// error: why, an errno value ("...: permiso denegado").
std::string unreadableDocument(const std::filesystem::path& path, int error);
// A document the parser refused: for bytes that are not in the declared
// encoding, which encoding they probably are in; for entities that stand for
// far more text than the document holds, the entity and the bound; otherwise
// the line and the parser's detail.
std::string documentFailure(const std::filesystem::path& path, const XmlParseError& failure);
std::string notASagaDocument(const std::filesystem::path& path, std::string_view rootName);
std::string documentInUse(const std::filesystem::path& path);
// error: the errno of the failed save; a read-only file system is named as such.
// A well-formed document whose bytes cannot be kept around the new
// time-table, for its encoding (as it declares it, empty when it declares
// none).
std::string documentNotKeepable(const std::filesystem::path& path, std::string_view encoding);
// The same for either reason a splice refuses a document: its encoding, as
// above, or an entity reference among its root's children.
std::string documentNotKeepable(const std::filesystem::path& path, const XmlSpliceError& refusal);
std::string cannotSaveDocument(const std::filesystem::path& path, int error);
std::string cannotSaveDocument(const std::filesystem::path& path, std::string_view why);

// A path chosen as the document that names no document to convert.
std::string documentMissing(const std::filesystem::path& path);
std::string documentIsFolder(const std::filesystem::path& path);
std::string documentIsFifo(const std::filesystem::path& path);
std::string documentIsDevice(const std::filesystem::path& path);
std::string documentIsSpecialFile(const std::filesystem::path& path);
// No document chosen at all: "No existe archivo".
std::string noFileChosen();
// The end of a completed run: "Proceso finalizado".
std::string runFinished();

// --- Drive C and the exchange directory -----------------------------------

// Where drive C came from, to end a sentence: "de la variable WINEPREFIX".
std::string driveCOrigin(const DriveC& driveC);
// The sentence that tells the person how to choose drive C, given where the
// drive C that failed came from.
std::string howToChooseDriveC(DriveC::Source failed = DriveC::Source::Search);
// The search found no drive C with the exchange directory: where it looked,
// the drives C it found without one, and how to choose drive C.
std::string noDriveCWithExchange(const DriveCSearch& search);
// The search found several, and cannot tell which one the timetabler uses.
std::string severalDrivesCWithExchange(const DriveCSearch& search);
// A directory given in place of the exchange directory that does not exist.
std::string exchangeDirectoryMissing(const std::filesystem::path& directory);
// The exchange directory missing from the drive C that was taken.
std::string exchangeDirectoryMissing(const std::filesystem::path& directory, const DriveC& driveC);
std::string pathNotOnDriveC(std::string_view windowsPath);
std::string noHomeDirectory();
std::string cannotSaveDriveC(std::string_view why);
// A run took drive C from where its document lies and kept it as the drive C
// setting, there being none.
std::string driveCKeptFromDocument(const std::filesystem::path& driveC);

// --- The export -----------------------------------------------------------

// base: UTF-8; table empty when the codes belong to no table.
std::string noCodesLeft(std::string_view base, std::string_view table);
// The question before an export empties a DIASHORAST that holds a computed
// week of timeSlots rows.
std::string emptyComputedTimetableQuestion(std::size_t timeSlots);

// --- The import -----------------------------------------------------------

std::string noPlacedLessons();
std::string noDaysInTimetable();
// Another program saved the document while an import read it.
std::string documentChanged(const std::filesystem::path& path);
// No subject of the placed lessons is in the document: the tables in
// exchangeDirectory belong to another one.
std::string tablesOfAnotherDocument(const std::filesystem::path& exchangeDirectory);
// SOLUC or DIASHORAST, which Merivane writes when it saves a timetable,
// missing from the exchange directory.
std::string timetableTableNotFound(std::string_view table, const std::filesystem::path& directory);
// The lessons of SOLUC on a day DIASHORAST lacks: rows holds the first few
// of their row numbers, count how many there are; day is UTF-8.
std::string lessonsOnUnknownDay(const std::vector<std::size_t>& rows, std::size_t count,
                                std::string_view day);
// code: UTF-8; row counts from 1.
std::string unknownSubjectInSolution(std::string_view code, std::size_t row);

// --- The timetable page ---------------------------------------------------

// A document that the import has not given a time-table yet.
std::string documentWithoutTimetable(const std::filesystem::path& path);
// A page asked to be written over its own document.
std::string pageWouldReplaceDocument(const std::filesystem::path& path);

// --- Misuse ---------------------------------------------------------------

// A caller that breaks a service's rules. No person should ever read these;
// they name the mistake for a test or a bug report.
namespace misuse {
std::string tableCreatedWhileOpen(std::string_view table);
std::string tableNotOpen(std::string_view table);
// number counts from 1.
std::string noColumnNumber(std::string_view table, std::size_t number);
std::string tableNotCreated(std::string_view table);
std::string tableAlreadyCreated(std::string_view table);
std::string tableAlreadySaved(std::string_view table);
std::string tableIncomplete(std::string_view table);
std::string checkTablesNotSaved();
}  // namespace misuse

}  // namespace lantrevo
