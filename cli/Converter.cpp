/*
 * Runs lantrevo-cli. runConverter parses the arguments, answers help and version itself, and hands
 * every other action to its own function. Configure goes to runConfigure, check and timetable go
 * to functions that only read the document, and export and import go to convert, which runs the
 * window's export or import through a TerminalFrontend. Each path prints its summary and report to
 * out unless quiet, sends errors to err as error-box text, and returns an ExitStatus value. A path
 * that names no regular file is refused by refuseDocument: before reading for check and timetable,
 * or after an incomplete run for convert.
 */
#include "cli/Converter.h"

#include "cli/CommandLine.h"
#include "cli/Configure.h"
#include "cli/TerminalFrontend.h"
#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "exchange/RunSteps.h"
#include "exchange/UserDecimalSeparator.h"
#include "export/ExportRun.h"
#include "import/ImportRun.h"
#include "timetable/TimetablePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

namespace lantrevo {
namespace {

// In the form help2man reads for its synopsis in Spanish ("Modo de
// empleo", then "o" before each other form), so that the manual page made
// from --help keeps one line per form.
constexpr const char* kUsage =
    "Modo de empleo: lantrevo-cli exportar DOCUMENTO [--exchange DIR] [--quiet]\n"
    "            o: lantrevo-cli importar DOCUMENTO [--exchange DIR] [--quiet]\n"
    "            o: lantrevo-cli comprobar DOCUMENTO [--quiet]\n"
    "            o: lantrevo-cli comprobar DOCUMENTO --importacion [--exchange DIR] [--horario ARCHIVO.html] "
    "[--quiet]\n"
    "            o: lantrevo-cli horario DOCUMENTO [--salida ARCHIVO.html] [--quiet]\n"
    "            o: lantrevo-cli configurar [--unidad-c RUTA]\n"
    "            o: lantrevo-cli --help | --version\n";

// Printed after kUsage for --help; the exit statuses it lists are the values of ExitStatus in the
// header.
constexpr const char* kHelp =
    "Convierte los datos de un centro entre un documento de SAGA y las tablas de\n"
    "intercambio del programa de horarios Merivane, como la ventana de Lantrevo.\n"
    "\n"
    "Órdenes (en mayúsculas o minúsculas; también export, import y check):\n"
    "  exportar DOCUMENTO   escribe ASIGNOMT, PROFT, AULAT, GRUPOST, ASIGT y\n"
    "                       DIASHORAST en el directorio de intercambio a partir\n"
    "                       del documento de SAGA\n"
    "  importar DOCUMENTO   lee la solución del horario (DIASHORAST, SOLUC y las\n"
    "                       tablas de catálogo) y sustituye el horario\n"
    "                       (time-tables) del documento\n"
    "  comprobar DOCUMENTO  muestra el informe que daría exportar, sin escribir\n"
    "                       nada ni necesitar el directorio de intercambio\n"
    "  comprobar DOCUMENTO --importacion\n"
    "                       lee las tablas como importar y muestra el resumen y\n"
    "                       el informe que daría, con todas sus comprobaciones,\n"
    "                       sin escribir nada en el documento ni en su carpeta\n"
    "  horario DOCUMENTO    escribe una página HTML con el horario que importar\n"
    "                       dejó en el documento: una rejilla semanal por grupo,\n"
    "                       profesor y aula, con las coincidencias y las clases\n"
    "                       fuera de su día; junto al documento\n"
    "                       (DOCUMENTO-horario.html) salvo que se dé --salida\n"
    "  configurar           muestra dónde están la unidad C y C:\\MTEMP\n"
    "  configurar --unidad-c RUTA\n"
    "                       guarda RUTA (la carpeta drive_c de Wine que tiene\n"
    "                       MTEMP) como unidad C para la ventana y esta orden;\n"
    "                       una RUTA vacía ('') olvida la guardada\n"
    "\n"
    "Opciones:\n"
    "  --exchange DIR       usa DIR como directorio de intercambio en lugar de\n"
    "                       C:\\MTEMP; también vale una ruta de Windows (C:\\...)\n"
    "  --salida ARCHIVO     con horario: escribe la página en ARCHIVO\n"
    "  --importacion, --import\n"
    "                       con comprobar: comprueba la importación en lugar\n"
    "                       de la exportación\n"
    "  --horario ARCHIVO    con comprobar --importacion: escribe también en\n"
    "                       ARCHIVO la página del horario que importaría\n"
    "  --quiet              no escribe nada en la salida estándar cuando todo va\n"
    "                       bien: ni el resumen ni el informe de exportar e\n"
    "                       importar, ni el resumen de horario, ni lo que guarda\n"
    "                       configurar --unidad-c; con comprobar, el estado de\n"
    "                       salida dice si hay avisos; los errores y avisos\n"
    "                       siguen saliendo por la salida de errores\n"
    "  -h, --help           muestra esta ayuda y termina\n"
    "  -V, --version        muestra la versión y termina\n"
    "\n"
    "Dónde está C:\\MTEMP: bajo la carpeta que hace de unidad C, que es la\n"
    "primera de: $LANTREVO_DRIVE_C; $WINEPREFIX/drive_c; la carpeta drive_c con\n"
    "MTEMP en la que está el DOCUMENTO (que queda guardada como unidad C si no hay\n"
    "ninguna); la unidad C guardada con 'configurar' (en\n"
    "~/.config/lantrevo/lantrevo.conf); la única unidad C de Wine con MTEMP entre\n"
    "~/.wine*, ~/.local/share/wineprefixes, PlayOnLinux, Bottles, CrossOver y\n"
    "~/Games (Lutris).\n"
    "\n"
    "Códigos: exportar de nuevo conserva el código (ABREV; COD y CODLARGO de las\n"
    "asignaturas) que la exportación anterior dio a cada identificador de SAGA\n"
    "que ya estaba en las tablas, para que Merivane siga reconociendo sus datos;\n"
    "las filas nuevas reciben códigos nuevos que no chocan con los conservados.\n"
    "Si DIASHORAST ya tiene un horario calculado, exportar lo vacía y el informe\n"
    "lo dice (la ventana lo pregunta antes).\n"
    "\n"
    "Informe: después del resumen, exportar e importar muestran lo que las tablas\n"
    "no pueden llevar o han tenido que cambiar (comprobar, lo que daría exportar),\n"
    "en tres partes, de lo más grave a lo menos, cada una con su consejo:\n"
    "  requiere su atención: profesores que no tendrán clases, asignaciones sin\n"
    "    grupo, asignatura o profesor, horas imposibles o que no son un número,\n"
    "    identificadores repetidos, entidades externas sin leer, un horario\n"
    "    calculado que exportar ha vaciado y, al importar, clases sin colocar,\n"
    "    fuera de su día, con códigos desconocidos o con grupos, profesores,\n"
    "    asignaturas o aulas que el documento no tiene;\n"
    "  Merivane lo mostrará de otra manera: nombres recortados, caracteres\n"
    "    cambiados, códigos renumerados, nombres de grupo que no se pueden partir\n"
    "    en curso, nivel y grupo;\n"
    "  para su información: los códigos conservados de la exportación anterior,\n"
    "    y lo demás.\n"
    "Cada línea nombra el elemento como SAGA (su nombre y su id), dice qué pasará\n"
    "en Merivane y acaba con la tabla y las columnas entre paréntesis.\n"
    "\n"
    "Estado de salida:\n"
    "  0  terminado (comprobar: nada que señalar)\n"
    "  1  error (el mensaje está en la salida de errores)\n"
    "  2  error de uso\n"
    "  3  el documento no existe o no es un archivo (una carpeta, una tubería,\n"
    "     un dispositivo): no se ha tocado nada\n"
    "  4  comprobar: el informe tiene avisos\n";

// Follows every usage error's message, which is why it ends in its own newline.
constexpr const char* kTryHelp = "Pruebe 'lantrevo-cli --help' para más información.\n";

// The widest label of the import's summary, and a blank.
constexpr std::size_t kImportLabelWidth = 17;

// One line per table in the report's order: the name is left-aligned in ten columns, then the row
// count right-aligned in eight. A longer name pushes the count to the right instead of being cut.
void printExport(const ExportReport& report, std::ostream& out) {
    for (const TableCount& t : report.tables) {
        char line[64];
        std::snprintf(line, sizeof line, "%-10s %8zu filas\n", t.table.c_str(), t.rows);
        out << line;
    }
}

// What SAGA's time-table got, in the person's words: its members are the
// teachers, its activities the subjects, its inputs the lessons.
void printImport(const ImportReport& r, std::ostream& out) {
    // The summary's order is fixed here, not taken from the report: days, intervals, groups,
    // teachers, subjects, lessons.
    const std::pair<std::string_view, std::size_t> counts[] = {
        {"días", r.days},          {"franjas horarias", r.intervals}, {"grupos", r.groups},
        {"profesores", r.members}, {"asignaturas", r.activities},     {"clases", r.inputs},
    };
    for (const auto& [what, n] : counts) {
        // Padded to a column by characters: a UTF-8 continuation byte takes none.
        const auto characters = static_cast<std::size_t>(
            std::count_if(what.begin(), what.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        char number[32];
        // Right-aligned in six columns, so counts up to 999999 line up under each other.
        std::snprintf(number, sizeof number, "%6zu", n);
        out << what << std::string(kImportLabelWidth - characters, ' ') << number << '\n';
    }
}

// After the summary, set apart from it.
void printReport(const ConversionReport& report, std::ostream& out) {
    // An empty report adds nothing, not even the blank line.
    if (!report.empty()) out << '\n' << report.text();
}

// Every parsing failure ends here with status 2, before any document is read.
int usageError(const std::string& what, std::ostream& err) {
    err << "lantrevo-cli: " << what << '\n' << kTryHelp;
    return kExitUsage;
}

// A document that names no regular file: what it is instead, and status 3
// (nothing touched), as for one that does not exist. A path stat cannot
// reach (permission denied) may still be a document: that is a failure, 1,
// worded as the other failures are.
int refuseDocument(const std::string& document, std::ostream& err) {
    const DocumentPath found = examineDocumentPath(document);
    // An unreachable path gets the error-box wording and status 1. A missing file, folder, pipe or
    // device gets the plain message and status 3.
    if (found.kind == DocumentPathKind::Unreachable) {
        err << errorBoxText(noDocumentMessage(document, found)) << '\n';
        return kExitFailed;
    }
    err << noDocumentMessage(document, found) << '\n';
    return kExitNoFile;
}

// --exchange as a directory on disk. A Windows path names a directory
// below drive C, as the tool's own paths do: the document's own drive C
// when it lies in one.
std::optional<std::filesystem::path> exchangeOverrideOf(const CommandLine& line) {
    // Without --exchange the session finds its own exchange directory. A Windows path is mapped
    // below the drive C located from the document, and locateDriveC may throw into the caller's
    // handler. Any other text is used as a path as given, so a relative one stays relative to the
    // working directory.
    if (!line.exchange) return std::nullopt;
    return isWindowsPath(*line.exchange) ? mapWindowsPath(*line.exchange, locateDriveC(line.document).root)
                                         : std::filesystem::path(*line.exchange);
}

int convert(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // The decimal separator is read from the user's locale, which main set with setlocale before
    // this runs.
    Session session;
    session.decimalSeparator = userDecimalSeparator();
    // The frontend is built before the try block so that its handler can report through the same
    // object the run used.
    TerminalFrontend frontend(line.document, err);
    try {
        // Inside the try because mapping a Windows path looks for drive C, which can throw.
        session.exchangeOverride = exchangeOverrideOf(line);
        bool completed = false;
        if (line.action == CommandLine::Action::Export) {
            const ExportReport report = runExport(session, frontend);
            // The summary and report are printed only for a completed run. Quiet suppresses them
            // both, but not the status.
            completed = report.completed;
            if (completed && !line.quiet) {
                printExport(report, out);
                printReport(report.conversion, out);
            }
        } else {
            const ImportReport report = runImport(session, frontend);
            completed = report.completed;
            if (completed && !line.quiet) {
                printImport(report, out);
                printReport(report.conversion, out);
            }
        }
        // A run that did not complete is treated as one whose document could not be opened, and
        // refuseDocument reports what the path is instead.
        if (!completed) return refuseDocument(line.document, err);
        // The note that drive C was taken from the document's folder goes to err as an error box,
        // after the summary, and only when not quiet.
        if (session.driveCKeptFromDocument && !line.quiet)
            err << errorBoxText(driveCKeptFromDocument(*session.driveCKeptFromDocument)) << '\n';
        return kExitDone;
    } catch (const std::exception& e) {
        // Failures go through the frontend, which writes the same error-box text to err as the
        // other commands' handlers.
        frontend.showError(e.what());
        return kExitFailed;
    }
}

// "3 clases", "1 clase".
std::string counted(std::size_t n, const char* one, const char* many) {
    // Plain singular or plural by count: 1 gives the first word, and 0 or more than one the
    // second.
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// grids holds three counts, in the order groups, teachers, rooms, matching the three kinds of grid
// on the page.
void printPageSummary(const std::filesystem::path& page, const TimetablePageSummary& s, std::ostream& out) {
    out << "Página del horario: " << page.string() << "\n  " << counted(s.grids[0], "grupo", "grupos") << ", "
        << counted(s.grids[1], "profesor", "profesores") << " y " << counted(s.grids[2], "aula", "aulas")
        << "\n  " << counted(s.lessons, "clase", "clases") << " en " << counted(s.days, "día", "días")
        << " de " << counted(s.intervals, "franja horaria", "franjas horarias") << "\n  "
        << counted(s.clashes, "coincidencia", "coincidencias") << "\n  "
        << counted(s.outside, "clase", "clases") << " fuera del horario de su día\n";
    // Only when there are such lessons: a document that has every element
    // of its timetable says nothing of it.
    if (s.lacking > 0)
        out << "  " << counted(s.lacking, "clase", "clases") << " con datos que faltan en el documento\n";
}

// The page of the time-table that the import would write into document,
// made from that document written to a scratch folder of its own, under the
// document's name, outside SAGA's folder.
TimetablePageSummary writePreviewPage(
    const std::filesystem::path& document, const std::filesystem::path& page,
    const std::function<void(const std::function<void(std::string_view)>&)>& writeDocument) {
    // equivalent reports an error and false when either path does not exist. So a page not yet
    // written passes, and only an existing page that is the document itself is refused.
    std::error_code same;
    if (std::filesystem::equivalent(document, page, same)) throw Error(pageWouldReplaceDocument(document));
    // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a mutable string
    // whose buffer is passed.
    std::string scratchTemplate = (std::filesystem::temp_directory_path() / "lantrevo-XXXXXX").string();
    // On failure mkdtemp sets errno, which the message reports against the template path.
    if (!::mkdtemp(scratchTemplate.data())) throw Error(cannotSaveDocument(scratchTemplate, errno));
    const std::filesystem::path scratch = scratchTemplate;
    // Errors while removing are ignored so that cleanup can never replace the exception being
    // rethrown below.
    const auto removeScratch = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    };
    try {
        // The copy keeps the document's filename, so the page is made from a file with the
        // document's name.
        const std::filesystem::path copy = scratch / document.filename();
        {
            // The stream lives in its own block so that the copy is closed before
            // writeTimetablePage reads it.
            std::ofstream file(copy, std::ios::binary);
            writeDocument(
                [&](std::string_view bytes) { file.write(bytes.data(), std::streamsize(bytes.size())); });
            // Closing first makes a failed flush show up in the stream state. Any failed write or
            // close is then reported as EIO against the copy.
            file.close();
            if (!file) throw Error(cannotSaveDocument(copy, EIO));
        }
        // Reads only the scratch copy; the real document is never opened for writing on this path.
        const TimetablePageSummary summary = writeTimetablePage(copy, page);
        removeScratch();
        return summary;
    } catch (...) {
        removeScratch();
        throw;
    }
}

// comprobar --importacion: the import's summary and report, with every
// check of the import, and the document left as it is.
int checkImportOf(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // The whole command shares one handler: a missing exchange directory, an unreadable table or a
    // page that would replace the document each end with status 1.
    try {
        Session session;
        session.documentPath = line.document;
        session.exchangeOverride = exchangeOverrideOf(line);
        // Resolved once here so that both checkImport calls below read the same folder.
        const std::filesystem::path exchange = session.exchangeDirectory();
        const char decimal = userDecimalSeparator();
        ImportReport report;
        std::optional<TimetablePageSummary> page;
        if (line.previewPage) {
            // The callback runs checkImport with a sink that receives the document as the import
            // would write it. So report is assigned inside writePreviewPage, and the page is made
            // only after that check has written the copy.
            page = writePreviewPage(line.document, *line.previewPage, [&](const auto& sink) {
                report = checkImport(line.document, exchange, decimal, sink);
            });
        } else {
            report = checkImport(line.document, exchange, decimal);
        }
        if (!line.quiet) {
            printImport(report, out);
            printReport(report.conversion, out);
            if (page) {
                out << '\n';
                printPageSummary(*line.previewPage, *page, out);
            }
        }
        // The status says whether there are warnings even under quiet: 4 for any entry, 0 for
        // none.
        return report.conversion.empty() ? kExitDone : kExitReported;
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
        return kExitFailed;
    }
}

// comprobar: the export's report, with nothing written and no exchange
// directory needed; with --importacion, the import's.
int check(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // Refused before any reading, so an absent document gives status 3 for both export and import
    // checks.
    if (!isExistingDocument(line.document)) return refuseDocument(line.document, err);
    if (line.importPreview) return checkImportOf(line, out, err);
    try {
        // Builds the export's report without writing tables or needing the exchange directory.
        const ExportReport report = checkExport(line.document);
        // When there is nothing to report, the fixed kNothingToReport line is printed, so a
        // non-quiet check never prints nothing.
        if (!line.quiet)
            out << (report.conversion.empty() ? std::string(kNothingToReport) + "\n"
                                              : report.conversion.text());
        return report.conversion.empty() ? kExitDone : kExitReported;
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
        return kExitFailed;
    }
}

// horario: the page of the document's time-table, beside it unless --salida
// says where; the document is only read.
int timetablePage(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (!isExistingDocument(line.document)) return refuseDocument(line.document, err);
    // An explicit --salida is used as given; otherwise defaultTimetablePagePath places the page
    // beside the document.
    const std::filesystem::path page =
        line.output ? std::filesystem::path(*line.output) : defaultTimetablePagePath(line.document);
    try {
        // The page is written from the time-table already in the document; this command never runs
        // an import.
        const TimetablePageSummary s = writeTimetablePage(line.document, page);
        if (!line.quiet) printPageSummary(page, s, out);
        return kExitDone;
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
        return kExitFailed;
    }
}

}  // namespace

// Only a UsageError from parsing is caught here. Errors inside each command are handled by that
// command's own try block.
int runConverter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine line;
    try {
        line = parseCommandLine(args);
    } catch (const UsageError& e) {
        return usageError(e.what(), err);
    }
    // Every action returns from the switch except export and import, which fall through to convert
    // below.
    switch (line.action) {
    case CommandLine::Action::Help:
        out << kUsage << '\n' << kHelp;
        return kExitDone;
    case CommandLine::Action::Version:
        // LANTREVO_VERSION must be defined as a macro when this file is compiled; it is not
        // declared in any header included here.
        out << "lantrevo-cli " << LANTREVO_VERSION << '\n';
        return kExitDone;
    case CommandLine::Action::Configure:
        return runConfigure(line.driveC, line.quiet, out, err);
    case CommandLine::Action::Check:
        return check(line, out, err);
    case CommandLine::Action::Timetable:
        return timetablePage(line, out, err);
    case CommandLine::Action::Export:
    case CommandLine::Action::Import:
        break;
    }
    return convert(line, out, err);
}

}  // namespace lantrevo
