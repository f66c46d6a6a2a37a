#include "export/GroupName.h"

namespace lantrevo {

GroupName splitGroupName(std::string_view name) {
    GroupName g;
    if (!name.empty()) {
        g.curso = name.substr(0, 1);
        g.grupo = name.substr(name.size() - 1);
    }
    const std::size_t firstBlank = name.find(' ');
    const std::size_t start = firstBlank == std::string_view::npos ? 0 : firstBlank + 1;
    const std::size_t lastBlank = name.rfind(' ');
    if (lastBlank != std::string_view::npos && lastBlank > start)
        g.nivel = name.substr(start, lastBlank - start);
    // TURNO is never derived, so the description starts with a blank.
    g.descrip = " " + g.nivel + " " + g.curso + " " + g.grupo;
    return g;
}

bool hasCourseLevelGroupForm(std::string_view name) {
    const std::size_t firstBlank = name.find(' ');
    const std::size_t lastBlank = name.rfind(' ');
    if (firstBlank != 1 || lastBlank != name.size() - 2 || lastBlank <= firstBlank + 1) return false;
    // A blank beside another would make an empty word, and a blank in NIVEL.
    return name.find("  ") == std::string_view::npos;
}

}  // namespace lantrevo
