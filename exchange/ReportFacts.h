// The facts a conversion report keeps until someone reads it: one struct per
// kind of fact, holding only what varies between facts of that kind. Their
// texts are numbers in the report's TextPool, so a table, column or code
// named thousands of times is kept once; their lists (assignments, rows,
// lessons, tables) are runs in the report's ListStores. The words are put
// together from these only when the report is read (ConversionReport.cpp).
#pragma once

#include "exchange/TextPool.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <ranges>
#include <string_view>
#include <variant>

namespace lantrevo {

// In the order the report lists them within a section (ConversionReport.h):
// what costs the timetable most first.
enum class ReportKind : std::uint8_t {
    FinishedReplacement,  // tables an interrupted export left half replaced, put in place by this run
    TimetableEmptied,     // a computed DIASHORAST that the export emptied
    UnplacedLessons,      // SOLUC lessons without a day, which SAGA does not get
    NotInDocument,        // a group, teacher, subject or room of the timetable that the document lacks
    LessonOutsideDay,     // SOLUC lessons in an interval that DIASHORAST does not give their day
    TeacherInNoRow,       // an assigned teacher that no ASIGT row carries
    TeacherLeftOut,       // a co-teacher left out of some ASIGT rows
    MissingElement,       // a reference that no catalogue row answers
    RepeatedIdentifier,   // two elements with one SAGA identifier
    HoursNotANumber,
    ImpossibleHours,
    GroupNameNotSplit,    // a group name not of the form "course level group"
    UnreadEntity,         // a value that lacks an external entity's text, never read
    LostCharacters,       // characters Windows-1252 lacks, stored as "?"
    CutText,              // a text longer than its column
    ChangedCode,          // a code numbered or shortened to stay unique
    KeptCode,             // a code kept from the previous export that a first export would not give
    KeptCodes,            // how many codes of a table the previous export gave
    PreviousCodesUnread,  // old catalogue tables whose codes could not be read
};
inline constexpr std::size_t kReportKinds = static_cast<std::size_t>(ReportKind::PreviousCodesUnread) + 1;

enum class ElementKind : std::uint8_t { Subject, Teacher, Room, Group, Code };

inline constexpr std::uint32_t kUnnumbered = 0xFFFFFFFF;

namespace facts {

// A run of items in a ListStore<T>.
template <typename T>
struct List {
    std::uint32_t first = 0;
    std::uint32_t size = 0;
};

// The items of many lists, one list after another.
template <typename T>
class ListStore {
public:
    // A list of toItem(x) for each x of range.
    template <typename Range, typename ToItem>
    List<T> add(const Range& range, ToItem toItem) {
        List<T> list{static_cast<std::uint32_t>(items_.size()), 0};
        for (const auto& x : range) {
            items_.push_back(toItem(x));
            ++list.size;
        }
        return list;
    }
    // The items of list, for a range-for. A pair of iterators rather than
    // std::ranges::subrange, which clang 14 (the fuzz build) cannot compile
    // over libstdc++ 12's deque iterators.
    struct Items {
        typename std::deque<T>::const_iterator first, last;
        auto begin() const { return first; }
        auto end() const { return last; }
    };
    Items operator[](List<T> list) const {
        return {items_.begin() + list.first, items_.begin() + list.first + list.size};
    }

private:
    // A deque grows without copying what it has.
    std::deque<T> items_;
};

// The element a fact is about: by its number among the report's elements
// when the run gave one, else by its texts.
struct Element {
    ElementKind kind = ElementKind::Code;
    std::uint32_t number = kUnnumbered;
    TextId id = TextPool::kEmpty;
    TextId name = TextPool::kEmpty;
};

struct Assignment {
    TextId subject;  // empty: the assignment is named by its group alone
    TextId group;
};

struct Lesson {
    std::size_t row;  // in SOLUC, from 1
    TextId day;
    TextId interval;
};

// Each fact's kind, and its table and column: fixed names (string_view)
// where every fact of the kind has the same, else texts of the pool.

struct LostCharacters {
    static constexpr ReportKind kind = ReportKind::LostCharacters;
    Element element;
    TextId table, column;
    TextId original;  // the document's text, UTF-8
    TextId stored;
};

struct CutText {
    static constexpr ReportKind kind = ReportKind::CutText;
    Element element;
    TextId table, column;
    TextId text;  // whole; the table holds its first width bytes
    std::uint32_t width;
};

struct ChangedCode {
    static constexpr ReportKind kind = ReportKind::ChangedCode;
    Element element;
    TextId table, column;
    TextId base, code;
};

struct RepeatedIdentifier {
    static constexpr ReportKind kind = ReportKind::RepeatedIdentifier;
    static constexpr std::string_view column = "IDSAGA";
    Element element;
    TextId table;
    TextId firstName;
};

struct UnreadEntity {
    static constexpr ReportKind kind = ReportKind::UnreadEntity;
    Element element;
    TextId table, column;
    TextId entity;  // UTF-8
    TextId value;
};

struct GroupNameNotSplit {
    static constexpr ReportKind kind = ReportKind::GroupNameNotSplit;
    static constexpr std::string_view table = "GRUPOST", column = "CURSO, NIVEL, GRUPO";
    Element element;
    TextId curso, nivel, grupo;
};

struct HoursNotANumber {
    static constexpr ReportKind kind = ReportKind::HoursNotANumber;
    static constexpr std::string_view table = "ASIGNOMT", column = "HORAS";
    Element element;
    TextId hours;
};

struct ImpossibleHours {
    static constexpr ReportKind kind = ReportKind::ImpossibleHours;
    static constexpr std::string_view table = "ASIGNOMT", column = "HORAS";
    Element element;
    TextId hours;
    TextId sessions;
    int mostInAWeek;
    bool noneOrFewer;
};

// A teacher's assignments whose ASIGT rows carry another teacher: some of
// them (TeacherLeftOut), or all, so that she reaches no row (TeacherInNoRow).
template <ReportKind Kind>
struct TeacherNotCarried {
    static constexpr ReportKind kind = Kind;
    static constexpr std::string_view table = "ASIGT", column = "CPROF";
    Element element;
    List<Assignment> assignments;
};
using TeacherInNoRow = TeacherNotCarried<ReportKind::TeacherInNoRow>;
using TeacherLeftOut = TeacherNotCarried<ReportKind::TeacherLeftOut>;

struct MissingElement {
    static constexpr ReportKind kind = ReportKind::MissingElement;
    static constexpr std::string_view table = "ASIGT";
    Element element;
    TextId column;
    TextId catalogue;
    List<Assignment> assignments;
};

struct KeptCode {
    static constexpr ReportKind kind = ReportKind::KeptCode;
    Element element;
    TextId table, column;
    TextId code, firstExport;
};

// An element of the timetable, by its identifier and its name in the
// tables, that the document it goes into does not have.
struct NotInDocument {
    static constexpr ReportKind kind = ReportKind::NotInDocument;
    static constexpr std::string_view table = "SOLUC";
    Element element;
    TextId column;
    std::uint32_t lessons;
};

// Its element is the code, which has no name.
struct UnknownCode {
    static constexpr ReportKind kind = ReportKind::MissingElement;
    static constexpr std::string_view table = "SOLUC";
    TextId code;
    TextId column;
    TextId catalogue;
    std::uint32_t count;
    List<std::size_t> rows;  // the first of them
};

// The facts below name no element.

struct UnplacedLessons {
    static constexpr ReportKind kind = ReportKind::UnplacedLessons;
    static constexpr std::string_view table = "SOLUC", column = "DIA";
    std::uint32_t count;
    List<std::size_t> rows;  // the first of them
};

struct LessonsOutsideDay {
    static constexpr ReportKind kind = ReportKind::LessonOutsideDay;
    static constexpr std::string_view table = "SOLUC", column = "HORA";
    std::uint32_t count;
    List<Lesson> examples;  // the first of them
};

// About the whole set of tables: no table or column.
struct FinishedReplacement {
    static constexpr ReportKind kind = ReportKind::FinishedReplacement;
    static constexpr std::string_view table = "", column = "";
    List<TextId> tables;  // their files
    List<TextId> kept;    // the files of tables saved after the interrupted export, kept as they were
};

struct TimetableEmptied {
    static constexpr ReportKind kind = ReportKind::TimetableEmptied;
    static constexpr std::string_view table = "DIASHORAST", column = "DIA, HORA";
    std::uint32_t timeSlots;  // the rows it held
};

struct KeptCodes {
    static constexpr ReportKind kind = ReportKind::KeptCodes;
    TextId table, column;
    std::uint32_t count;
};

struct PreviousCodesUnread {
    static constexpr ReportKind kind = ReportKind::PreviousCodesUnread;
    static constexpr std::string_view table = "", column = "";
    List<TextId> tables;  // their names
};

using Fact =
    std::variant<LostCharacters, CutText, ChangedCode, RepeatedIdentifier, UnreadEntity, GroupNameNotSplit,
                 HoursNotANumber, ImpossibleHours, TeacherInNoRow, TeacherLeftOut, MissingElement,
                 UnknownCode, UnplacedLessons, LessonsOutsideDay, FinishedReplacement, KeptCode, KeptCodes,
                 PreviousCodesUnread, TimetableEmptied, NotInDocument>;

// A report's facts in the order the run gave them, and what they refer to.
struct Store {
    std::deque<Fact> facts;
    TextPool texts;
    ListStore<Assignment> assignments;
    ListStore<std::size_t> rows;
    ListStore<Lesson> lessons;
    ListStore<TextId> tables;
};

}  // namespace facts
}  // namespace lantrevo
