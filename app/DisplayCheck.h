// Whether the window program can reach a display, checked before Qt is
// started: Qt without one aborts with advice meant for its own developers.
#pragma once

#include <string_view>

namespace lantrevo {

// What the window program says, on stderr, when there is no display.
inline constexpr std::string_view kNoDisplayMessage =
    "lantrevo: la ventana necesita un escritorio gráfico y aquí no lo hay (no están definidas\n"
    "DISPLAY ni WAYLAND_DISPLAY). Abra Lantrevo desde el menú del escritorio o, en un terminal\n"
    "sin escritorio, use el convertidor de línea de órdenes, que hace lo mismo:\n"
    "  lantrevo-cli exportar DOCUMENTO.xml   (de SAGA a las tablas de Merivane)\n"
    "  lantrevo-cli importar DOCUMENTO.xml   (del horario de Merivane a SAGA)\n"
    "  lantrevo-cli --help                   (todo lo demás)\n";

// True when DISPLAY or WAYLAND_DISPLAY is set, or Qt is told which platform
// to use (QT_QPA_PLATFORM, or a -platform argument among argv).
bool canReachDisplay(int argc, const char* const* argv);

}  // namespace lantrevo
