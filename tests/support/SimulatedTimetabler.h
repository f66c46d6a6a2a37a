// A small stand-in for the timetabler: it reads the assignments the export
// wrote and places every lesson, filling DIASHORAST with the school week and
// writing SOLUC. Tests, the benchmark and the sample school use it.
#pragma once

#include <cstddef>
#include <filesystem>

namespace lantrevo::test {

struct Week {
    int days = 5;
    int periods = 8;
};

// Places ceil(HORAS) lessons for every ASIGT row, in the next free periods
// of its group, with the rooms of AULAT taken in turn. Returns the number of
// SOLUC rows written.
//
// SOLUC is written in the forms a timetabler may use: every other lesson as
// a half session (SESIONES 0.5, and HORA counted in whole periods, so that
// period p is HORA (p + 1) / 2, such as 2.5), and HORA as text with one
// decimal, written with "." for half the lessons and "," for the others.
// Each lesson still lands in its period.
std::size_t placeLessons(const std::filesystem::path& exchangeDir, Week week = {});

}  // namespace lantrevo::test
