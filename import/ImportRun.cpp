#include "ImportRun.h"

#include "RunSteps.h"
#include "SagaDocument.h"
#include "TableComponents.h"
#include "TimeTableBuilder.h"

namespace lantrevo {

ImportReport runImport(Session& session, Frontend& frontend) {
    ImportReport report;
    if (!chooseExistingDocument(session, frontend, 0)) return report;
    DocumentLock lock(session.documentPath);
    const std::unique_ptr<XmlDocument> doc = loadSagaDocument(session.documentPath);
    {
        BusyCursor busy(frontend);
        TableComponents components(session.exchangeDirectory());
        buildTimeTables(*doc, components, session.decimalSeparator, report);
        // The file changes only here, once the whole time-table is built.
        saveSagaDocument(*doc, session.documentPath, &lock);
    }
    finishRun(session, frontend, report.conversion);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
