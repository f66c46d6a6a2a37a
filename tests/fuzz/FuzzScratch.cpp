#include "FuzzScratch.h"

#include "TempDir.h"

#include <cstdlib>

namespace lantrevo::fuzz {

const std::filesystem::path& scratchDir() {
    // Removed by its destructor when the fuzzer exits normally; a crash
    // leaves it behind.
    static const test::TempDir dir;
    return dir.path();
}

std::filesystem::path freshDir(const std::string& name) {
    const std::filesystem::path dir = scratchDir() / name;
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    return dir;
}

bool verbose() {
    static const bool on = std::getenv("LANTREVO_FUZZ_VERBOSE") != nullptr;
    return on;
}

}  // namespace lantrevo::fuzz
