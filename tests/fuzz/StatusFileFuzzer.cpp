// fuzz_status_file: the input is the host's INI file as it is before the
// tool writes its status (the status value itself is taken from the input's
// last four bytes), updated as text in memory. Checks: the status reads back
// from the result; a second update with the same value changes nothing; only
// bytes of one line are lost. That the file writer writes exactly what the
// text update gives is a unit test (IniTextTest).
#include "app/StatusFile.h"
#include "formats/IniText.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// A plain reader of the value, as the host would read it: lines end with
// CR LF, LF or a lone CR; the first section of that name, the first key of
// that name in it, the value trimmed.
std::optional<std::string> readValue(std::string_view text, std::string_view section, std::string_view key) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inSection = false;
    bool seen = false;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, lineEnd);
        if (lineEnd == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(text.substr(lineEnd, 2) == "\r\n" ? lineEnd + 2 : lineEnd + 1);
        const std::string_view trimmed = trimBlanks(line);
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.rfind(']') != std::string_view::npos) {
            if (seen) return std::nullopt;
            inSection = sameIgnoringAsciiCase(trimBlanks(trimmed.substr(1, trimmed.rfind(']') - 1)), section);
            seen = inSection;
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        if (!sameIgnoringAsciiCase(trimBlanks(line.substr(0, equals)), key)) continue;
        if (equals == std::string_view::npos) return std::string();
        return std::string(trimBlanks(line.substr(equals + 1)));
    }
    return std::nullopt;
}

void checkUpdate(std::string_view before, std::string_view after, std::string_view value) {
    FUZZ_CHECK(readValue(after, kStatusSection, kStatusKey) == std::string(value));
    FUZZ_CHECK(setIniValue(after, kStatusSection, kStatusKey, value) == after);

    // Bytes common to both ends are kept; what lies between them in the old
    // text is at most part of one line, and the new text adds at most a
    // section and its key.
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
    const std::string_view added = after.substr(prefix, after.size() - prefix - suffix);
    FUZZ_CHECK(removed.find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(std::count(added.begin(), added.end(), '\n') <= 2);
    FUZZ_CHECK(std::count(added.begin(), added.end(), '\r') <= 2);
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    FuzzedDataProvider input(data, size);
    const auto status = input.ConsumeIntegral<std::int32_t>();
    const std::string before = input.ConsumeRemainingBytesAsString();
    const std::string value = std::to_string(status);

    const std::string after = setIniValue(before, kStatusSection, kStatusKey, value);
    if (fuzz::verbose()) {
        const auto show = [](const std::string& text) {
            std::string shown;
            for (unsigned char c : text) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
                shown += escaped;
            }
            return shown;
        };
        std::fprintf(stderr, "status %s\nbefore: %s\nafter:  %s\n", value.c_str(), show(before).c_str(),
                     show(after).c_str());
    }
    checkUpdate(before, after, value);
    return 0;
}
