#include "ExportRun.h"

#include "AssignmentBuilder.h"
#include "CatalogueBuilders.h"
#include "ExchangeTables.h"
#include "RunSteps.h"
#include "Table.h"
#include "TableComponents.h"

namespace lantrevo {

ExportReport runExport(Session& session, Frontend& frontend) {
    ExportReport report;
    if (!chooseExistingDocument(session, frontend, -1)) return report;
    // Nothing is deleted or written unless the document parses and the
    // exchange directory is there.
    auto doc = XmlDocument::load(session.XmlFileName);
    const auto dir = session.exchangeDirectory();
    session.XmlDoc = std::move(doc);
    const XmlDocument& xml = *session.XmlDoc;
    {
        BusyCursor busy(frontend);
        // A table save that a crash cut short leaves its temporary file.
        removeStaleTableSaves(dir);
        TableComponents components(dir);
        report.tables.push_back({std::string(kSubjects.name), BuildSubjectTable(xml, dir)});
        report.tables.push_back({std::string(kTeachers.name), BuildTeacherTable(xml, dir)});
        report.tables.push_back({std::string(kRooms.name), BuildRoomTable(xml, dir)});
        report.tables.push_back({std::string(kGroups.name), BuildGroupTable(xml, dir)});
        report.tables.push_back(
            {std::string(kAssignments.name), BuildAssignmentTable(xml, dir, components)});
        CreateDayHourTable(dir);
        report.tables.push_back({std::string(kDayHours.name), 0});
    }
    finishRun(session, frontend);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
