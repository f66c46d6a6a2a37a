#include "Hours.h"

#include <charconv>
#include <cmath>

namespace lantrevo {
namespace {

// Digits with at most one decimal separator and an optional exponent, as a
// person types a number; from_chars alone would also take "inf" and "nan".
bool looksNumeric(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    bool separator = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == expStart) return false;
    }
    return i == s.size();
}

}  // namespace

double parseHours(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    if (!looksNumeric(s)) return 1;
    std::string_view digits = s;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return 1;
    return negative ? -value : value;
}

std::string sessionPattern(double hours) {
    const double rounded = std::ceil(hours);
    if (!(rounded > 0)) return {};
    // The ASIGT column holds 20 characters; beyond this the number is cut anyway.
    const long long n = rounded > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(rounded);
    std::string pattern;
    long long ones = n;
    if (n > 13) {
        pattern = std::to_string(n - 13);
        ones = 13;
    }
    pattern.append(static_cast<std::size_t>(ones), '1');
    return pattern;
}

}  // namespace lantrevo
