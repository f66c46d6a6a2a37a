// How the timetable page lays a time-table out: the rows of its week grids,
// the cell each lesson falls in, one grid per group, teacher and room with
// the lessons it shows, the clashes, the lessons that fall in no cell, the
// lessons that name what the document's catalogue lacks, and what the page
// calls each of them.
#pragma once

#include "timetable/Timetable.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lantrevo {

// What the document's catalogue may lack of a lesson: the bits of its
// group, teacher and room are 1 << index(Resource), this one its subject's.
inline constexpr std::uint8_t kLackingSubject = 1u << 3;

class WeekLayout {
public:
    // timetable must outlive the layout.
    explicit WeekLayout(const Timetable& timetable);
    WeekLayout(const WeekLayout&) = delete;
    WeekLayout& operator=(const WeekLayout&) = delete;

    // A row of every grid: one interval identifier, with the times of the
    // first day that has it.
    struct Row {
        std::uint32_t interval;  // in Timetable::intervalIds()
        const TimetableInterval* first;
    };
    // Intervals "i<number>" by their number, the others after them in the
    // order the days first give them.
    const std::vector<Row>& rows() const { return rows_; }
    // The interval of a day that stands in a row, or none when the day has
    // no such interval. day: the day's place in Timetable::days().
    const TimetableInterval* slot(std::size_t day, std::size_t row) const {
        return slots_[day * rows_.size() + row];
    }

    // The place in Timetable::days() of the first day with a day identifier
    // (by its number in dayIds()), as lookups keep the first; kNoNumber when
    // no day has it.
    std::uint32_t dayOfIdentifier(std::uint32_t dayId) const { return dayOfId_[dayId]; }

    // The cell of a lesson, as its day's place and its row; kNoNumber for
    // both when it falls in none.
    std::uint32_t dayOf(std::size_t lesson) const { return lessonDays_[lesson]; }
    std::uint32_t rowOf(std::size_t lesson) const { return lessonRows_[lesson]; }
    // The lessons that fall in no cell: on a day the time-table does not
    // define, or in an interval their day does not have; in document order.
    const std::vector<std::uint32_t>& outside() const { return outside_; }

    // The resources of a kind that have lessons, as their grids follow one
    // another: those the catalogue names in its order, then the others in
    // the order the lessons name them.
    const std::vector<std::uint32_t>& grids(Resource kind) const { return grids_[index(kind)]; }
    // The lessons of a resource: those in a cell by row, then day, then
    // document order; then those outside, in document order.
    std::span<const std::uint32_t> lessonsOf(Resource kind, std::uint32_t resource) const;

    // Two or more lessons of one group, teacher or room in one cell.
    struct Clash {
        Resource kind;
        std::uint32_t resource;
        std::uint32_t day;
        std::uint32_t row;
        std::span<const std::uint32_t> lessons;  // in document order
    };
    // By kind (groups, teachers, rooms), then the resource's grid, day and row.
    const std::vector<Clash>& clashes() const { return clashes_; }
    // The kinds of clash a lesson is in, one bit per Resource.
    std::uint8_t clashKinds(std::size_t lesson) const { return clashKinds_[lesson]; }

    // What the document's catalogue lacks of what a lesson names: a bit per
    // Resource and kLackingSubject. What the lesson has none of (no room,
    // an activity without a subject or that the time-table does not
    // define) lacks nothing.
    std::uint8_t lacking(std::size_t lesson) const;
    // How many lessons lack something. They are not kept apart: lacking()
    // reads only what naming the resources and subjects already keeps.
    std::size_t lackingCount() const { return lackingCount_; }

    // What the page calls a resource: the catalogue's name, or its
    // identifier when the catalogue has none.
    std::string_view name(Resource kind, std::uint32_t resource) const {
        return names_[index(kind)][resource];
    }
    // What the page calls a lesson's subject: the catalogue's name for the
    // activity's subject, else the activity's own name, else the subject's
    // identifier, else the activity's.
    std::string_view subjectName(std::uint32_t activity) const { return subjectNames_[activity]; }
    // What gives a subject its colour: its SAGA identifier, which stays the
    // same from one import to the next, or what names it without one.
    std::string_view subjectKey(std::uint32_t activity) const { return subjectKeys_[activity]; }

    const Timetable& timetable() const { return timetable_; }

private:
    // Returns the row of each interval identifier (by its number), kNoNumber
    // for those no day has.
    std::vector<std::uint32_t> layRows();
    void placeLessons(const std::vector<std::uint32_t>& rowOfInterval);
    void nameEverything();
    void groupLessons(Resource kind);
    void findClashes(Resource kind);
    void countLacking();

    const Timetable& timetable_;
    std::vector<Row> rows_;
    std::vector<const TimetableInterval*> slots_;  // by day, then row
    std::vector<std::uint32_t> dayOfId_;
    std::vector<std::uint32_t> lessonDays_;
    std::vector<std::uint32_t> lessonRows_;
    std::vector<std::uint32_t> outside_;
    // Per kind: the lessons of resource r are lessons_[k][starts_[k][r] ..
    // starts_[k][r + 1]).
    std::array<std::vector<std::uint32_t>, 3> starts_;
    std::array<std::vector<std::uint32_t>, 3> lessons_;
    std::array<std::vector<std::uint32_t>, 3> grids_;
    // By resource number; kNoNumber for those the catalogue lacks.
    std::array<std::vector<std::uint32_t>, 3> catalogueOrders_;
    std::vector<Clash> clashes_;
    std::vector<std::uint8_t> clashKinds_;
    std::array<std::vector<std::string_view>, 3> names_;
    std::vector<std::string_view> subjectNames_;
    std::vector<std::string_view> subjectKeys_;
    std::vector<bool> subjectLacking_;  // by activity number
    std::size_t lackingCount_ = 0;
};

}  // namespace lantrevo
