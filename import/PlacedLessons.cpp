#include "import/PlacedLessons.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "formats/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Enough rows to find the lessons in the timetabler; the count tells the rest.
constexpr std::size_t kRowsNamed = 5;

}  // namespace

void PlacedLessonsCheck::placed(const std::string& dayText, int day, std::size_t recordNumber) {
    ++placed_;
    if (day != 0) return;
    if (!unknownDay_)
        unknownDay_ = dayText;
    else if (dayText != *unknownDay_)
        return;
    ++lessons_;
    if (rows_.size() < kRowsNamed) rows_.push_back(recordNumber);
}

void PlacedLessonsCheck::require() const {
    // Never an empty time-table in place of the document's: SOLUC without
    // lessons is a timetable not yet made, or not saved.
    if (placed_ == 0) throw Error(noPlacedLessons());
    // Every export empties DIASHORAST, and the timetabler fills it when it
    // generates the timetable. While it is empty, the lessons in SOLUC come
    // from an earlier timetable.
    if (days_.noRows()) throw Error(noDaysInTimetable());
    // SAGA takes no lesson on a day that its time-table does not have.
    if (unknownDay_) throw Error(lessonsOnUnknownDay(rows_, lessons_, fromAnsi(*unknownDay_)));
}

}  // namespace lantrevo
