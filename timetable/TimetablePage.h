// The timetable page of a SAGA document: one HTML file with a week grid for
// each group, teacher and room of the time-table the import wrote, for the
// window and the command line to make beside the document.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

namespace lantrevo {

// What a page holds, for a summary.
struct TimetablePageSummary {
    std::size_t days = 0;
    std::size_t intervals = 0;  // the rows of each grid
    std::size_t lessons = 0;
    std::array<std::size_t, 3> grids{};  // by Resource: groups, teachers, rooms
    std::size_t clashes = 0;
    std::size_t outside = 0;  // lessons in no cell
    std::size_t lacking = 0;  // lessons naming what the document's catalogue lacks
};

// Beside the document, named after it: "escuela.xml" gives
// "escuela-horario.html".
std::filesystem::path defaultTimetablePagePath(const std::filesystem::path& document);

// Reads the document in one pass and writes its page to page at once, as
// every save of the tool does (a temporary file renamed over the old page,
// whose permissions it keeps). Throws Error with the person's message: the
// document's failures as the conversions word them, a document without a
// time-table, a page that would replace the document, a page that cannot be
// saved. The document is never written.
TimetablePageSummary writeTimetablePage(const std::filesystem::path& document,
                                        const std::filesystem::path& page);

}  // namespace lantrevo
