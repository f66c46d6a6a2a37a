#include "import/TimeTableBuilder.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "exchange/SagaNames.h"
#include "import/DayIntervals.h"
#include "import/PlacedLessons.h"
#include "import/ResourceLists.h"
#include "import/ScheduleInputs.h"
#include "import/SolutionCodes.h"

#include <string>

namespace lantrevo {
namespace {

void removeTimeTables(XmlNode root) {
    while (XmlNode old = root.selectSingleNode(saga::kTimeTables)) root.removeChild(old);
}

}  // namespace

void buildTimeTables(XmlDocument& doc, const ImportTables& t, char decimal, ImportReport& report) {
    XmlNode root = doc.documentElement();
    if (!root) throw Error(misuse::documentWithoutRoot());

    const DayIntervals days(t.dayHours);
    requirePlacedLessons(t.solution, days);

    removeTimeTables(root);
    XmlNode timeTables = root.appendChild(doc.createElement(saga::kTimeTables));
    XmlNode timeTable = timeTables.appendChild(doc.createElement(saga::kTimeTable));
    timeTable.setAttribute(saga::kId, "tt" + std::to_string(saga::kTimeTableNumber));
    timeTable.setAttribute(saga::kName, saga::kTimeTableName);
    days.appendTo(doc, timeTable, report);

    const SolutionCodes used = collectSolutionCodes(t.solution);
    appendUsedRows(doc, timeTable, saga::kGroups, saga::kGroup, t.groups, used.groups, report.groups);
    appendUsedRows(doc, timeTable, saga::kMembers, saga::kMember, t.teachers, used.teachers, report.members);
    ActivityPairs pairs;
    appendActivities(doc, timeTable, t.subjects, used.subjects, pairs, report.activities);
    appendInputs(doc, timeTable, {t.solution, t.groups, t.teachers, t.rooms, t.subjects}, days, pairs,
                 decimal, report);
}

}  // namespace lantrevo
