// The small rules of the import: end-time padding, interval numbers and how
// they are written.
#include "import/DayIntervals.h"
#include "import/ScheduleInputs.h"

#include <gtest/gtest.h>

namespace lantrevo {
namespace {

// Expected padding: a nonempty value of at most four characters that does not start with '0' gets
// a leading "0", so " 930" becomes "0 930"; longer or zero-led values stay unchanged.
TEST(EndTime, ShortTimesNotStartingWithZeroGetOne) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"9:30", "09:30"}, {"930", "0930"}, {"9", "09"},          {"10:00", "10:00"}, {"09:30", "09:30"},
        {"", ""},          {"0", "0"},      {"12:30h", "12:30h"}, {" 930", "0 930"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(paddedEndTime(c.in), c.out);
    }
}

// With 0.5 sessions the expected number is twice the hours minus one (3 gives 5, 0 gives -1);
// other session counts, including 0 and 2, keep the hours.
TEST(Interval, HalfSessionsDoubleThePeriod) {
    struct Case {
        double hora, sesiones;
        char decimal;
        std::string text;
    } cases[] = {
        {3, 0.5, '.', "5"},   {3, 1, '.', "3"},
        {3, 2, '.', "3"},     {1, 0.5, '.', "1"},
        {0, 0.5, '.', "-1"},  {2.5, 1, ',', "2,5"},
        {2.5, 1, '.', "2.5"}, {2.25, 0.5, ',', "3,5"},
        {40, 0, '.', "40"},   {1.0 / 3, 1, '.', "0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Whole numbers print without a fraction, the given char is the separator, and 1/3 shows
        // fifteen significant digits.
        EXPECT_EQ(formatIntervalNumber(intervalNumber(c.hora, c.sesiones), c.decimal), c.text);
    }
}

}  // namespace
}  // namespace lantrevo
