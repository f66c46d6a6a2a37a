#include "export/ExportRun.h"

#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/NewTableSet.h"
#include "exchange/RunSteps.h"
#include "exchange/SagaDocument.h"
#include "export/AssignmentBuilder.h"
#include "export/CatalogueBuilders.h"
#include "export/CatalogueElements.h"
#include "export/PreviousCodes.h"
#include "export/SagaCatalogue.h"
#include "export/TableNotes.h"
#include "formats/AtomicFile.h"

#include <memory>

namespace lantrevo {
namespace {

// The document read in one pass by read, with its failures in the user's
// words; the same words as when the whole document is loaded.
template <typename Read>
SagaCatalogue loadCatalogue(const std::filesystem::path& path, Read read) {
    SagaCatalogue catalogue = readSagaDocument(path, read);
    requireSagaRoot(path, catalogue.rootName);
    return catalogue;
}

// The six tables in the set, in the timetabler's order; the rows of each in
// report.tables, and what they could not carry in report.conversion, which
// keeps the catalogue for the names of the elements it speaks of.
void buildTables(const std::shared_ptr<const SagaCatalogue>& shared, const PreviousCodes& previous,
                 NewTableSet& tables, ExportReport& report) {
    const SagaCatalogue& catalogue = *shared;
    ConversionReport& notes = report.conversion;
    notes.nameElementsFrom(std::make_shared<CatalogueElements>(shared));
    noteLostCharacters(catalogue, notes);
    noteUnreadEntities(catalogue, notes);
    if (!previous.unreadTables.empty()) notes.previousCodesUnread(previous.unreadTables);
    report.tables.push_back(
        {std::string(kSubjects.name), buildSubjectTable(catalogue, previous, tables, notes)});
    report.tables.push_back(
        {std::string(kTeachers.name), buildTeacherTable(catalogue, previous, tables, notes)});
    report.tables.push_back({std::string(kRooms.name), buildRoomTable(catalogue, previous, tables, notes)});
    report.tables.push_back({std::string(kGroups.name), buildGroupTable(catalogue, previous, tables, notes)});
    report.tables.push_back({std::string(kAssignments.name), buildAssignmentTable(catalogue, tables, notes)});
    createDayHourTable(tables);
    report.tables.push_back({std::string(kDayHours.name), 0});
}

// The time slots of the DIASHORAST the export is about to empty: rows there
// mean that Merivane has computed a week. A table that cannot be read holds
// no week to lose.
std::size_t computedTimeSlots(const NewTableSet& tables) {
    try {
        const std::optional<Table> dayHours = tables.readOldTable(kDayHours);
        return dayHours ? dayHours->rowCount() : 0;
    } catch (const Error&) {
        return 0;
    }
}

}  // namespace

ExportReport runExport(Session& session, Frontend& frontend) {
    ExportReport report;
    if (!chooseExistingDocument(session, frontend)) return report;
    // Nothing is deleted or written unless the document parses and the
    // exchange directory is there.
    const DocumentLock lock(session.documentPath);
    // Read through the lock: the document read is the one held.
    const std::filesystem::path& path = session.documentPath;
    const auto catalogue = std::make_shared<const SagaCatalogue>(
        loadCatalogue(path, [&] { return readSagaCatalogue(lock.fd(), path); }));
    const auto dir = session.exchangeDirectory();
    {
        BusyCursor busy(frontend);
        // Every old table is held from before anything in the exchange
        // directory is read to the last rename, so that an import never
        // reads some old tables and some new.
        NewTableSet tables(dir);
        report.finishedReplacement = tables.holdOldTables(kExportedTables);
        if (report.finishedReplacement.found)
            report.conversion.finishedReplacement(report.finishedReplacement.placed,
                                                  report.finishedReplacement.kept);
        if (const std::size_t timeSlots = computedTimeSlots(tables); timeSlots > 0) {
            const std::optional<bool> answer = frontend.ask(emptyComputedTimetableQuestion(timeSlots));
            if (answer == false) {
                report.declined = true;
                return report;
            }
            if (!answer) report.conversion.timetableEmptied(timeSlots);
        }
        const PreviousCodes previous = readPreviousCodes(tables);
        // Table saves that a crash cut short leave their temporary files.
        // Each new table clears its own as it is created; these go all at
        // once, before the first, so a run stopped early leaves none of an
        // earlier run's beside its own. Those of a replacement to finish
        // were put in place just before.
        afterFinishedReplacement(report.finishedReplacement, [&] {
            removeAbandonedTemporaries(dir);
            // The six tables replace the old ones together once all are
            // built; a failure before that leaves every old table as it was.
            buildTables(catalogue, previous, tables, report);
            tables.replaceOldTables();
        });
    }
    finishRun(frontend, report.conversion);
    report.completed = true;
    return report;
}

ExportReport checkExport(const std::filesystem::path& document) {
    // No lock: nothing is written, and an import replaces the document by a
    // rename, so the file read is always a whole document.
    const auto catalogue = std::make_shared<const SagaCatalogue>(
        loadCatalogue(document, [&] { return readSagaCatalogue(document); }));
    ExportReport report;
    NewTableSet inMemory;
    buildTables(catalogue, PreviousCodes(), inMemory, report);
    report.completed = true;
    return report;
}

ExportReport checkExportOfBytes(std::string_view document, const std::filesystem::path& name,
                                NewTableSet& tables) {
    const auto catalogue = std::make_shared<const SagaCatalogue>(
        loadCatalogue(name, [&] { return readSagaCatalogue(document, name); }));
    ExportReport report;
    buildTables(catalogue, PreviousCodes(), tables, report);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
