// What the exchange tables could not carry of a run's data, or had to
// change: the report a person reads after an export or an import. Each entry
// names the element (its SAGA identifier and name), the table and column,
// and what happened. Every Spanish word of the report is in this file's
// source, so the wording stays consistent.
//
// The runs feed it facts in the tables' own 8-bit text; it converts them for
// the person only when it keeps an entry, so a run with nothing to report
// pays for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

// In the order the report lists them: what costs the timetable most first.
enum class ReportKind : std::uint8_t {
    TeacherInNoRow,      // an assigned teacher that no ASIGT row carries
    TeacherLeftOut,      // a co-teacher left out of some ASIGT rows
    MissingElement,      // a reference that no catalogue row answers
    RepeatedIdentifier,  // two elements with one SAGA identifier
    HoursNotANumber,
    ImpossibleHours,
    GroupNameNotSplit,   // a group name not of the form "course level group"
    LostCharacters,      // characters Windows-1252 lacks, stored as "?"
    CutText,             // a text longer than its column
    ChangedCode,         // a code numbered or shortened to stay unique
};
inline constexpr std::size_t kReportKinds = 10;

enum class ElementKind : std::uint8_t { Subject, Teacher, Room, Group, Code };

struct ReportElement {
    ElementKind kind = ElementKind::Subject;
    std::string id;    // UTF-8
    std::string name;  // UTF-8; empty when the element has none or is unknown
};

struct ReportEntry {
    ReportKind kind = ReportKind::CutText;
    ReportElement element;
    std::string table;
    std::string column;  // several columns of one element: "NOMBRE, IDSAGA"
    std::string detail;  // Spanish, UTF-8
};

class ConversionReport {
public:
    // The element as the report names it, from the tables' 8-bit texts.
    static ReportElement element(ElementKind kind, std::string_view id, std::string_view name = {});

    // --- The export ---

    // A value whose characters the code page lacked: original is the
    // document's text (UTF-8), stored what the table holds.
    void lostCharacters(ReportElement element, std::string_view table, std::string_view column,
                        std::string_view original, std::string_view stored);
    // text, longer than the column's width, is stored cut to it.
    void cutText(ReportElement element, std::string_view table, std::string_view column,
                 std::string_view text, std::size_t width);
    // base was taken already in the table; the row got code instead.
    void changedCode(ReportElement element, std::string_view table, std::string_view column,
                     std::string_view base, std::string_view code);
    // An earlier row of the table (1-based firstRow, named firstName) has the
    // same IDSAGA; lookups by identifier find that one.
    void repeatedIdentifier(ReportElement element, std::string_view table, std::size_t firstRow,
                            std::string_view firstName);
    // The group's name split into the columns as stored (before any cut).
    void groupNameNotSplit(ReportElement group, std::string_view curso, std::string_view nivel,
                           std::string_view grupo);
    // The subject's hours as ASIGNOMT holds them; ASIGT counts 1 for them.
    void hoursNotANumber(ReportElement subject, std::string_view hours);
    // The subject's hours as ASIGNOMT holds them and their value, which
    // ASIGT takes as it is: none or fewer, or more than mostInAWeek;
    // sessions: the SESIONES pattern they give.
    void impossibleHours(ReportElement subject, std::string_view hours, double value, int mostInAWeek,
                         std::string_view sessions);
    // A teacher named in assignments (descriptions like "Matemáticas (1 ESO
    // A)", UTF-8) that are not hers in ASIGT, which carries one teacher per
    // row: the last one. inNoRow: she is the last one of none, and reaches
    // no row at all.
    void teacherLeftOut(ReportElement teacher, const std::vector<std::string>& assignments, bool inNoRow);
    // Assignments that name a subject, teacher or group that no row of
    // catalogue has by IDSAGA, so ASIGT cannot carry it in column.
    void missingElement(ReportElement element, std::string_view catalogue, std::string_view column,
                        const std::vector<std::string>& assignments);

    // --- The import ---

    // Lessons (1-based SOLUC rows, the first of them; count in all) whose
    // code in column names no row of catalogue: SAGA gets the code where
    // the identifier belongs.
    void unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                     std::size_t count, const std::vector<std::size_t>& rows);

    bool empty() const { return entries_.empty(); }
    const std::vector<ReportEntry>& entries() const { return entries_; }
    std::size_t count(ReportKind kind) const;

    // The whole report for the person, in Spanish (UTF-8): a summary of the
    // counts per kind, then every entry, one line each, grouped by kind.
    // Empty when there is nothing to report.
    std::string text() const;

private:
    // Keeps one line per element and kind: an entry for the same element,
    // table and kind as the last one is joined to it.
    void add(ReportKind kind, ReportElement element, std::string_view table, std::string_view column,
             std::string detail);

    std::vector<ReportEntry> entries_;
};

// The report's line when there is nothing to report.
inline constexpr const char* kNothingToReport = "Informe de la conversión: nada que señalar";

// Writes a report's text to path, replacing the file all at once. Throws
// Error: "No se puede guardar el informe: <why>".
void saveReportText(std::string_view text, const std::filesystem::path& path);

}  // namespace lantrevo
