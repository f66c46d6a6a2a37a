// The values that live for the whole process and that both runs share, and
// where the exchange directory is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lantrevo {

struct Session {
    // Path of the SAGA document chosen last by either run: the document of
    // the run under way, and where the file dialog opens next. A cancelled
    // dialog leaves it as it was, but the run then converts nothing.
    std::string documentPath;
    // The separator of a fractional interval number ("i2,5"): the front ends
    // set it from the person's locale (userDecimalSeparator).
    char decimalSeparator = '.';

    // When set, the exchange directory; otherwise "C:\MTEMP" through the
    // drive mapping.
    std::optional<std::filesystem::path> exchangeOverride;

    // The drive C that exchangeDirectory took from where documentPath lies
    // and kept as the drive C setting, none being saved before; for the front
    // ends to tell the person. Nothing when the last call kept none.
    std::optional<std::filesystem::path> driveCKeptFromDocument;

    // The exchange directory as it is on disk now, below the drive C that
    // locateDriveC finds for documentPath. Throws, naming it, when it does
    // not exist: the tool never creates it.
    std::filesystem::path exchangeDirectory();
};

}  // namespace lantrevo
