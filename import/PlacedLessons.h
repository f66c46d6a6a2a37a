// What SOLUC must hold before an import replaces the document's time-table:
// lessons that the timetabler placed, on days that DIASHORAST defines.
#pragma once

#include "import/DayIntervals.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {

// Fed every placed lesson of SOLUC in turn, as they are written: whether the
// timetabler placed any lesson, and the first day met that DIASHORAST does
// not define, with its lessons.
class PlacedLessonsCheck {
public:
    explicit PlacedLessonsCheck(const DayIntervals& days) : days_(days) {}

    // A placed lesson (a SOLUC row whose DIA is not 0): its DIA as written,
    // and the day it names as days.day() gives it.
    void placed(const std::string& dayText, int day, std::size_t recordNumber);

    // Throws Error when no lesson is placed (SOLUC empty, all its rows
    // deleted, or none with a day); when DIASHORAST has no rows; and when a
    // placed lesson's day is not one that days defines, naming the first
    // such day and its first rows.
    void require() const;

private:
    const DayIntervals& days_;
    std::size_t placed_ = 0;
    std::optional<std::string> unknownDay_;
    std::size_t lessons_ = 0;
    std::vector<std::size_t> rows_;
};

}  // namespace lantrevo
