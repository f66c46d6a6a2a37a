// The "days" list: days 1 to 7 that DIASHORAST describes, each with its
// intervals for periods 1 to 40.
#pragma once

#include "exchange/Table.h"
#include "formats/XmlWriter.h"
#include "import/ImportRun.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

// The end time as written: a value of 1 to 4 characters that does not begin
// with "0" gets a "0" in front ("9:30" -> "09:30").
std::string paddedEndTime(std::string_view text);

// The days DIASHORAST defines. A row defines its day when DIA is "1" to "7"
// exactly as the timetabler writes it (no blanks, sign or leading zero), and
// gives that day an interval when HORA is "1" to "40" so too; other rows
// define nothing.
class DayIntervals {
public:
    // Reads the open DIASHORAST table.
    explicit DayIntervals(const Table& diasHoras);

    // Whether DIASHORAST has no row at all, as an export leaves it.
    bool noRows() const { return noRows_; }
    // The day whose "id" is dayText, as appendTo writes them; 0 when
    // DIASHORAST defines no such day.
    int day(std::string_view dayText) const;
    // Whether a day that day() gave has the interval numbered so ("i3").
    bool hasInterval(int day, double interval) const;

    // Appends "days" to timeTable: each day with its name (that of its first
    // row) and its intervals, period by period, in table order.
    void writeTo(XmlWriter& out, ImportReport& report) const;

private:
    static constexpr int kDays = 7;
    static constexpr int kPeriods = 40;
    struct PeriodRow {
        std::string begin;
        std::string end;
    };
    bool noRows_ = true;
    std::array<std::optional<std::string>, kDays + 1> dayNames_;
    std::array<std::array<std::vector<PeriodRow>, kPeriods + 1>, kDays + 1> periods_;
};

}  // namespace lantrevo
