// A small stand-in for the timetabler: it reads the assignments the export
// wrote and places their lessons where the group, the teacher and a room are
// free, filling DIASHORAST with the school week and writing SOLUC. Tests, the
// benchmark and the sample school use it.
#pragma once

#include <cstddef>
#include <filesystem>

namespace lantrevo::test {

struct Week {
    int days = 5;
    int periods = 8;
};

// A week that holds every lesson of the schools bench::generateSchool makes,
// whose groups have some 70 lessons each: more than the 40 periods of the
// default week.
inline constexpr Week kGeneratedSchoolWeek{7, 14};

// What placeLessons wrote to SOLUC.
struct SimulatedSolution {
    std::size_t lessons = 0;   // SOLUC rows, the unplaced ones among them
    std::size_t unplaced = 0;  // rows with DIA 0
};

// Places ceil(HORAS) lessons for every ASIGT row, in ASIGT's order, each in
// the first period of the week (day by day, period by period) where its
// group, its teacher and some room of AULAT are free, so that no group,
// teacher or room has two lessons at once. A lesson without a teacher (CPROF
// blank) needs none; with AULAT empty, lessons get no room and need none.
// The room is the first free one in AULAT's order from the room a rotation
// over AULAT gives the lesson (the n-th SOLUC row gets room n modulo the
// number of rooms), wrapping round. A lesson that fits nowhere in the week
// is written unplaced: DIA 0, HORA 0, no room.
//
// SOLUC is written in the forms a timetabler may use: every other lesson as
// a half session (SESIONES 0.5, and HORA counted in whole periods, so that
// period p is HORA (p + 1) / 2, such as 2.5), and HORA as text with one
// decimal, written with "." for half the lessons and "," for the others.
// Each placed lesson still lands in its period.
SimulatedSolution placeLessons(const std::filesystem::path& exchangeDir, Week week = {});

}  // namespace lantrevo::test
