// The "inputs" list: one input per lesson of the solution table whose day is
// not 0, with its day, interval, activity, group, member and location.
#pragma once

#include "exchange/SagaIdentifiers.h"
#include "exchange/Table.h"
#include "formats/XmlWriter.h"
#include "import/DayIntervals.h"
#include "import/ImportRun.h"
#include "import/ResourceLists.h"

#include <filesystem>
#include <string>

namespace lantrevo {

// The interval number as written after "i": a whole number without
// separator or exponent, otherwise general format with 15 significant digits
// and the given decimal separator.
std::string formatIntervalNumber(double value, char decimal);

// The interval of a lesson: 2 x HORA - 1 when SESIONES is 0.5 exactly,
// otherwise HORA.
double intervalNumber(double hora, double sesiones);

// What the new time-table is checked against: the identifiers of the
// document it goes into (none: no check), and the exchange directory that
// the tables came from, for the message when they belong to another
// document.
struct DocumentCheck {
    const SagaIdentifiers* document = nullptr;
    std::filesystem::path exchangeDirectory;
};

struct InputTables {
    const Table& soluc;
    const Table& grupos;
    const Table& profesor;
    const Table& aulas;
    const Table& nomAsg;
};

// One input per placed lesson, on the day SOLUC names. Throws, once every
// row is read, when SOLUC places no lesson or places one on a day that days
// does not define (PlacedLessonsCheck), then when a lesson's subject has no
// activity; and at its row when a DIA does not read as a number. Tells the
// report of the lessons left without a day and of those whose interval
// their day does not have. With a document to check against, each group,
// member, location and subject of a placed lesson that the document lacks
// is told to the report; and when the document has subjects but none of
// those of the placed lessons, it throws, as the tables belong to another
// document.
void writeInputs(XmlWriter& out, InputTables tables, const DayIntervals& days, const ActivityPairs& pairs,
                 char decimal, ImportReport& report, const DocumentCheck& check = {});

}  // namespace lantrevo
