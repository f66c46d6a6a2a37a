// Plays the timetabler's part on an exchange directory the export has
// written: fills DIASHORAST with a school week and writes SOLUC with every
// lesson of ASIGT placed, so that an import has something to bring back.
// The sample school in examples/ was made with it.
//
//   lantrevo-simulate DIR
#include "tests/support/SimulatedTimetabler.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: lantrevo-simulate DIR\n"
                     "Places every lesson of DIR/ASIGT.DBF in a week of 5 days and 8 periods,\n"
                     "writing DIR/DIASHORAST.DBF and DIR/SOLUC.DBF.\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        const lantrevo::test::Week week;
        const std::size_t lessons = lantrevo::test::placeLessons(dir, week);
        std::printf("DIASHORAST %8d rows\nSOLUC      %8zu rows\n", week.days * week.periods, lessons);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lantrevo-simulate: %s\n", e.what());
        return 1;
    }
}
