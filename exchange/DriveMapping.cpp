#include "DriveMapping.h"

#include "CodePage.h"
#include "Error.h"
#include "Text.h"

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset: an empty root would silently turn into
// the current directory.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

fs::path homeDirectory() {
    if (auto home = environment("HOME")) return *home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    throw Error("No se encuentra el directorio personal para situar la unidad C: "
                "defina LANTREVO_DRIVE_C");
}

// A file name on disk (UTF-8) as the tables' code page folds it; nothing when
// the code page cannot hold it, and the name must then match exactly.
std::optional<std::string> foldName(std::string_view name) {
    const std::string ansi = toAnsi(name);
    if (fromAnsi(ansi) != name) return std::nullopt;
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

fs::path driveCRoot() {
    if (auto root = environment("LANTREVO_DRIVE_C")) return *root;
    if (auto prefix = environment("WINEPREFIX")) return fs::path(*prefix) / "drive_c";
    return homeDirectory() / ".wine" / "drive_c";
}

fs::path mapWindowsPath(std::string_view windowsPath, const fs::path& driveC) {
    std::string_view rest = windowsPath;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (rest[0] != 'C' && rest[0] != 'c')
            throw Error("La ruta '" + std::string(windowsPath) + "' no está en la unidad C:");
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

fs::path mapWindowsPath(std::string_view windowsPath) {
    return mapWindowsPath(windowsPath, driveCRoot());
}

bool sameFileName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const auto foldedA = foldName(a);
    const auto foldedB = foldName(b);
    return foldedA && foldedB && *foldedA == *foldedB;
}

std::optional<fs::path> findIgnoringCase(const fs::path& dir, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;

    std::optional<fs::path> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!sameFileName(entry, name)) continue;
        // Several spellings may match; take the smallest so the choice does
        // not depend on the order the directory lists them.
        if (!best || entry < best->filename().string()) best = it->path();
    }
    return best;
}

}  // namespace lantrevo
