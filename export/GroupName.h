// How a group's name ("1 ESO A") splits into course, level and group letter.
#pragma once

#include <string>
#include <string_view>

namespace lantrevo {

struct GroupName {
    std::string curso;    // first character
    std::string nivel;    // the text strictly between the first and the last blank
    std::string grupo;    // last character
    std::string descrip;  // TURNO (always empty), NIVEL, CURSO, GRUPO joined by blanks
};

GroupName splitGroupName(std::string_view name);

// Whether the split above gives what the name means: a one-character
// course, a level and a one-character group, each a word of its own between
// single blanks ("1 ESO A", "2 BACH CIENCIAS B"). "4 ESO", "3A" and
// "2 ESO A (bilingüe)" are split all the same, into the wrong parts.
bool hasCourseLevelGroupForm(std::string_view name);

}  // namespace lantrevo
