/*
 * Reads a subject's hours text, sorts out what is wrong with it for the report, and turns the
 * hours into the ASIGT lesson pattern.
 */
#include "export/Hours.h"

#include "formats/Text.h"

#include <cmath>

namespace lantrevo {

double parseHours(std::string_view text) { return parseDecimal(text).value_or(1); }

HoursProblem hoursProblem(std::string_view text) {
    const std::optional<double> hours = parseDecimal(text);
    if (!hours) return HoursProblem::NotANumber;
    if (*hours <= 0) return HoursProblem::NoneOrFewer;
    // Exactly 40 passes; 40.5 is too many.
    if (*hours > kMostHoursInAWeek) return HoursProblem::TooMany;
    return HoursProblem::None;
}

std::string sessionPattern(double hours) {
    const double rounded = std::ceil(hours);
    // The negated test also turns away NaN, which ceil passes through.
    if (!(rounded > 0)) return {};
    // The ASIGT column holds 20 characters; beyond this the number is cut anyway.
    const long long n = rounded > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(rounded);
    std::string pattern;
    long long ones = n;
    // For 15 hours n is 15: "2" then thirteen "1", fourteen characters in all.
    if (n > 13) {
        pattern = std::to_string(n - 13);
        ones = 13;
    }
    pattern.append(static_cast<std::size_t>(ones), '1');
    return pattern;
}

}  // namespace lantrevo
