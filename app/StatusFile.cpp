/*
 * Writes the host's status value into its INI file, turning any std::system_error raised by
 * writeIniValue into a lantrevo::Error that names the path.
 */
#include "app/StatusFile.h"

#include "exchange/Error.h"
#include "formats/IniFile.h"

#include <string>
#include <system_error>

namespace lantrevo {

void writeStatusFile(const std::filesystem::path& path, std::int32_t status) {
    try {
        writeIniValue(path, kStatusSection, kStatusKey, std::to_string(status));
    } catch (const std::system_error&) {
        throw Error("Unable to write to " + path.string());
    }
}

}  // namespace lantrevo
