// lantrevo-cli: the export and import of the window, from a script.
#include "Converter.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Interval numbers use the user's decimal separator, as in the window.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return lantrevo::runConverter(args, std::cout, std::cerr);
}
