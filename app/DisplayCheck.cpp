#include "app/DisplayCheck.h"

#include "exchange/UserEnvironment.h"

namespace lantrevo {

bool canReachDisplay(int argc, const char* const* argv) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (environmentValue(variable)) return true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform") return true;
    }
    return false;
}

}  // namespace lantrevo
