#include "export/GroupName.h"

#include <algorithm>
#include <iterator>

namespace lantrevo {
namespace {

// What schools write after a course's digit, in Windows-1252: the Spanish
// ordinals 1º, 1ª (and 1°, the degree sign typed for them), with or
// without a full stop, and 3er; the Catalan 1r, 2n, 4t.
constexpr std::string_view kOrdinalEndings[] = {"\xba",  "\xaa", "\xb0", ".\xba", ".\xaa",
                                                ".\xb0", "er",   "r",    "n",     "t"};

// A course whose first character, which CURSO takes, is the whole of it:
// one character, or a digit with an ordinal ending.
bool isCourse(std::string_view word) {
    if (word.size() == 1) return true;
    if (word.empty() || word[0] < '0' || word[0] > '9') return false;
    return std::find(std::begin(kOrdinalEndings), std::end(kOrdinalEndings), word.substr(1)) !=
           std::end(kOrdinalEndings);
}

}  // namespace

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
    if (firstBlank == std::string_view::npos || !isCourse(name.substr(0, firstBlank))) return false;
    if (lastBlank != name.size() - 2 || lastBlank <= firstBlank + 1) return false;
    // A blank beside another would make an empty word, and a blank in NIVEL.
    return name.find("  ") == std::string_view::npos;
}

}  // namespace lantrevo
