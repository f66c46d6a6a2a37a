#include "exchange/Session.h"

#include "exchange/DriveCFromDocument.h"
#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"

#include <exception>

namespace lantrevo {

std::filesystem::path Session::exchangeDirectory() {
    driveCKeptFromDocument.reset();
    if (exchangeOverride) {
        if (!isDirectory(*exchangeOverride)) throw Error(exchangeDirectoryMissing(*exchangeOverride));
        return *exchangeOverride;
    }
    const DriveC driveC = locateDriveC(documentPath);
    const std::filesystem::path dir = mapWindowsPath(kExchangeDir, driveC.root);
    if (!isDirectory(dir)) throw DriveCNotFound(exchangeDirectoryMissing(dir, driveC));
    if (driveC.source == DriveC::Source::Document) {
        try {
            if (keepDriveCUnlessSet(driveC.root)) driveCKeptFromDocument = driveC.root;
        } catch (const std::exception&) {
            // The setting only spares later runs a question; this run has
            // its drive C, and a settings file that cannot be written is
            // reported when the person saves one by hand.
        }
    }
    return dir;
}

}  // namespace lantrevo
