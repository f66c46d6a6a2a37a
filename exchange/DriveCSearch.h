// The search for the Wine prefix of the timetabler: the places where people
// keep Wine prefixes, and which of their drives C hold an exchange directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lantrevo {

struct DriveCSearch {
    // The places looked at, as patterns below the home directory
    // ("/home/ana/.local/share/wineprefixes/*/drive_c").
    std::vector<std::string> places;
    // The drives C found that hold MTEMP (any letter case), in the order of
    // places and by name within one place; each drive once.
    std::vector<std::filesystem::path> withExchange;
    // The drives C found without MTEMP.
    std::vector<std::filesystem::path> withoutExchange;
};

// Looks for drive_c below home in ~/.wine and every ~/.wine*, the prefixes
// of winetricks (~/.local/share/wineprefixes), PlayOnLinux, Bottles (Flatpak
// and not), CrossOver and Lutris (~/Games). Unreadable places are skipped.
DriveCSearch searchDriveC(const std::filesystem::path& home);

}  // namespace lantrevo
