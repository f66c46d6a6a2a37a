// A fresh directory below the system's temporary directory, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace lantrevo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Every regular file below dir, by its path relative to dir, with its bytes:
// what a test compares before and after a run that must change nothing.
using FileSnapshot = std::map<std::string, std::string>;
FileSnapshot snapshotFiles(const std::filesystem::path& dir);

}  // namespace lantrevo::test
