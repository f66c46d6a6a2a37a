#include "import/PlacedLessons.h"

#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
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

void requirePlacedLessons(const Table& soluc, const DayIntervals& days) {
    std::size_t placed = 0;
    // The first day met that DIASHORAST does not define, and its lessons.
    std::optional<std::string> unknownDay;
    std::size_t lessons = 0;
    std::vector<std::size_t> rows;
    const Table::Rows solution = soluc.rows();
    if (!solution.empty()) {
        const auto dia = soluc.column(col::DIA);
        for (const auto& row : solution) {
            if (row.integer(dia) == 0) continue;
            ++placed;
            std::string day = row.text(dia);
            if (days.day(day) != 0) continue;
            if (!unknownDay)
                unknownDay = std::move(day);
            else if (day != *unknownDay)
                continue;
            ++lessons;
            if (rows.size() < kRowsNamed) rows.push_back(row.recordNumber());
        }
    }

    // Never an empty time-table in place of the document's: SOLUC without
    // lessons is a timetable not yet made, or not saved.
    if (placed == 0) throw Error(noPlacedLessons());
    // Every export empties DIASHORAST, and the timetabler fills it when it
    // generates the timetable. While it is empty, the lessons in SOLUC come
    // from an earlier timetable.
    if (days.noRows()) throw Error(noDaysInTimetable());
    // SAGA takes no lesson on a day that its time-table does not have.
    if (unknownDay) throw Error(lessonsOnUnknownDay(rows, lessons, fromAnsi(*unknownDay)));
}

}  // namespace lantrevo
