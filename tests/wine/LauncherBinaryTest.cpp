// What the two built launchers are as Windows executables, read from their
// PE headers: the right processor, the GUI subsystem (a console program
// started by a GUI host makes Wine open a console window), and no DLL but
// Windows' own, so that copying Lantrevo.exe alone into a prefix is enough.
// The 32-bit one cannot run under a 64-bit-only Wine; this is all that can
// be checked of it here.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kSubsystemGui = 2;
constexpr std::uint16_t kSubsystemConsole = 3;

struct PeFacts {
    std::uint16_t machine = 0;
    std::uint16_t subsystem = 0;
    std::set<std::string> imports;  // lower case
};

// Little-endian reads that fail instead of reading past the end.
class Bytes {
public:
    explicit Bytes(std::string data) : data_(std::move(data)) {}

    std::optional<std::uint32_t> read(std::size_t offset, int size) const {
        if (offset > data_.size() || data_.size() - offset < static_cast<std::size_t>(size))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(data_[offset + i]);
        return value;
    }
    std::optional<std::string> string(std::size_t offset) const {
        if (offset >= data_.size()) return std::nullopt;
        const std::size_t end = data_.find('\0', offset);
        if (end == std::string::npos) return std::nullopt;
        return data_.substr(offset, end - offset);
    }

private:
    std::string data_;
};

std::optional<PeFacts> readPe(const std::filesystem::path& path) {
    const Bytes file(lantrevo::test::readFile(path));
    const auto pe = file.read(0x3C, 4);
    if (!pe || file.read(*pe, 4) != 0x00004550u) return std::nullopt;  // "PE\0\0"
    const std::size_t coff = *pe + 4;
    const auto machine = file.read(coff, 2);
    const auto sectionCount = file.read(coff + 2, 2);
    const auto optionalSize = file.read(coff + 16, 2);
    const std::size_t optional = coff + 20;
    const auto magic = file.read(optional, 2);
    const auto subsystem = file.read(optional + 68, 2);
    if (!machine || !sectionCount || !optionalSize || !magic || !subsystem) return std::nullopt;
    // The data directories follow the fixed part, longer for PE32+.
    const std::size_t directories = optional + (*magic == 0x20B ? 112 : 96);
    const auto importRva = file.read(directories + 8, 4);
    if (!importRva) return std::nullopt;

    const std::size_t sections = optional + *optionalSize;
    auto fileOffset = [&](std::uint32_t rva) -> std::optional<std::size_t> {
        for (std::uint32_t i = 0; i < *sectionCount; ++i) {
            const std::size_t header = sections + i * 40;
            const auto size = file.read(header + 8, 4), address = file.read(header + 12, 4),
                       raw = file.read(header + 20, 4);
            if (!size || !address || !raw) return std::nullopt;
            if (rva >= *address && rva < *address + *size) return *raw + (rva - *address);
        }
        return std::nullopt;
    };

    PeFacts facts{static_cast<std::uint16_t>(*machine), static_cast<std::uint16_t>(*subsystem), {}};
    auto descriptor = fileOffset(*importRva);
    if (!descriptor) return std::nullopt;
    for (;; *descriptor += 20) {
        const auto nameRva = file.read(*descriptor + 12, 4);
        if (!nameRva) return std::nullopt;
        if (*nameRva == 0) break;
        const auto nameOffset = fileOffset(*nameRva);
        const auto name = nameOffset ? file.string(*nameOffset) : std::nullopt;
        if (!name) return std::nullopt;
        std::string lower = *name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        facts.imports.insert(lower);
    }
    return facts;
}

struct LauncherCase {
    const char* path;
    std::uint16_t machine;
};

TEST(LauncherBinary, IsAGuiProgramNeedingOnlyWindowsOwnDlls) {
    const LauncherCase cases[] = {
        {LANTREVO_BIN_DIR "/Lantrevo.exe", kMachineAmd64},
        {LANTREVO_BIN_DIR "/win32/Lantrevo.exe", kMachineI386},
    };
    const std::set<std::string> windowsOwn = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    for (const LauncherCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<PeFacts> facts = readPe(c.path);
        ASSERT_TRUE(facts.has_value()) << "not a PE executable";
        EXPECT_EQ(facts->machine, c.machine);
        EXPECT_EQ(facts->subsystem, kSubsystemGui);
        EXPECT_FALSE(facts->imports.empty());
        for (const std::string& dll : facts->imports) EXPECT_TRUE(windowsOwn.count(dll)) << dll;
    }
}

// The reader itself: the stand-in host is a console program on purpose, and
// a Linux program is no PE file at all.
TEST(LauncherBinary, ReaderTellsOtherProgramsApart) {
    const std::optional<PeFacts> host = readPe(LANTREVO_WINE_TEST_HOST);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->subsystem, kSubsystemConsole);
    EXPECT_TRUE(host->imports.count("gdi32.dll"));
    EXPECT_FALSE(readPe(LANTREVO_BIN_DIR "/lantrevo").has_value());
}

}  // namespace
