// What the exchange tables could not carry of a run's data, or had to
// change: the report a person reads after an export or an import. Its
// entries are sorted into sections by what the person should do about them;
// each names the element as SAGA does (its name, then its identifier), says
// what happens in Merivane, and ends with the table and columns. Every
// Spanish word of the report is in this file's source, so the wording stays
// consistent.
//
// A district's export may note tens of thousands of facts, so the runs feed
// them in the tables' own 8-bit text, the report keeps them as small typed
// facts over a pool of texts (ReportFacts.h; the elements of the run's
// document by their number, when it has them), and the words are put
// together only when someone reads the report.
#pragma once

#include "exchange/ReportFacts.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lantrevo {

// The kinds of entries (ReportKind, in the order the report lists them) and
// of elements (ElementKind) are in ReportFacts.h, with the facts themselves.

// An element as a run names it to the report: its identifier and name in
// the tables' 8-bit text, read during the call only, and its number among
// the elements of its kind in the document when it is one of them.
struct ReportElementRef {
    ElementKind kind = ElementKind::Subject;
    std::string_view id;
    std::string_view name;  // empty when the element has none or is unknown
    std::uint32_t number = kUnnumbered;
};

// The elements of a run's document by kind and number, which the report
// keeps for as long as it lives instead of copies of their texts.
class ReportElements {
public:
    virtual ~ReportElements() = default;
    // The element's id and name, valid as long as this object.
    virtual ReportElementRef element(ElementKind kind, std::uint32_t number) const = 0;
};

// An assignment as the report names it: "Matemáticas (1 ESO A)", or the
// group alone when subject is empty. The tables' 8-bit text, read during
// the call only.
struct ReportAssignment {
    std::string_view subject;
    std::string_view group;
};

// A lesson as the report names it: its SOLUC row (from 1), and its day and
// interval as the document gets them ("1", "i9"), read during the call only.
struct ReportLesson {
    std::size_t row = 0;
    std::string_view day;
    std::string_view interval;
};

// The parts of the report for the person, by what the person should do,
// most serious first: what needs their attention (the timetable would be
// wrong or incomplete without it), what Merivane will show differently from
// SAGA, and the rest, for information.
enum class ReportSection { NeedsAttention, ShownDifferently, ForInformation };

// A section as the person reads it, in UTF-8: its title, one sentence of
// advice, and one line per entry.
struct ReportSectionText {
    ReportSection section;
    std::string title;
    std::string advice;
    std::vector<std::string> lines;
};

// An entry as the person reads it: one line of the report, in UTF-8.
struct ReportElement {
    ElementKind kind = ElementKind::Subject;
    std::string id;
    std::string name;
};
struct ReportEntry {
    ReportKind kind = ReportKind::CutText;
    ReportElement element;
    std::string table;
    std::string column;  // several columns of one element: "NOMBRE, IDSAGA"
    std::string detail;  // what happens, as its line says it after the element
    ReportSection section = ReportSection::NeedsAttention;  // the most serious of its facts
};

class ConversionReport {
public:
    // The elements the facts below name by number. Without it, or for an
    // element without a number, the element's texts are copied.
    void nameElementsFrom(std::shared_ptr<const ReportElements> elements) { elements_ = std::move(elements); }

    // Texts are the tables' 8-bit texts unless said otherwise; they are
    // copied. Facts about one element, table and kind that follow each
    // other make one entry.

    // --- The export ---

    // A value whose characters the code page lacked: original is the
    // document's text (UTF-8), stored what the table holds.
    void lostCharacters(ReportElementRef element, std::string_view table, std::string_view column,
                        std::string_view original, std::string_view stored);
    // text, longer than the column's width, is stored cut to it.
    void cutText(ReportElementRef element, std::string_view table, std::string_view column,
                 std::string_view text, std::size_t width);
    // base was taken already in the table; the row got code instead.
    void changedCode(ReportElementRef element, std::string_view table, std::string_view column,
                     std::string_view base, std::string_view code);
    // An earlier row of the table (named firstName) has the same IDSAGA;
    // lookups by identifier find that one.
    void repeatedIdentifier(ReportElementRef element, std::string_view table, std::string_view firstName);
    // A value that references an external entity, never read: entity is its
    // name (UTF-8), value what the value is without it.
    void unreadEntity(ReportElementRef element, std::string_view table, std::string_view column,
                      std::string_view entity, std::string_view value);
    // The group's name split into the columns as stored (before any cut).
    void groupNameNotSplit(ReportElementRef group, std::string_view curso, std::string_view nivel,
                           std::string_view grupo);
    // The subject's hours as ASIGNOMT holds them; ASIGT counts 1 for them.
    void hoursNotANumber(ReportElementRef subject, std::string_view hours);
    // The subject's hours as ASIGNOMT holds them, which ASIGT takes as they
    // are: none or fewer (noneOrFewer), or more than mostInAWeek; sessions:
    // the SESIONES pattern they give.
    void impossibleHours(ReportElementRef subject, std::string_view hours, bool noneOrFewer, int mostInAWeek,
                         std::string_view sessions);
    // A teacher named in assignments whose ASIGT rows carry another
    // teacher, as ASIGT carries one per row: the last. inNoRow: she is the
    // last of none, and reaches no row at all.
    void teacherLeftOut(ReportElementRef teacher, const std::vector<ReportAssignment>& assignments,
                        bool inNoRow);
    // Assignments that name a subject, teacher or group that no row of
    // catalogue has by IDSAGA, so ASIGT cannot carry it in column.
    void missingElement(ReportElementRef element, std::string_view catalogue, std::string_view column,
                        const std::vector<ReportAssignment>& assignments);

    // The row kept code, the code the previous export gave it, where a
    // first export would give firstExport.
    void keptCode(ReportElementRef element, std::string_view table, std::string_view column,
                  std::string_view code, std::string_view firstExport);
    // count codes of table's column are those the previous export gave.
    void keptCodes(std::string_view table, std::string_view column, std::size_t count);
    // The catalogue tables of an earlier export (their names) whose codes
    // could not be read: their rows got fresh codes.
    void previousCodesUnread(const std::vector<std::string>& tables);
    // DIASHORAST held timeSlots rows, a timetable Merivane had computed, which
    // the export emptied.
    void timetableEmptied(std::size_t timeSlots);

    // --- The import ---

    // An element that lessons of the timetable name (through column of
    // SOLUC) and that the document going to SAGA lacks: its identifier, and
    // its name from the tables.
    void notInDocument(ReportElementRef element, std::string_view column, std::size_t lessons);

    // Lessons (1-based SOLUC rows, the first of them; count in all) whose
    // code in column names no row of catalogue: SAGA gets the code where
    // the identifier belongs.
    void unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                     std::size_t count, const std::vector<std::size_t>& rows);
    // Lessons the timetabler left without a day (DIA 0 or blank), which SAGA
    // does not get: count in all, rows (1-based SOLUC rows) the first of
    // them. Its entry names no element.
    void unplacedLessons(std::size_t count, const std::vector<std::size_t>& rows);

    // --- Both ---

    // An export that a crash stopped between its renames left the exchange
    // directory half replaced; this run finished the replacement first,
    // putting tables (their files, "ASIGT.DBF"; none when every rename had
    // been done) in place. keptNewer: the files of the tables that Merivane
    // saved after that export, which this run left as they were.
    void finishedReplacement(const std::vector<std::string>& tables,
                             const std::vector<std::string>& keptNewer = {});
    // Lessons whose interval no DIASHORAST row gives their day, which SAGA
    // gets all the same: count in all, examples the first of them. Its entry
    // names no element.
    void lessonsOutsideTheirDay(std::size_t count, const std::vector<ReportLesson>& examples);

    bool empty() const { return store_.facts.empty(); }
    // The entries, one per element and kind, in the order the run met them.
    std::vector<ReportEntry> entries() const;
    std::size_t count(ReportKind kind) const;

    // The report's sections, most serious first; sections without lines are left out.
    std::vector<ReportSectionText> sections() const;

    // The report's first line: the number of lines in each section.
    // Empty when there is nothing to report.
    std::string summary() const;

    // The whole report for the person, in Spanish (UTF-8): the summary, then
    // each section with its title, advice and lines. Empty when there is
    // nothing to report.
    std::string text() const;

private:
    // What a fact keeps of what the run passed: texts copied into the pool,
    // an element by its number when the report has the elements.
    facts::Element keep(ReportElementRef element);
    TextId keep(std::string_view text) { return store_.texts.add(text); }

    facts::Store store_;
    std::shared_ptr<const ReportElements> elements_;
};

// The report's line when there is nothing to report.
inline constexpr const char* kNothingToReport = "Informe de la conversión: nada que señalar";

// Writes a report's text to path, replacing the file all at once. Throws
// Error: "No se puede guardar el informe: <why>".
void saveReportText(std::string_view text, const std::filesystem::path& path);

}  // namespace lantrevo
