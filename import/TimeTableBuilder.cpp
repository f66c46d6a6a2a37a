#include "TimeTableBuilder.h"

#include "DayIntervals.h"
#include "Error.h"
#include "ExchangeTables.h"
#include "ResourceLists.h"
#include "SagaNames.h"
#include "ScheduleInputs.h"
#include "SolutionCodes.h"

#include <string>

namespace lantrevo {
namespace {

void removeTimeTables(XmlNode root) {
    while (XmlNode old = root.selectSingleNode(saga::kTimeTables)) root.removeChild(old);
}

// Every export empties DIASHORAST, and the timetabler fills it when it
// generates the timetable. While it is empty, lessons with a day in SOLUC
// come from an earlier timetable: imported, they would give SAGA lessons on
// days and intervals that its time-table does not have.
void requireGeneratedTimetable(bool noDayRows, Table& solution) {
    if (!noDayRows) return;
    solution.first();
    if (solution.eof()) return;
    const std::size_t dia = solution.column(col::DIA);
    for (; !solution.eof(); solution.next())
        if (solution.asInteger(dia) != 0)
            throw Error("La tabla DIASHORAST no tiene días: el horario aún no se ha generado "
                        "en Merivane");
}

}  // namespace

void buildTimeTables(XmlDocument& doc, ImportTables& t, char decimal, ImportReport& report) {
    XmlNode root = doc.documentElement();
    if (!root) throw Error("El documento XML no tiene elemento raíz");
    removeTimeTables(root);

    XmlNode timeTables = root.appendChild(doc.createElement(saga::kTimeTables));
    XmlNode timeTable = timeTables.appendChild(doc.createElement(saga::kTimeTable));
    timeTable.setAttribute(saga::kId, "tt" + std::to_string(saga::kTimeTableNumber));
    timeTable.setAttribute(saga::kName, saga::kTimeTableName);

    appendDays(doc, timeTable, t.dayHours, report);
    requireGeneratedTimetable(t.dayHours.rowCount() == 0, t.solution);
    const SolutionCodes used = collectSolutionCodes(t.solution);
    appendUsedRows(doc, timeTable, saga::kGroups, saga::kGroup, t.groups, used.groups, report.groups);
    appendUsedRows(doc, timeTable, saga::kMembers, saga::kMember, t.teachers, used.teachers, report.members);
    ActivityPairs pairs;
    appendActivities(doc, timeTable, t.subjects, used.subjects, pairs, report.activities);
    appendInputs(doc, timeTable, {t.solution, t.groups, t.teachers, t.rooms, t.subjects}, pairs, decimal, report);
}

}  // namespace lantrevo
