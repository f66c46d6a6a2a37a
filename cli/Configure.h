// lantrevo-cli configurar: shows where drive C is, or keeps the drive C the
// person names in the settings file that the window reads too.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace lantrevo {

// Without driveC, prints drive C, where it came from, C:\MTEMP below it and
// the settings file; returns 1 when drive C cannot be found. With driveC,
// saves it as the drive C setting (an empty one forgets the setting) and
// says what was saved; returns 1 when it is no directory or cannot be
// saved. A Wine prefix given instead of its drive_c is taken for its drive_c.
int runConfigure(const std::optional<std::string>& driveC, bool quiet, std::ostream& out, std::ostream& err);

}  // namespace lantrevo
