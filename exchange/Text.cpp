/*
 * Byte-level helpers for Windows-1252 text: trimming of control bytes, case folding by fixed byte
 * ranges, case-blind comparison and slicing by byte count. The string foldCase works byte by byte
 * through the char foldCase, and equalsIgnoringCase folds each pair of bytes the same way.
 */
#include "Text.h"

#include <algorithm>

namespace lantrevo {

namespace {

// The cast to unsigned char keeps bytes above 0x7F, which are negative as signed char, from
// counting as control bytes.
bool isControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

// Text made only of control bytes yields an empty view.
std::string_view trimControl(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isControlOrBlank(text[begin])) ++begin;
    while (end > begin && isControlOrBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

char foldCase(char ansi) {
    const auto byte = static_cast<unsigned char>(ansi);
    unsigned char folded = byte;
    // A-Z and 0xC0–0xDE sit 0x20 below their small forms, and Š Œ Ž sit 0x10 below theirs; for
    // example 0xC1 folds to 0xE1.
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
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return foldCase(c); });
    return folded;
}

// Sizes are compared first, so std::equal never reads past the end of b.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return foldCase(x) == foldCase(y); });
}

// For example, leftChars("ABCD", 9) gives "ABCD" and leftChars("ABCD", 2) gives "AB".
std::string_view leftChars(std::string_view text, std::size_t n) {
    return text.substr(0, std::min(n, text.size()));
}

std::string_view rightChars(std::string_view text, std::size_t n) {
    // An n equal to the size also returns the whole text; rightChars("ABCD", 2) gives "CD".
    return n >= text.size() ? text : text.substr(text.size() - n);
}

}  // namespace lantrevo
