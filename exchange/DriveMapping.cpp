#include "exchange/DriveMapping.h"

#include "exchange/DriveCFromDocument.h"
#include "exchange/DriveCSearch.h"
#include "exchange/DriveCSetting.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/UserEnvironment.h"
#include "formats/CodePage.h"
#include "formats/Text.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

// A file name on disk (UTF-8) as the tables' code page folds it; nothing when
// the code page cannot hold it, and the name must then match exactly.
std::optional<std::string> foldName(std::string_view name) {
    std::size_t replaced = 0;
    const std::string ansi = toAnsi(name, &replaced);
    if (replaced > 0) return std::nullopt;
    return foldCase(ansi);
}

// The components of a Windows path after its drive, with "." dropped and ".."
// applied; ".." never climbs above the drive's root.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find_first_of("\\/", begin);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        begin = end + 1;
    }
    return parts;
}

}  // namespace

DriveC locateDriveC(const fs::path& document) {
    if (auto root = environmentValue("LANTREVO_DRIVE_C")) return {*root, DriveC::Source::Variable};
    if (auto prefix = environmentValue("WINEPREFIX"))
        return {fs::path(*prefix) / "drive_c", DriveC::Source::WinePrefix};
    // A document kept in a prefix's drive C says which prefix the person
    // works in, more surely than a setting saved for another day.
    if (auto fromDocument = driveCOfDocument(document)) return {*fromDocument, DriveC::Source::Document};
    if (auto setting = readDriveCSetting()) return {*setting, DriveC::Source::Setting};

    const DriveCSearch search = searchDriveC(homeDirectory());
    if (search.withExchange.size() == 1) return {search.withExchange.front(), DriveC::Source::Search};
    if (search.withExchange.empty()) throw DriveCNotFound(noDriveCWithExchange(search));
    throw DriveCNotFound(severalDrivesCWithExchange(search));
}

fs::path driveCRoot() { return locateDriveC().root; }

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

fs::path driveCIn(const fs::path& folder) {
    if (isDirectory(mapWindowsPath(kExchangeDir, folder))) return folder;
    if (isDirectory(folder / "drive_c")) return folder / "drive_c";
    return folder;
}

std::optional<std::string_view> driveCVariable() {
    for (const std::string_view variable : {"LANTREVO_DRIVE_C", "WINEPREFIX"})
        if (environmentValue(variable.data())) return variable;
    return std::nullopt;
}

bool isWindowsPath(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isOnDriveC(std::string_view windowsPath) {
    return !isWindowsPath(windowsPath) || windowsPath[0] == 'C' || windowsPath[0] == 'c';
}

fs::path mapWindowsPath(std::string_view windowsPath, const fs::path& driveC) {
    std::string_view rest = windowsPath;
    if (isWindowsPath(rest)) {
        if (!isOnDriveC(rest)) throw Error(pathNotOnDriveC(windowsPath));
        rest.remove_prefix(2);
    }
    fs::path mapped = driveC;
    bool onDisk = true;
    for (const std::string& part : components(rest)) {
        if (onDisk) {
            if (auto found = findIgnoringCase(mapped, part)) {
                mapped = *found;
                continue;
            }
            // Nothing below a missing component can exist either.
            onDisk = false;
        }
        mapped /= part;
    }
    return mapped;
}

fs::path mapWindowsPath(std::string_view windowsPath) { return mapWindowsPath(windowsPath, driveCRoot()); }

FileNameMatcher::FileNameMatcher(std::string_view name) : name_(name), folded_(foldName(name)) {}

bool FileNameMatcher::matches(std::string_view entry) const {
    if (entry == name_) return true;
    if (!folded_) return false;
    const std::optional<std::string> folded = foldName(entry);
    return folded && *folded == *folded_;
}

std::optional<fs::path> findIgnoringCase(const fs::path& dir, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;

    std::optional<fs::path> best;
    const FileNameMatcher sameName(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!sameName.matches(entry)) continue;
        // Several spellings may match; take the smallest so the choice does
        // not depend on the order the directory lists them.
        if (!best || entry < best->filename().string()) best = it->path();
    }
    return best;
}

}  // namespace lantrevo
