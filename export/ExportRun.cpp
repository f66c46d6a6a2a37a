#include "ExportRun.h"

#include "AssignmentBuilder.h"
#include "AtomicFile.h"
#include "CatalogueBuilders.h"
#include "ExchangeTables.h"
#include "NewTableSet.h"
#include "RunSteps.h"
#include "SagaDocument.h"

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
        // The six tables replace the old ones together once all are built;
        // a failure before that leaves every old table as it was.
        NewTableSet tables(dir);
        report.tables.push_back({std::string(kSubjects.name), buildSubjectTable(xml, tables)});
        report.tables.push_back({std::string(kTeachers.name), buildTeacherTable(xml, tables)});
        report.tables.push_back({std::string(kRooms.name), buildRoomTable(xml, tables)});
        report.tables.push_back({std::string(kGroups.name), buildGroupTable(xml, tables)});
        report.tables.push_back({std::string(kAssignments.name), buildAssignmentTable(xml, tables)});
        createDayHourTable(tables);
        report.tables.push_back({std::string(kDayHours.name), 0});
        tables.replaceOldTables();
    }
    finishRun(session, frontend);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
