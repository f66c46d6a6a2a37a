#include "exchange/DriveCSetting.h"

#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/UserEnvironment.h"
#include "formats/IniFile.h"

#include <string>
#include <system_error>

namespace lantrevo {

std::filesystem::path settingsFile() { return configDirectory() / "lantrevo" / "lantrevo.conf"; }

std::optional<std::filesystem::path> readDriveCSetting() {
    const std::filesystem::path file = settingsFile();
    std::optional<std::string> value;
    try {
        value = readIniValue(file, kSettingsSection, kDriveCKey);
    } catch (const std::system_error& e) {
        throw Error(readFailure(e.code().value(), file));
    }
    if (!value || value->empty()) return std::nullopt;
    return std::filesystem::path(*value);
}

void saveDriveCSetting(const std::filesystem::path& driveC) {
    const std::filesystem::path file = settingsFile();
    std::string value = driveC.string();
    // Blanks around a value, and one pair of quotes, are not part of it when
    // read: such a path is kept in quotes.
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '"' ||
                           value.back() == ' ' || value.back() == '\t'))
        value = '"' + value + '"';
    try {
        std::filesystem::create_directories(file.parent_path());
        // A settings file of this system, edited with its editors: LF.
        writeIniValue(file, kSettingsSection, kDriveCKey, value, "\n");
    } catch (const std::system_error& e) {
        throw Error(cannotSaveDriveC(writeFailure(e.code().value(), file)));
    }
}

}  // namespace lantrevo
