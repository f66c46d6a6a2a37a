// fuzz_handle_argument: the host handle parser against a reference written
// from its rule: one or more of 0-9, A-F, a-f and nothing else, with a value
// of at most 0xFFFFFFFF (leading zeros allowed).
#include "app/HandleArgument.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::uint32_t> reference(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    const std::size_t firstSignificant = text.find_first_not_of('0');
    if (firstSignificant == std::string_view::npos) return 0u;
    const std::string_view digits = text.substr(firstSignificant);
    if (digits.size() > 8) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(lantrevo::fuzz::asText(data, size));
    FUZZ_CHECK(lantrevo::parseHandleArgument(text) == reference(text));
    const std::string message = lantrevo::badHandleMessage(text);
    FUZZ_CHECK(message.find(text) != std::string::npos);
    return 0;
}
