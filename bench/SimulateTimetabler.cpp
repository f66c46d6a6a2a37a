// Plays the timetabler's part on an exchange directory the export has
// written: fills DIASHORAST with a school week and writes SOLUC with the
// lessons of ASIGT placed where their group, teacher and a room are free (and
// those that fit nowhere unplaced), so that an import has something to bring
// back. The sample school in examples/ was made with it.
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
                     "Places the lessons of DIR/ASIGT.DBF in a week of 5 days and 8 periods\n"
                     "where their group, teacher and a room are free, writing\n"
                     "DIR/DIASHORAST.DBF and DIR/SOLUC.DBF.\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        const lantrevo::test::Week week;
        const lantrevo::test::SimulatedSolution solution = lantrevo::test::placeLessons(dir, week);
        std::printf("DIASHORAST %8d rows\nSOLUC      %8zu rows, %zu of them unplaced\n",
                    week.days * week.periods, solution.lessons, solution.unplaced);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lantrevo-simulate: %s\n", e.what());
        return 1;
    }
}
