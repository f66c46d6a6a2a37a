/*
 * Reads or sets one INI value in a file on disk. Reading first stats the path, so a missing file
 * yields nothing, and otherwise passes the whole text to iniValue. Writing follows a symbolic
 * link, reads the old text and its permission bits, has setIniValue build the new text, and puts
 * it in place through AtomicFile.
 */
#include "formats/IniFile.h"

#include "formats/AtomicFile.h"
#include "formats/IniText.h"

#include <sys/stat.h>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace lantrevo {

namespace {

// The path becomes the system_error's message.
[[noreturn]] void fail(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), path.string());
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // errno may be 0 when the stream fails, so EIO is used then and the error never carries 0.
    if (!in) fail(errno ? errno : EIO, path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) fail(EIO, path);
    return text;
}

}  // namespace

std::optional<std::string> readIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing file yields nothing; any other stat failure throws.
        if (errno == ENOENT) return std::nullopt;
        fail(errno, path);
    }
    if (S_ISDIR(info.st_mode)) fail(EISDIR, path);
    return iniValue(readWhole(path), section, key);
}

void writeIniValue(const std::filesystem::path& path, std::string_view section, std::string_view key,
                   std::string_view value, std::string_view newLineEnd) {
    const std::filesystem::path target = resolveSymlink(path);
    std::string old;
    std::optional<mode_t> mode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        // A pipe, socket or device is refused with EINVAL before it is read.
        if (!S_ISREG(info.st_mode)) fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
        // A read-only file is refused, as the system's INI writer would.
        requireWritable(target);
        old = readWhole(target);
        // Only the permission bits are kept; a new file leaves mode empty.
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail(errno, path);
    }

    AtomicFile file(target, mode);
    file.write(setIniValue(old, section, key, value, newLineEnd));
    file.commit();
}

}  // namespace lantrevo
