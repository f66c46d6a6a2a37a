/*
 * Backs the configure command. With no path it prints the drive C folder that locateDriveC found,
 * where it came from, the exchange folder below it and the settings file. With a path it stores
 * that folder as the drive C setting. runConfigure picks the branch by whether a path was given.
 * It turns any exception from either branch into error-box text on err with status 1.
 */
#include "cli/Configure.h"

#include "exchange/DriveCSetting.h"
#include "exchange/DriveMapping.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Frontend.h"
#include "exchange/Messages.h"

#include <exception>
#include <filesystem>
#include <ostream>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

// Only a failing locateDriveC makes this fail, through runConfigure's handler. A missing exchange
// folder is just marked after its path, and the status stays 0.
int showDriveC(std::ostream& out) {
    const DriveC driveC = locateDriveC();
    const fs::path exchange = mapWindowsPath(kExchangeDir, driveC.root);
    out << "Unidad C: " << driveC.root.string() << " (" << driveCOrigin(driveC) << ")\n"
        << kExchangeDir << ": " << exchange.string() << (isDirectory(exchange) ? "" : " (no existe)") << '\n'
        << "Ajustes: " << settingsFile().string() << '\n';
    return 0;
}

int saveDriveC(const std::string& given, bool quiet, std::ostream& out, std::ostream& err) {
    // An empty path saves an empty setting, which later lookups treat as no drive C chosen, and
    // returns before any check of the path.
    if (given.empty()) {
        saveDriveCSetting({});
        if (!quiet) out << "Unidad C olvidada: se buscará entre los prefijos de Wine.\n";
        return 0;
    }
    fs::path driveC = fs::absolute(given).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename. For example,
    // "/home/x/drive_c/" has no filename, and taking its parent stores "/home/x/drive_c" instead.
    if (driveC.has_parent_path() && !driveC.has_filename()) driveC = driveC.parent_path();
    if (!isDirectory(driveC)) {
        err << errorBoxText("No existe el directorio '" + driveC.string() + "'") << '\n';
        return 1;
    }
    // driveCIn returns a different folder only when the given one is a prefix holding a drive C,
    // and that inner folder is what gets saved.
    if (const fs::path inside = driveCIn(driveC); inside != driveC) {
        if (!quiet) out << "'" << driveC.string() << "' es un prefijo de Wine: se toma su unidad C.\n";
        driveC = inside;
    }
    saveDriveCSetting(driveC);
    if (!quiet) out << "Unidad C guardada en " << settingsFile().string() << ": " << driveC.string() << '\n';
    // Both warnings go to err even under quiet. They never change the status, because the setting
    // is already saved.
    if (!isDirectory(mapWindowsPath(kExchangeDir, driveC)))
        err << "Aviso: '" << driveC.string() << "' todavía no tiene MTEMP.\n";
    if (const auto variable = driveCVariable())
        err << "Aviso: la variable " << *variable << " está definida y se usa antes que este ajuste.\n";
    return 0;
}

}  // namespace

int runConfigure(const std::optional<std::string>& driveC, bool quiet, std::ostream& out, std::ostream& err) {
    try {
        // A present but empty string still goes to saveDriveC, where it clears the setting.
        if (driveC) return saveDriveC(*driveC, quiet, out, err);
        return showDriveC(out);
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
        return 1;
    }
}

}  // namespace lantrevo
