#include "import/ImportRun.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/RunSteps.h"
#include "exchange/SagaDocument.h"
#include "exchange/TablesHeldElsewhere.h"
#include "formats/UniqueFd.h"
#include "import/ImportTables.h"
#include "import/TimeTableBuilder.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>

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

// The import's conversion once its document is open: the document read
// once by planDocument (its plan, and the identifiers the time-table is
// checked against), the tables held, and the new document written by save,
// which gets the plan and what writes the new time-tables element.
using PlanDocument = std::function<RootChildSplice(SagaIdentifiers& identifiers)>;
using SaveDocument =
    std::function<void(const RootChildSplice& plan, const std::function<void(XmlWriter&)>& writeTimeTables)>;

ImportReport convert(const PlanDocument& planDocument,
                     const std::function<std::filesystem::path()>& exchangeDirectory, char decimal,
                     Frontend* frontend, const SaveDocument& save) {
    ImportReport report;
    // Read once, whole, before any table: a document SAGA could not take
    // back stops the run before the timetabler's tables are touched.
    SagaIdentifiers identifiers;
    const RootChildSplice plan = planDocument(identifiers);
    const std::filesystem::path dir = exchangeDirectory();
    ImportTables tables(dir);
    report.finishedReplacement = lockExchangeTables(dir, tables);
    if (report.finishedReplacement.found)
        report.conversion.finishedReplacement(report.finishedReplacement.placed,
                                              report.finishedReplacement.kept);
    std::optional<BusyCursor> busy;
    if (frontend) busy.emplace(*frontend);
    afterFinishedReplacement(report.finishedReplacement, [&] {
        for (Table* table : tables.all()) table->open();
        const DayIntervals days(tables.dayHours);
        save(plan, [&](XmlWriter& out) {
            writeTimeTables(out, tables, days, decimal, report, {&identifiers, dir});
        });
    });
    report.completed = true;
    return report;
}

}  // namespace

ImportReport runImport(Session& session, Frontend& frontend) {
    if (!chooseExistingDocument(session, frontend)) return {};
    DocumentLock lock(session.documentPath);
    const std::filesystem::path document = session.documentPath;
    // The document is read through the lock, and saved only while the path
    // still names what was read.
    ImportReport report =
        convert([&](SagaIdentifiers& ids) { return planTimeTablesReplacement(lock.fd(), document, &ids); },
                [&] { return session.exchangeDirectory(); }, session.decimalSeparator, &frontend,
                [&](const RootChildSplice& plan, const auto& writeTimeTables) {
                    // The file changes only here: the new time-table is
                    // written into a copy of the document, which replaces
                    // it once complete.
                    saveSagaDocumentWithTimeTables(document, plan, lock, writeTimeTables);
                });
    finishRun(frontend, report.conversion);
    return report;
}

ImportReport checkImport(const std::filesystem::path& document,
                         const std::filesystem::path& exchangeDirectory, char decimalSeparator,
                         const std::function<void(std::string_view)>& out) {
    // One descriptor for the plan and the copy, as the import has.
    const UniqueFd file = readSagaDocument(document, [&] {
        UniqueFd opened(::open(document.c_str(), O_RDONLY | O_CLOEXEC));
        if (!opened) throw std::system_error(errno, std::generic_category(), document.string());
        return opened;
    });
    return convert(
        [&](SagaIdentifiers& ids) { return planTimeTablesReplacement(file.get(), document, &ids); },
        [&] { return exchangeDirectory; }, decimalSeparator, nullptr,
        [&](const RootChildSplice& plan, const auto& writeTimeTables) {
            const auto discard = [](std::string_view) {};
            writeSplicedDocument(plan, bytesOfFile(file.get(), document),
                                 out ? out : std::function<void(std::string_view)>(discard), writeTimeTables);
        });
}

}  // namespace lantrevo
