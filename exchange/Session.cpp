#include "Session.h"

#include "DriveMapping.h"
#include "Error.h"
#include "ExchangeTables.h"

#include <system_error>

namespace lantrevo {

std::filesystem::path Session::exchangeDirectory() const {
    std::filesystem::path dir = exchangeOverride ? *exchangeOverride : mapWindowsPath(kExchangeDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw Error("No existe el directorio de intercambio '" + dir.string() + "'");
    return dir;
}

}  // namespace lantrevo
