#include "ExportRun.h"

#include "AssignmentBuilder.h"
#include "AtomicFile.h"
#include "CatalogueBuilders.h"
#include "ExchangeTables.h"
#include "RunSteps.h"
#include "SagaDocument.h"
#include "Table.h"
#include "TableComponents.h"

namespace lantrevo {

ExportReport runExport(Session& session, Frontend& frontend) {
    ExportReport report;
    if (!chooseExistingDocument(session, frontend, -1)) return report;
    // Nothing is deleted or written unless the document parses and the
    // exchange directory is there.
    const DocumentLock lock(session.documentPath);
    const std::unique_ptr<XmlDocument> doc = loadSagaDocument(session.documentPath);
    const auto dir = session.exchangeDirectory();
    const XmlDocument& xml = *doc;
    // A read-only table would stop the run after the tables before it were replaced.
    for (const TableDef* table : kExportedTables) requireReplaceable(dir, table->name);
    {
        BusyCursor busy(frontend);
        // Table saves that a crash cut short leave their temporary files.
        removeAbandonedTemporaries(dir);
        TableComponents components(dir);
        report.tables.push_back({std::string(kSubjects.name), buildSubjectTable(xml, dir)});
        report.tables.push_back({std::string(kTeachers.name), buildTeacherTable(xml, dir)});
        report.tables.push_back({std::string(kRooms.name), buildRoomTable(xml, dir)});
        report.tables.push_back({std::string(kGroups.name), buildGroupTable(xml, dir)});
        report.tables.push_back(
            {std::string(kAssignments.name), buildAssignmentTable(xml, dir, components)});
        createDayHourTable(dir);
        report.tables.push_back({std::string(kDayHours.name), 0});
    }
    finishRun(session, frontend);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
