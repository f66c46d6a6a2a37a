/*
 * Reads DIASHORAST once into arrays indexed by day (1 to 7) and period (1 to 40), with index 0
 * left unused so that 0 can mean "no such number". day() and hasInterval() answer the inputs'
 * lookups from these arrays, and writeTo writes the "days" list from the same data.
 */
#include "import/DayIntervals.h"

#include "exchange/ExchangeTables.h"
#include "exchange/SagaNames.h"
#include "formats/CodePage.h"

namespace lantrevo {
namespace {

// A day or period number exactly as the timetabler writes it: "1" to "max",
// no blanks, no sign, no leading zero. 0 for any other text.
int exactNumber(std::string_view text, int max) {
    // The length test keeps n within two digits before the loop. The leading-zero test also
    // rejects "0" itself, so 0 stays free to mean "not a number".
    if (text.empty() || text.size() > 2 || text.front() == '0') return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // With max 40, "41" parses to 41 and yields 0.
    return n <= max ? n : 0;
}

}  // namespace

std::string paddedEndTime(std::string_view text) {
    // Examples: "930" becomes "0930", while "09:30" (five characters) and an empty text stay as
    // they are.
    if (!text.empty() && text.size() <= 4 && text.front() != '0') return "0" + std::string(text);
    return std::string(text);
}

// One pass instead of a scan per day and period.
DayIntervals::DayIntervals(const Table& diasHoras) {
    const Table::Rows rows = diasHoras.rows();
    if (rows.empty()) return;
    // Rows that define nothing still count: only a table with no row at all keeps noRows_ true.
    noRows_ = false;
    const auto dia = diasHoras.column(col::DIA);
    const auto textodia = diasHoras.column(col::TEXTODIA);
    const auto hora = diasHoras.column(col::HORA);
    const auto desde = diasHoras.column(col::HORADESDE);
    const auto hasta = diasHoras.column(col::HORAHASTA);
    for (const auto& row : rows) {
        const int d = exactNumber(row.text(dia), kDays);
        if (d == 0) continue;
        // The first row of a day names it. A row with a valid DIA but an invalid HORA still
        // defines its day, because naming comes before the HORA test.
        if (!dayNames_[d]) dayNames_[d] = row.text(textodia);
        const int h = exactNumber(row.text(hora), kPeriods);
        if (h == 0) continue;
        periods_[d][h].push_back({row.text(desde), row.text(hasta)});
    }
}

int DayIntervals::day(std::string_view dayText) const {
    const int d = exactNumber(dayText, kDays);
    // A day counts as defined because it has a name, even when it has no interval.
    return d != 0 && dayNames_[d] ? d : 0;
}

bool DayIntervals::hasInterval(int day, double interval) const {
    // The negated range test also rejects NaN.
    if (day < 1 || day > kDays || !(interval >= 1 && interval <= kPeriods)) return false;
    const int h = static_cast<int>(interval);
    // 2.5 gives h = 2, and 2 != 2.5, so fractional intervals are never found.
    return h == interval && !periods_[day][h].empty();
}

void DayIntervals::writeTo(XmlWriter& out, ImportReport& report) const {
    out.start(saga::kDays);
    // Days come out by number rather than in table order. Intervals come out by period, then in
    // table order within each period.
    for (int d = 1; d <= kDays; ++d) {
        if (!dayNames_[d]) continue;
        out.start(saga::kDay);
        out.attribute(saga::kId, std::to_string(d));
        out.attribute(saga::kName, fromAnsi(*dayNames_[d]));
        ++report.days;
        for (int h = 1; h <= kPeriods; ++h) {
            for (const PeriodRow& row : periods_[d][h]) {
                out.start(saga::kInterval);
                out.attribute(saga::kId, "i" + std::to_string(h));
                out.attribute(saga::kBegin, fromAnsi(row.begin));
                out.attribute(saga::kEnd, fromAnsi(paddedEndTime(row.end)));
                out.end();
                ++report.intervals;
            }
        }
        out.end();
    }
    out.end();
}

}  // namespace lantrevo
