#include "TimeTableBuilder.h"

#include "DayIntervals.h"
#include "Error.h"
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

}  // namespace

void buildTimeTables(XmlDocument& doc, TableComponents& c, char decimal, ImportReport& report) {
    XmlNode root = doc.documentElement();
    if (!root) throw Error("El documento XML no tiene elemento raíz");
    removeTimeTables(root);

    XmlNode timeTables = root.appendChild(doc.createElement(saga::kTimeTables));
    XmlNode timeTable = timeTables.appendChild(doc.createElement(saga::kTimeTable));
    timeTable.setAttribute(saga::kId, "tt" + std::to_string(saga::kTimeTableNumber));
    timeTable.setAttribute(saga::kName, saga::kTimeTableName);

    c.wwTableDiasHoras.open();
    appendDays(doc, timeTable, c.wwTableDiasHoras, report);
    c.wwTableDiasHoras.close();

    c.wwTableGrupos.open();
    c.wwTableSoluc.open();
    const SolutionCodes used = collectSolutionCodes(c.wwTableSoluc);
    appendUsedRows(doc, timeTable, saga::kGroups, saga::kGroup, c.wwTableGrupos, used.groups,
                   report.groups);

    c.wwTableProfesor.open();
    appendUsedRows(doc, timeTable, saga::kMembers, saga::kMember, c.wwTableProfesor,
                   used.teachers, report.members);
    c.wwTableProfesor.close();

    ActivityPairs pairs;
    c.wwTableNomAsg.open();
    appendActivities(doc, timeTable, c.wwTableNomAsg, used.subjects, pairs, report.activities);
    c.wwTableNomAsg.close();

    c.wwTableProfesor.open();
    c.wwTableAulas.open();
    c.wwTableNomAsg.open();
    appendInputs(doc, timeTable,
                 {c.wwTableSoluc, c.wwTableGrupos, c.wwTableProfesor, c.wwTableAulas,
                  c.wwTableNomAsg},
                 pairs, decimal, report);

    c.wwTableSoluc.close();
    c.wwTableGrupos.close();
    c.wwTableProfesor.close();
    c.wwTableAulas.close();
    c.wwTableNomAsg.close();
}

}  // namespace lantrevo
