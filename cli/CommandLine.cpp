#include "cli/CommandLine.h"

#include "exchange/DriveMapping.h"
#include "formats/Text.h"

#include <string_view>

namespace lantrevo {

namespace {

using Action = CommandLine::Action;

std::optional<Action> verbAction(std::string_view verb) {
    if (equalsIgnoringCase(verb, "exportar") || equalsIgnoringCase(verb, "export")) return Action::Export;
    if (equalsIgnoringCase(verb, "importar") || equalsIgnoringCase(verb, "import")) return Action::Import;
    if (equalsIgnoringCase(verb, "comprobar") || equalsIgnoringCase(verb, "check")) return Action::Check;
    if (equalsIgnoringCase(verb, "horario") || equalsIgnoringCase(verb, "timetable"))
        return Action::Timetable;
    if (equalsIgnoringCase(verb, "configurar")) return Action::Configure;
    return std::nullopt;
}

// A document given without its verb is the likeliest wrong first word.
bool looksLikeDocument(std::string_view word) {
    return word.find('/') != std::string_view::npos ||
           (word.size() > 4 && equalsIgnoringCase(word.substr(word.size() - 4), ".xml"));
}

// The value of an option that takes one: after "=" in the same argument, or
// the next argument.
std::string optionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                        const char* what) {
    const std::string& arg = args[i];
    if (arg.size() > name.size()) return arg.substr(name.size() + 1);
    if (i + 1 >= args.size())
        throw UsageError("falta " + std::string(what) + " después de '" + std::string(name) + "'");
    return args[++i];
}

bool startsWithOption(const std::string& arg, std::string_view name) {
    return arg == name ||
           (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            words.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            line.action = Action::Help;
            return line;
        } else if (arg == "-V" || arg == "--version") {
            line.action = Action::Version;
            return line;
        } else if (arg == "--quiet") {
            line.quiet = true;
        } else if (startsWithOption(arg, "--exchange")) {
            if (line.exchange) throw UsageError("la opción '--exchange' está repetida");
            line.exchange = optionValue(args, i, "--exchange", "el directorio");
            if (line.exchange->empty()) throw UsageError("el directorio de '--exchange' está vacío");
            if (isWindowsPath(*line.exchange) && !isOnDriveC(*line.exchange))
                throw UsageError("'" + *line.exchange + "' no está en la unidad C:, la única que se conoce");
        } else if (startsWithOption(arg, "--unidad-c")) {
            if (line.driveC) throw UsageError("la opción '--unidad-c' está repetida");
            line.driveC = optionValue(args, i, "--unidad-c", "la ruta de la unidad C");
        } else if (arg == "--importacion" || arg == "--import") {
            line.importPreview = true;
        } else if (startsWithOption(arg, "--horario")) {
            if (line.previewPage) throw UsageError("la opción '--horario' está repetida");
            line.previewPage = optionValue(args, i, "--horario", "el archivo de la página");
            if (line.previewPage->empty()) throw UsageError("el archivo de '--horario' está vacío");
        } else if (startsWithOption(arg, "--salida")) {
            if (line.output) throw UsageError("la opción '--salida' está repetida");
            line.output = optionValue(args, i, "--salida", "el archivo de la página");
            if (line.output->empty()) throw UsageError("el archivo de '--salida' está vacío");
        } else {
            throw UsageError("opción desconocida '" + arg + "'");
        }
    }

    if (words.empty())
        throw UsageError("falta la orden: exportar, importar, comprobar, horario o configurar");
    const std::optional<Action> action = verbAction(words[0]);
    if (!action) {
        if (looksLikeDocument(words[0]))
            throw UsageError("falta la orden (exportar, importar, comprobar u horario) delante de '" +
                             words[0] + "'");
        throw UsageError("orden desconocida '" + words[0] +
                         "': use exportar, importar, comprobar, horario o configurar");
    }
    line.action = *action;
    if (line.output && line.action != Action::Timetable)
        throw UsageError("la opción '--salida' solo vale con 'horario'");
    if (line.importPreview && line.action != Action::Check)
        throw UsageError("la opción '--importacion' solo vale con 'comprobar'");
    if (line.previewPage && !line.importPreview)
        throw UsageError("la opción '--horario' solo vale con 'comprobar --importacion'");

    if (line.action == Action::Configure) {
        if (words.size() > 1) throw UsageError("sobra el argumento '" + words[1] + "'");
        if (line.exchange) throw UsageError("la opción '--exchange' no vale con 'configurar'");
        return line;
    }
    if (line.driveC) throw UsageError("la opción '--unidad-c' solo vale con 'configurar'");
    // A check of the export or a page reads the document alone, so it has
    // no exchange directory to be told of; a check of the import reads the
    // tables as the import does.
    if ((line.action == Action::Check || line.action == Action::Timetable) && line.exchange &&
        !line.importPreview)
        throw UsageError("la opción '--exchange' no vale con '" + words[0] + "'");
    if (words.size() < 2) throw UsageError("falta el documento de SAGA después de '" + words[0] + "'");
    if (words.size() > 2) throw UsageError("sobra el argumento '" + words[2] + "'");
    line.document = words[1];
    return line;
}

}  // namespace lantrevo
