/*
 * Turns a SAGA document into its timetable page. It refuses a page path that names the document
 * itself, reads the time-table, lays out the week, writes the HTML through replaceFile, and
 * returns the layout's counts for a summary.
 */
#include "timetable/TimetablePage.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "formats/AtomicFile.h"
#include "timetable/HtmlOutput.h"
#include "timetable/TimetableHtml.h"
#include "timetable/TimetableReader.h"
#include "timetable/WeekLayout.h"

#include <system_error>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // The error_code overload returns false when either path does not exist, as with a page not
    // yet written, so only an existing same file is refused.
    return fs::equivalent(a, b, error);
}

TimetablePageSummary summaryOf(const WeekLayout& layout) {
    const Timetable& timetable = layout.timetable();
    TimetablePageSummary summary;
    summary.days = timetable.days().size();
    summary.intervals = layout.rows().size();
    summary.lessons = timetable.lessons().size();
    for (const Resource kind : kResources) summary.grids[index(kind)] = layout.grids(kind).size();
    summary.clashes = layout.clashes().size();
    summary.outside = layout.outside().size();
    summary.lacking = layout.lackingCount();
    return summary;
}

}  // namespace

fs::path defaultTimetablePagePath(const fs::path& document) {
    fs::path page = document;
    page.replace_filename(document.stem().string() + "-horario.html");
    return page;
}

TimetablePageSummary writeTimetablePage(const fs::path& document, const fs::path& page) {
    // Checked before any reading, so a page that would overwrite the document stops everything at
    // once.
    if (sameFile(document, page)) throw Error(pageWouldReplaceDocument(document));
    const Timetable timetable = readTimetable(document);
    const WeekLayout layout(timetable);
    try {
        // An old page keeps its permissions, and one that may not be written
        // is not replaced, as with every file the tool saves.
        replaceFile(page, [&](const ByteSink& sink) {
            HtmlOutput out(sink);
            writeTimetableHtml(layout, document.filename().string(), out);
            out.flush();
        });
    } catch (const std::system_error& e) {
        // Save failures arrive as system_error, and their code is passed into the person's
        // message.
        throw Error(cannotSaveDocument(page, e.code().value()));
    }
    return summaryOf(layout);
}

}  // namespace lantrevo
