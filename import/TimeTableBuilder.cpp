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

void buildTimeTables(XmlDocument& doc, TableComponents& c, char decimal, ImportReport& report) {
    XmlNode root = doc.documentElement();
    if (!root) throw Error("El documento XML no tiene elemento raíz");
    removeTimeTables(root);

    XmlNode timeTables = root.appendChild(doc.createElement(saga::kTimeTables));
    XmlNode timeTable = timeTables.appendChild(doc.createElement(saga::kTimeTable));
    timeTable.setAttribute(saga::kId, "tt" + std::to_string(saga::kTimeTableNumber));
    timeTable.setAttribute(saga::kName, saga::kTimeTableName);

    c.dayHours.open();
    appendDays(doc, timeTable, c.dayHours, report);
    const bool noDayRows = c.dayHours.rowCount() == 0;
    c.dayHours.close();

    c.groups.open();
    c.solution.open();
    requireGeneratedTimetable(noDayRows, c.solution);
    const SolutionCodes used = collectSolutionCodes(c.solution);
    appendUsedRows(doc, timeTable, saga::kGroups, saga::kGroup, c.groups, used.groups,
                   report.groups);

    c.teachers.open();
    appendUsedRows(doc, timeTable, saga::kMembers, saga::kMember, c.teachers,
                   used.teachers, report.members);
    c.teachers.close();

    ActivityPairs pairs;
    c.subjects.open();
    appendActivities(doc, timeTable, c.subjects, used.subjects, pairs, report.activities);
    c.subjects.close();

    c.teachers.open();
    c.rooms.open();
    c.subjects.open();
    appendInputs(doc, timeTable,
                 {c.solution, c.groups, c.teachers, c.rooms,
                  c.subjects},
                 pairs, decimal, report);

    c.solution.close();
    c.groups.close();
    c.teachers.close();
    c.rooms.close();
    c.subjects.close();
}

}  // namespace lantrevo
