// Drive C as the SAGA document tells it by where it lies: a document kept in
// a Wine prefix (~/.wine/drive_c/MTEMP/SAGA/centro.xml, or anywhere else
// below a drive_c that has the exchange directory) names its drive C, and no
// one need be asked for it.
#pragma once

#include <filesystem>
#include <optional>

namespace lantrevo {

// The folder named drive_c nearest above document, when it holds MTEMP (any
// letter case). The path is taken as given (made absolute), so that drive C
// is named as the person knows it; only when that shows no drive_c is it
// looked at with its links resolved (~/.wine/dosdevices/c: leads to one).
// Nothing for an empty path, or when the nearest drive_c has no MTEMP.
std::optional<std::filesystem::path> driveCOfDocument(const std::filesystem::path& document);

// Keeps driveC as the drive C setting when none is saved, and tells whether
// it did; a saved setting is never replaced. Throws Error when the settings
// file cannot be read or written.
bool keepDriveCUnlessSet(const std::filesystem::path& driveC);

}  // namespace lantrevo
