// The short codes by which the timetabler names teachers, rooms, groups and
// subjects, derived from SAGA names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
    // Takes code as it is, for a row that keeps the code an earlier export
    // gave it; false, and nothing taken, when the code does not fit the
    // column, is empty or is taken already.
    bool keep(std::string_view code);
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

class PreviousCodes;
struct TableDef;

// The codes of one code column of a catalogue table, for its rows in
// document order (bases as make() takes them; idOf(row), the row's
// identifier, asked only when the previous export left codes to keep).
// A row whose identifier had a code in the previous export keeps it; the
// others get codes from their bases as a first export gives them, skipping
// every code a kept row holds. With nothing kept, these are a first
// export's codes.
struct ColumnCodes {
    std::vector<std::string> codes;
    std::vector<bool> kept;  // per row: the code is the previous export's
    std::size_t keptCount = 0;
    // Per row, the code a first export would give, when any code was kept;
    // empty otherwise.
    std::vector<std::string> firstExport;
};
ColumnCodes assignCodes(const TableDef& table, std::string_view column,
                        const std::function<std::string_view(std::size_t row)>& idOf,
                        const std::vector<std::string>& bases, const PreviousCodes& previous);

}  // namespace lantrevo
