/*
 * Trimming, case folding, cutting and decimal parsing over byte strings, with no locale involved.
 * trim and trimEnd share the Dropped predicate, which tests the default drop set by a byte range
 * instead of a search. The char overload of foldCase is the single fold rule; the string overload
 * and equalsIgnoringCase apply it byte by byte. parseDecimal uses trim, then std::from_chars,
 * which is locale-independent.
 */
#include "formats/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace lantrevo {

namespace {

// Whether c is one of drop: every table value is trimmed, so the usual sets
// are told without a search.
struct Dropped {
    std::string_view drop;
    // Compares by content, so any drop holding exactly the 33 bytes of kControlAndBlank, not only
    // the default argument, takes the fast range test.
    bool controlAndBlank = drop == kControlAndBlank;

    bool operator()(char c) const {
        if (controlAndBlank) return static_cast<unsigned char>(c) <= 0x20;
        if (drop.size() == 1) return c == drop[0];
        return drop.find(c) != std::string_view::npos;
    }
};

}  // namespace

std::string_view trimEnd(std::string_view text, std::string_view drop) {
    const Dropped dropped{drop};
    std::size_t end = text.size();
    while (end > 0 && dropped(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string_view trim(std::string_view text, std::string_view drop) {
    const Dropped dropped{drop};
    std::size_t begin = 0;
    while (begin < text.size() && dropped(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && dropped(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char foldCase(char ansi) {
    const auto byte = static_cast<unsigned char>(ansi);
    unsigned char folded = byte;
    // A letter gains 0x20, as in 'A' 0x41 becoming 'a' 0x61 or 0xC0 becoming 0xE0. Bytes that are
    // already small, and all others, come back unchanged.
    if (byte >= 'A' && byte <= 'Z')
        folded = static_cast<unsigned char>(byte + 0x20);
    else if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)  // 0xD7 is the multiplication sign
        folded = static_cast<unsigned char>(byte + 0x20);
    else if (byte == 0x8A || byte == 0x8C || byte == 0x8E)  // Š Œ Ž
        folded = static_cast<unsigned char>(byte + 0x10);
    else if (byte == 0x9F)  // Ÿ
        folded = 0xFF;
    return static_cast<char>(folded);
}

std::string foldCase(std::string_view ansi) {
    std::string folded(ansi);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) { return foldCase(c); });
    return folded;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths come first because the fold never changes a byte count, and std::equal reads b
    // only as far as a's length.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return foldCase(x) == foldCase(y); });
}

std::string_view leftChars(std::string_view text, std::size_t n) {
    return text.substr(0, std::min(n, text.size()));
}

std::string_view rightChars(std::string_view text, std::size_t n) {
    // Computes the start only when n is below the size, so text.size() - n never wraps.
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trim(text, " ");
    bool negative = false;
    // The sign is taken by hand: from_chars takes no '+', and the check below must see the first
    // digit.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // from_chars alone would also take "inf", "nan" and a second sign.
    const bool startsNumber =
        !text.empty() &&
        (isDigit(text[0]) || ((text[0] == '.' || text[0] == ',') && text.size() > 1 && isDigit(text[1])));
    if (!startsNumber) return std::nullopt;
    std::string number(text);
    // "3,25" parses as 3.25. "1.234,5" becomes "1.234.5", stops at the second dot, and is rejected
    // by the stop check.
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
    // An out-of-range value such as "1e999" sets ec and is rejected. The whole remaining text must
    // be consumed, so trailing words or a second sign fail.
    if (ec != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace lantrevo
