#include "WineHandOver.h"

#include "HandleArgument.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lantrevo {

namespace {

// An empty variable counts as unset, as for the drive mapping.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::optional<int> parseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a "-" but no "+" and no blanks, which is what we want.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || text.empty()) return std::nullopt;
    return value;
}

// Decimal numbers separated by commas, nothing else.
std::optional<std::vector<int>> parseNumbers(std::string_view text) {
    std::vector<int> numbers;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<int> number = parseDecimal(text.substr(0, comma));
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
    if (!window || *window == 0) return std::nullopt;
    return window;
}

}  // namespace

WineHandOver parseWineHandOver(const char* x11Window, const char* x11Desktop, const char* clientArea,
                               const char* statusFile) {
    WineHandOver handOver;
    if (statusFile) handOver.statusFile = statusFile;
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
    return parseWineHandOver(environment("LANTREVO_HOST_X11_WINDOW"), environment("LANTREVO_HOST_X11_DESKTOP"),
                             environment("LANTREVO_HOST_CLIENT_AREA"), environment("LANTREVO_STATUS_FILE"));
}

std::string embeddingHandleArgument(std::string_view handleArgument, const WineHandOver& handOver) {
    const std::optional<std::uint32_t> handle = parseHandleArgument(handleArgument);
    if (!handle || *handle == 0 || (!handOver.host && handOver.error.empty())) return std::string(handleArgument);
    if (!handOver.host) return "0";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(handOver.host->x11Window));
    return hex;
}

}  // namespace lantrevo
