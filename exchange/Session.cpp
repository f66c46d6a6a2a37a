#include "exchange/Session.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"

namespace lantrevo {

std::filesystem::path Session::exchangeDirectory() const {
    if (exchangeOverride) {
        if (!isDirectory(*exchangeOverride)) throw Error(exchangeDirectoryMissing(*exchangeOverride));
        return *exchangeOverride;
    }
    const DriveC driveC = locateDriveC();
    const std::filesystem::path dir = mapWindowsPath(kExchangeDir, driveC.root);
    if (!isDirectory(dir)) throw DriveCNotFound(exchangeDirectoryMissing(dir, driveC));
    return dir;
}

}  // namespace lantrevo
