/*
 * Reads the host's window hand-off from the LANTREVO_* environment variables into a WineHandOver.
 * It holds an optional status file and, when a host X11 window is given, that window, an optional
 * desktop window, and the client area as left, top, width and height. Checking stops at the first
 * invalid variable, which sets a Spanish error and leaves host unset. embeddingHandleArgument then
 * rewrites the command-line handle: unchanged when there is no hand-off, the host's X11 window in
 * hex when one was parsed, and "0" when the hand-off was invalid.
 */
#include "app/WineHandOver.h"

#include "app/HandleArgument.h"
#include "exchange/UserEnvironment.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace lantrevo {

namespace {

std::optional<int> parseInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a "-" but no "+" and no blanks, which is what we want.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // Rejects empty text, "+5", " 5", "5x" and out-of-range values; "-3" is accepted.
    if (error != std::errc() || last != end || text.empty()) return std::nullopt;
    return value;
}

// Decimal numbers separated by commas, nothing else.
std::optional<std::vector<int>> parseNumbers(std::string_view text) {
    std::vector<int> numbers;
    for (;;) {
        // With no comma, substr(0, npos) takes the rest of the text. "10,20,300,200" gives four
        // numbers, while "1,,2" or a trailing comma yields an empty piece that fails.
        const std::size_t comma = text.find(',');
        const std::optional<int> number = parseInteger(text.substr(0, comma));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) return numbers;
        text.remove_prefix(comma + 1);
    }
}

std::string invalid(const char* name, const char* value) {
    return std::string("la variable ") + name + " no es válida: '" + value + "'";
}

std::optional<std::uint32_t> parseWindow(const char* text) {
    const std::optional<std::uint32_t> window = parseHandleArgument(text);
    // Zero is treated as no window, so it is invalid as well.
    if (!window || *window == 0) return std::nullopt;
    return window;
}

}  // namespace

WineHandOver parseWineHandOver(const char* x11Window, const char* x11Desktop, const char* clientArea,
                               const char* statusFile) {
    WineHandOver handOver;
    if (statusFile) handOver.statusFile = statusFile;
    // Without a host window the result has no host and no error, which means no hand-off at all.
    if (!x11Window) return handOver;

    WineHostWindow host;
    if (const auto window = parseWindow(x11Window)) {
        host.x11Window = *window;
    } else {
        handOver.error = invalid("LANTREVO_HOST_X11_WINDOW", x11Window);
        return handOver;
    }
    if (x11Desktop) {
        if (const auto desktop = parseWindow(x11Desktop)) {
            host.x11Desktop = *desktop;
        } else {
            handOver.error = invalid("LANTREVO_HOST_X11_DESKTOP", x11Desktop);
            return handOver;
        }
    }
    if (!clientArea) {
        handOver.error = "falta la variable LANTREVO_HOST_CLIENT_AREA";
        return handOver;
    }
    const std::optional<std::vector<int>> area = parseNumbers(clientArea);
    // Exactly four numbers are required; width and height must not be negative, but left and top
    // may be.
    if (!area || area->size() != 4 || (*area)[2] < 0 || (*area)[3] < 0) {
        handOver.error = invalid("LANTREVO_HOST_CLIENT_AREA", clientArea);
        return handOver;
    }
    host.left = (*area)[0];
    host.top = (*area)[1];
    host.width = (*area)[2];
    host.height = (*area)[3];
    handOver.host = host;
    return handOver;
}

WineHandOver wineHandOverFromEnvironment() {
    // An empty variable counts as unset, as for the drive mapping.
    const auto x11Window = environmentValue("LANTREVO_HOST_X11_WINDOW");
    const auto x11Desktop = environmentValue("LANTREVO_HOST_X11_DESKTOP");
    const auto clientArea = environmentValue("LANTREVO_HOST_CLIENT_AREA");
    const auto statusFile = environmentValue("LANTREVO_STATUS_FILE");
    const auto text = [](const std::optional<std::string>& value) {
        return value ? value->c_str() : nullptr;
    };
    return parseWineHandOver(text(x11Window), text(x11Desktop), text(clientArea), text(statusFile));
}

std::string embeddingHandleArgument(std::string_view handleArgument, const WineHandOver& handOver) {
    const std::optional<std::uint32_t> handle = parseHandleArgument(handleArgument);
    // The argument is kept as it is when it is not a nonzero handle or when no hand-off variables
    // were set.
    if (!handle || *handle == 0 || (!handOver.host && handOver.error.empty()))
        return std::string(handleArgument);
    if (!handOver.host) return "0";
    char hex[16];
    // Uppercase hex with no prefix: window 0x3a00007 becomes "3A00007".
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(handOver.host->x11Window));
    return hex;
}

}  // namespace lantrevo
