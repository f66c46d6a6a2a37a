#include "export/Codes.h"

#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/Table.h"
#include "export/PreviousCodes.h"
#include "formats/CodePage.h"
#include "formats/Text.h"

namespace lantrevo {

std::string initials(std::string_view name) {
    std::string result;
    if (name.empty()) return result;
    result += name.front();
    for (std::size_t p = 1; p + 1 < name.size(); ++p)
        if (name[p] == ' ') result += name[p + 1];
    return result;
}

bool UniqueCodes::take(std::string_view code) {
    // A character column pads with blanks and reads back without them.
    return used_.insert(foldCase(storedText(code, width_))).second;
}

bool UniqueCodes::keep(std::string_view code) {
    if (code.empty() || code.size() > width_) return false;
    return take(code);
}

std::string UniqueCodes::make(std::string_view base) {
    std::string code(leftChars(base, width_));
    if (code.size() == base.size() && take(code)) return code;

    unsigned long& n = lastNumber_[foldCase(base)];
    for (;;) {
        ++n;
        const std::string digits = std::to_string(n);
        if (digits.size() > width_) throw Error(noCodesLeft(fromAnsi(base), table_));
        code.assign(leftChars(base, width_ - digits.size()));
        code += digits;
        if (take(code)) return code;
    }
}

ColumnCodes assignCodes(const TableDef& table, std::string_view column,
                        const std::function<std::string_view(std::size_t row)>& idOf,
                        const std::vector<std::string>& bases, const PreviousCodes& previous) {
    const std::size_t width = columnWidth(table, column);
    const std::size_t idWidth = columnWidth(table, col::IDSAGA);
    ColumnCodes result;
    result.codes.resize(bases.size());
    result.kept.assign(bases.size(), false);
    UniqueCodes codes(width, std::string(table.name));
    codes.reserve(bases.size());
    // Kept codes first, so that no new row takes one that a later row keeps.
    // A second row with the same identifier finds its code taken, and gets a
    // fresh one.
    if (const PreviousCodes::CodesById* previousCodes = previous.codesOf(table, column)) {
        for (std::size_t row = 0; row < bases.size(); ++row) {
            const auto code = previousCodes->find(std::string(storedText(idOf(row), idWidth)));
            if (code != previousCodes->end() && codes.keep(code->second)) {
                result.codes[row] = code->second;
                result.kept[row] = true;
                ++result.keptCount;
            }
        }
    }
    for (std::size_t row = 0; row < bases.size(); ++row)
        if (!result.kept[row]) result.codes[row] = codes.make(bases[row]);
    if (result.keptCount > 0) {
        UniqueCodes fresh(width, std::string(table.name));
        fresh.reserve(bases.size());
        result.firstExport.reserve(bases.size());
        try {
            for (const std::string& base : bases) result.firstExport.push_back(fresh.make(base));
        } catch (const Error&) {
            // A first export would run out of codes: there is nothing to
            // compare the kept ones with.
            result.firstExport.clear();
        }
    }
    return result;
}

}  // namespace lantrevo
