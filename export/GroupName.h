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

}  // namespace lantrevo
