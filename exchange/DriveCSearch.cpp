#include "exchange/DriveCSearch.h"

#include "exchange/DriveMapping.h"
#include "exchange/ExchangeTables.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

// A place where Wine prefixes are kept: the entries of directory (below the
// home directory) whose names start with namePrefix; an empty namePrefix
// takes every entry.
struct PrefixPlace {
    const char* directory;
    const char* namePrefix;
};

const PrefixPlace kPlaces[] = {
    {"", ".wine"},  // ~/.wine, and ~/.wine32, ~/.wine-merivane...
    {".local/share/wineprefixes", ""},
    {".PlayOnLinux/wineprefix", ""},
    {".var/app/com.usebottles.bottles/data/bottles/bottles", ""},
    {".local/share/bottles/bottles", ""},
    {".cxoffice", ""},
    {"Games", ""},
};

// By name, but symbolic links after the directories they may lead to, so
// that a prefix is named by its own path.
std::vector<fs::path> entriesStartingWith(const fs::path& directory, std::string_view namePrefix) {
    std::vector<std::pair<bool, fs::path>> entries;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code linkError;
        if (name.compare(0, namePrefix.size(), namePrefix) == 0)
            entries.emplace_back(it->is_symlink(linkError), it->path());
    }
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> paths;
    for (auto& entry : entries) paths.push_back(std::move(entry.second));
    return paths;
}

}  // namespace

DriveCSearch searchDriveC(const fs::path& home) {
    DriveCSearch search;
    // A prefix reached twice (a symbolic link to a bottle) counts once.
    std::set<fs::path> seen;
    for (const PrefixPlace& place : kPlaces) {
        const fs::path directory = *place.directory ? home / place.directory : home;
        search.places.push_back((directory / (std::string(place.namePrefix) + "*") / "drive_c").string());
        for (const fs::path& prefix : entriesStartingWith(directory, place.namePrefix)) {
            const fs::path driveC = prefix / "drive_c";
            if (!isDirectory(driveC)) continue;
            std::error_code ec;
            const fs::path identity = fs::canonical(driveC, ec);
            if (!seen.insert(ec ? driveC : identity).second) continue;
            if (isDirectory(mapWindowsPath(kExchangeDir, driveC)))
                search.withExchange.push_back(driveC);
            else
                search.withoutExchange.push_back(driveC);
        }
    }
    return search;
}

}  // namespace lantrevo
