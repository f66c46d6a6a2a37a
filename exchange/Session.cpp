#include "Session.h"

#include "DriveMapping.h"
#include "Error.h"
#include "ExchangeTables.h"

namespace lantrevo {

std::filesystem::path Session::exchangeDirectory() const {
    if (exchangeOverride) {
        if (!isDirectory(*exchangeOverride))
            throw Error("No existe el directorio de intercambio '" + exchangeOverride->string() + "'");
        return *exchangeOverride;
    }
    const DriveC driveC = locateDriveC();
    const std::filesystem::path dir = mapWindowsPath(kExchangeDir, driveC.root);
    // Chosen drives C may be the wrong ones: say which was taken, and how to
    // take another.
    if (!isDirectory(dir))
        throw DriveCNotFound("No existe el directorio de intercambio '" + dir.string() + "' (unidad C " +
                             driveCOrigin(driveC) + "). " + howToChooseDriveC(driveC.source));
    return dir;
}

}  // namespace lantrevo
