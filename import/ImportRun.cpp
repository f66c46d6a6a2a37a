#include "import/ImportRun.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/RunSteps.h"
#include "exchange/SagaDocument.h"
#include "exchange/TablesHeldElsewhere.h"
#include "import/ImportTables.h"
#include "import/TimeTableBuilder.h"

#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Takes every table the import reads, for shared use, before it reads any
// of them. An export or the timetabler that would replace tables meanwhile
// finds them in use, so the run reads one set, never one half old and half
// new; and a table they hold stops the run here, named, before anything is
// read. A replacement that a crash cut short is finished first, and no set
// is read while one is pending. A table that another program holds open
// without a lock (a Windows program under Wine) is not read either. The
// locks last as long as tables, past the saving of the document.
// DIASHORAST or SOLUC missing means that Merivane has not saved a timetable
// yet, and the error says so.
FinishedReplacement lockExchangeTables(const std::filesystem::path& dir, ImportTables& tables) {
    FinishedReplacement finished;
    holdWholeSet(dir, finished, [&] {
        std::vector<std::filesystem::path> present;
        for (Table* table : tables.all()) {
            table->close();
            if (auto found = findIgnoringCase(dir, table->displayName() + std::string(kTableExtension)))
                present.push_back(std::move(*found));
            else if ((table == &tables.dayHours || table == &tables.solution) && isDirectory(dir))
                throw Error(timetableTableNotFound(table->displayName(), dir));
        }
        const TableHoldersCheck holders(present);
        for (Table* table : tables.all()) table->lock();
        holders.refuseHeldElsewhere(present);
    });
    return finished;
}

}  // namespace

ImportReport runImport(Session& session, Frontend& frontend) {
    ImportReport report;
    if (!chooseExistingDocument(session, frontend)) return report;
    DocumentLock lock(session.documentPath);
    // Read once, whole, before any table: a document SAGA could not take
    // back stops the run before the timetabler's tables are touched.
    const RootChildSplice plan = planTimeTablesReplacement(session.documentPath);
    {
        const std::filesystem::path dir = session.exchangeDirectory();
        ImportTables tables(dir);
        report.finishedReplacement = lockExchangeTables(dir, tables);
        if (report.finishedReplacement.found)
            report.conversion.finishedReplacement(report.finishedReplacement.placed);
        BusyCursor busy(frontend);
        afterFinishedReplacement(report.finishedReplacement, [&] {
            for (Table* table : tables.all()) table->open();
            const DayIntervals days(tables.dayHours);
            // The file changes only here: the new time-table is written into
            // a copy of the document, which replaces it once complete.
            saveSagaDocumentWithTimeTables(session.documentPath, plan, lock, [&](XmlWriter& out) {
                writeTimeTables(out, tables, days, session.decimalSeparator, report);
            });
        });
    }
    finishRun(frontend, report.conversion);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
