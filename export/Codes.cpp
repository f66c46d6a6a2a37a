#include "export/Codes.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "exchange/Table.h"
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

}  // namespace lantrevo
