/*
 * Finds drive C from where a SAGA document lies, and can save it as the setting. driveCOfDocument
 * walks up to the nearest drive_c, first on the path as given and then with links resolved, and
 * keeps it only when MTEMP maps below it.
 */
#include "exchange/DriveCFromDocument.h"

#include "exchange/DriveCSetting.h"
#include "exchange/DriveMapping.h"
#include "exchange/ExchangeTables.h"

#include <system_error>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

// The nearest folder above path named drive_c, whether or not it holds MTEMP.
std::optional<fs::path> nearestDriveC(const fs::path& path) {
    // The walk starts at the parent and stops at the root, whose relative path is empty.
    for (fs::path dir = path.parent_path(); dir.has_relative_path(); dir = dir.parent_path())
        if (dir.filename() == "drive_c") return dir;
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> driveCOfDocument(const fs::path& document) {
    if (document.empty()) return std::nullopt;
    std::error_code ec;
    std::optional<fs::path> driveC = nearestDriveC(fs::absolute(document, ec).lexically_normal());
    if (!driveC) {
        const fs::path resolved = fs::weakly_canonical(document, ec);
        if (ec) return std::nullopt;
        driveC = nearestDriveC(resolved);
    }
    if (!driveC || !isDirectory(mapWindowsPath(kExchangeDir, *driveC))) return std::nullopt;
    return driveC;
}

bool keepDriveCUnlessSet(const fs::path& driveC) {
    if (readDriveCSetting()) return false;
    saveDriveCSetting(driveC);
    return true;
}

}  // namespace lantrevo
