#include "ImportRun.h"

#include "ImportTables.h"
#include "RunSteps.h"
#include "SagaDocument.h"
#include "TimeTableBuilder.h"

namespace lantrevo {
namespace {

// Takes every table the import reads, for shared use, before it reads any
// of them. An export or the timetabler that would replace tables meanwhile
// finds them in use, so the run reads one set, never one half old and half
// new; and a table they hold stops the run here, named, before anything is
// read. The locks last as long as tables, past the saving of the document.
void lockExchangeTables(ImportTables& tables) {
    for (Table* table : tables.all()) table->lock();
}

}  // namespace

ImportReport runImport(Session& session, Frontend& frontend) {
    ImportReport report;
    if (!chooseExistingDocument(session, frontend, 0)) return report;
    DocumentLock lock(session.documentPath);
    const std::unique_ptr<XmlDocument> doc = loadSagaDocument(session.documentPath);
    {
        ImportTables tables(session.exchangeDirectory());
        lockExchangeTables(tables);
        BusyCursor busy(frontend);
        for (Table* table : tables.all()) table->open();
        buildTimeTables(*doc, tables, session.decimalSeparator, report);
        // The file changes only here, once the whole time-table is built.
        saveSagaDocument(*doc, session.documentPath, &lock);
    }
    finishRun(session, frontend, report.conversion);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
