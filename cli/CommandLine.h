// The arguments of lantrevo-cli: what they ask for, or exactly what is wrong
// with them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lantrevo {

struct CommandLine {
    enum class Action { Help, Version, Export, Import, Check, Timetable, Configure };
    Action action = Action::Help;
    // The SAGA document of an export, import, check or timetable page.
    std::string document;
    // --exchange, as given.
    std::optional<std::string> exchange;
    // --unidad-c of configurar, as given; empty to forget the setting.
    std::optional<std::string> driveC;
    // --salida of horario: where the page goes.
    std::optional<std::string> output;
    // --importacion of comprobar: preview the import instead of the export.
    bool importPreview = false;
    // --horario of comprobar --importacion: where the page of the previewed
    // time-table goes.
    std::optional<std::string> previewPage;
    bool quiet = false;
};

// Arguments that make no command line; the message says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Verbs in any letter case, in Spanish or English (exportar or export,
// importar or import, comprobar or check, horario or timetable,
// configurar); options anywhere, with their values after
// a blank or "="; "--" ends the options. -h/--help and -V/--version win over
// everything after them. Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace lantrevo
