/*
 * Manages a uniquely named scratch directory and offers whole-file helpers. mkdtemp creates the
 * directory; the destructor adds owner permissions throughout the tree and then removes it.
 * readFile and writeFile move bytes unchanged in binary mode, and snapshotFiles uses readFile to
 * map each regular file's relative path to its contents.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lantrevo::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lantrevo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Only error_code overloads are used, so the destructor never throws; any failure simply
    // leaves files behind.
    std::error_code ec;
    // Tests may leave read-only directories behind; make them writable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The iterator does not visit the top directory itself, so its permissions are fixed here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FileSnapshot snapshotFiles(const std::filesystem::path& dir) {
    FileSnapshot files;
    // This overload throws on an unreadable directory. Directories are not recorded, so an empty
    // directory leaves no entry.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), dir).string()] = readFile(entry.path());
    return files;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream is checked after writing, so both a failed open and a failed write throw.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace lantrevo::test
