// lantrevo-cli: the export and import of the window, from a script.
#include "cli/Converter.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The person's locale, as in the window, where Qt sets it. System errors
    // are worded in Spanish whatever it is (systemErrorText), and the
    // decimal separator of interval numbers is read apart:
    // userDecimalSeparator.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return lantrevo::runConverter(args, std::cout, std::cerr);
}
