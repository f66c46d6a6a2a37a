// A subject's hours: the number ASIGT stores and the lesson pattern made
// from it.
#pragma once

#include <string>
#include <string_view>

namespace lantrevo {

// The hours text as a number. "." and "," are both taken as the decimal
// separator whatever the locale ("2.5" and "2,5" give 2.5); a text that is
// not a number gives 1. The text must not be empty.
double parseHours(std::string_view text);

// More hours than any school week has: a subject with more was given its
// hours for the year, or a slip of the keyboard.
inline constexpr int kMostHoursInAWeek = 40;

// What is wrong with a subject's hours text as ASIGNOMT holds it, for the
// report; the export stores them all the same.
enum class HoursProblem { None, NotANumber, NoneOrFewer, TooMany };
HoursProblem hoursProblem(std::string_view text);

// The lesson pattern for ASIGT "SESIONES": for n, the hours rounded up, n
// characters "1" when n is at most 13, otherwise the number n - 13 followed
// by thirteen "1"; empty when n is 0 or less.
std::string sessionPattern(double hours);

}  // namespace lantrevo
