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

// The name in the tables' 8-bit text.
GroupName splitGroupName(std::string_view name);

// Whether the split above gives what the name means, so that nobody need be
// told of it: a course, a level and a one-character group, each a word of
// its own between single blanks. The course is one character, or a digit
// with the ordinal ending schools write after it, of which CURSO keeps the
// digit: "1 ESO A", "1º ESO A", "1.ª FP B", "3er ESO C", "1r ESO A",
// "2n BAT B", "4t ESO D", "2 BACH CIENCIAS B". "4 ESO", "3A", "10 ESO A" and
// "2 ESO A (bilingüe)" are split all the same, into the wrong parts. The
// name is in the tables' 8-bit text (Windows-1252).
bool hasCourseLevelGroupForm(std::string_view name);

}  // namespace lantrevo
