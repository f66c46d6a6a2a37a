// The short codes by which the timetabler names teachers, rooms, groups and
// subjects, derived from SAGA names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lantrevo {

// The first character of the name, then the character after every blank
// (only U+0020 counts). Two blanks in a row put the second blank itself into
// the initials.
std::string initials(std::string_view name);

// Hands out codes unique within one table: the base itself when it is free,
// otherwise the base followed by 1, 2, 3 ... Codes are told apart as the
// column will give them back: cut to its width, without trailing blanks, and
// letter case ignored ("AR" and "ar" are one code, and so are "A " and "A").
//
// Every code fits its column. When the base followed by the number would not
// fit, the base is shortened just enough for the number, so the code that
// the table stores is still unique: the import maps codes back to SAGA
// identifiers, and two rows with one stored code would swap their lessons.
class UniqueCodes {
public:
    // table names the table in the error when no code is left.
    explicit UniqueCodes(std::size_t width, std::string table = {})
        : width_(width), table_(std::move(table)) {}

    std::string make(std::string_view base);
    // Room for codes for this many rows, so the sets do not grow as they fill.
    void reserve(std::size_t rows) { used_.reserve(rows); }

private:
    bool take(std::string_view code);

    std::size_t width_;
    std::string table_;
    std::unordered_set<std::string> used_;  // codes as stored, folded
    // Per folded base, the last number given. The set of used codes only
    // grows, so no smaller number can have become free since.
    std::unordered_map<std::string, unsigned long> lastNumber_;
};

}  // namespace lantrevo
