#include "import/TimeTableBuilder.h"

#include "exchange/SagaNames.h"
#include "import/ResourceLists.h"
#include "import/ScheduleInputs.h"
#include "import/SolutionCodes.h"

#include <string>

namespace lantrevo {

void writeTimeTables(XmlWriter& out, const ImportTables& t, const DayIntervals& days, char decimal,
                     ImportReport& report, const DocumentCheck& check) {
    out.start(saga::kTimeTables);
    out.start(saga::kTimeTable);
    out.attribute(saga::kId, "tt" + std::to_string(saga::kTimeTableNumber));
    out.attribute(saga::kName, saga::kTimeTableName);
    days.writeTo(out, report);

    const SolutionCodes used = collectSolutionCodes(t.solution);
    writeUsedRows(out, saga::kGroups, saga::kGroup, t.groups, used.groups, report.groups);
    writeUsedRows(out, saga::kMembers, saga::kMember, t.teachers, used.teachers, report.members);
    ActivityPairs pairs;
    writeActivities(out, t.subjects, used.subjects, pairs, report.activities);
    writeInputs(out, {t.solution, t.groups, t.teachers, t.rooms, t.subjects}, days, pairs, decimal, report,
                check);
    out.end();
    out.end();
}

}  // namespace lantrevo
