/*
 * Builds everything the page's week grids need from a Timetable, all in the constructor. The steps
 * run in a fixed order. layRows fills rows_ and slots_, which placeLessons reads through slot().
 * nameEverything sets the catalogue orders that groupLessons sorts grids by. Each kind's
 * groupLessons fills the starts_ that findClashes reads through lessonsOf. Every view and span it
 * hands out points into the timetable or into its own vectors.
 */
#include "timetable/WeekLayout.h"

#include "formats/Text.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace lantrevo {
namespace {

// The number of an interval named "i<number>", as the import names them.
std::optional<double> intervalNumber(std::string_view id) {
    // An identifier must be 'i' followed by a digit before its number is read; "i12" gives 12,
    // while "i" and "ix" give none.
    if (id.size() < 2 || id[0] != 'i') return std::nullopt;
    const char next = id[1];
    if (next < '0' || next > '9') return std::nullopt;
    return parseDecimal(id.substr(1));
}

}  // namespace

WeekLayout::WeekLayout(const Timetable& timetable) : timetable_(timetable) {
    placeLessons(layRows());
    nameEverything();
    // Zeroed before the loop, because findClashes only ORs in the bit of its own kind.
    clashKinds_.assign(timetable_.lessons().size(), 0);
    for (const Resource kind : kResources) {
        groupLessons(kind);
        findClashes(kind);
    }
    countLacking();
}

std::vector<std::uint32_t> WeekLayout::layRows() {
    const auto& days = timetable_.days();
    // Indexed by interval identifier number; kNoNumber also means "not seen yet" during the first
    // pass.
    std::vector<std::uint32_t> rowOfInterval(timetable_.intervalIds().size(), kNoNumber);
    for (const TimetableDay& day : days)
        for (const TimetableInterval& interval : day.intervals)
            if (rowOfInterval[interval.id] == kNoNumber) {
                // Rows are first numbered in order of first appearance over the days in order.
                rowOfInterval[interval.id] = static_cast<std::uint32_t>(rows_.size());
                rows_.push_back({interval.id, &interval});
            }
    // Ids without a number sort as infinity, and the stable sort keeps first-appearance order
    // among equal keys; ids first seen as "i3", "x", "i1" give rows i1, i3, x.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const auto infinity = std::numeric_limits<double>::infinity();
        return intervalNumber(timetable_.intervalIds()[a.interval]).value_or(infinity) <
               intervalNumber(timetable_.intervalIds()[b.interval]).value_or(infinity);
    });

    slots_.assign(days.size() * rows_.size(), nullptr);
    // The sort moved rows, so the map from interval to row is rebuilt before the slots are filled.
    for (std::size_t row = 0; row < rows_.size(); ++row) rowOfInterval[rows_[row].interval] = row;
    for (std::size_t day = 0; day < days.size(); ++day)
        for (const TimetableInterval& interval : days[day].intervals) {
            // A day that repeats an interval shows the first.
            const TimetableInterval*& slot = slots_[day * rows_.size() + rowOfInterval[interval.id]];
            if (!slot) slot = &interval;
        }
    return rowOfInterval;
}

void WeekLayout::placeLessons(const std::vector<std::uint32_t>& rowOfInterval) {
    const auto& days = timetable_.days();
    dayOfId_.assign(timetable_.dayIds().size(), kNoNumber);
    for (std::size_t day = 0; day < days.size(); ++day) {
        // The first day with a given identifier wins, as the header promises; later duplicates are
        // reachable only by their place in days().
        const std::uint32_t id = *timetable_.dayIds().find(days[day].id);
        if (dayOfId_[id] == kNoNumber) dayOfId_[id] = static_cast<std::uint32_t>(day);
    }

    const auto& lessons = timetable_.lessons();
    lessonDays_.assign(lessons.size(), kNoNumber);
    lessonRows_.assign(lessons.size(), kNoNumber);
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const std::uint32_t day = dayOfId_[lessons[i].day];
        // The bounds check lets a lesson name an interval number beyond the map without reading
        // past it; such a lesson falls outside.
        const std::uint32_t row =
            lessons[i].interval < rowOfInterval.size() ? rowOfInterval[lessons[i].interval] : kNoNumber;
        // A lesson whose interval has a row can still fall outside. If day 0 has i1 and i2 but day
        // 1 has only i1, a lesson on day 1 in i2 finds slot(1, row of i2) null. Outside lessons
        // keep kNoNumber as both day and row.
        if (day == kNoNumber || row == kNoNumber || !slot(day, row)) {
            outside_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        lessonDays_[i] = day;
        lessonRows_[i] = row;
    }
}

void WeekLayout::nameEverything() {
    for (const Resource kind : kResources) {
        const TextIndex& ids = timetable_.resourceIds(kind);
        auto& names = names_[index(kind)];
        auto& orders = catalogueOrders_[index(kind)];
        names.resize(ids.size());
        orders.resize(ids.size());
        for (std::uint32_t r = 0; r < ids.size(); ++r) {
            const CatalogueName* named = timetable_.catalogueName(kind, ids[r]);
            // An empty catalogue name falls back to the identifier, so no resource is shown with a
            // blank name.
            names[r] =
                named && !named->name.empty() ? std::string_view(named->name) : std::string_view(ids[r]);
            // kNoNumber here marks a resource the catalogue lacks; lacking() and the grid order
            // both read it.
            orders[r] = named ? named->order : kNoNumber;
        }
    }

    const TextIndex& activities = timetable_.activityIds();
    subjectNames_.resize(activities.size());
    subjectKeys_.resize(activities.size());
    subjectLacking_.assign(activities.size(), false);
    for (std::uint32_t a = 0; a < activities.size(); ++a) {
        // An activity the time-table does not define is named and keyed by its own identifier.
        std::string_view name = activities[a];
        std::string_view key = activities[a];
        if (const TimetableActivity* activity = timetable_.activity(a)) {
            const CatalogueName* named = timetable_.subjectName(activity->subject);
            // Only a subject that is named but missing from the catalogue counts as lacking; an
            // empty subject lacks nothing.
            subjectLacking_[a] = !named && !activity->subject.empty();
            if (named && !named->name.empty())
                name = named->name;
            else if (!activity->name.empty())
                name = activity->name;
            else if (!activity->subject.empty())
                name = activity->subject;
            // The key prefers the subject identifier, so activities of one subject share a colour
            // even when their names differ.
            if (!activity->subject.empty())
                key = activity->subject;
            else if (!activity->name.empty())
                key = activity->name;
        }
        subjectNames_[a] = name;
        subjectKeys_[a] = key;
    }
}

void WeekLayout::groupLessons(Resource kind) {
    const auto& lessons = timetable_.lessons();
    const std::uint32_t count = timetable_.resourceIds(kind).size();
    auto& starts = starts_[index(kind)];
    auto& grouped = lessons_[index(kind)];

    // A counting sort by resource keeps document order within each.
    starts.assign(count + 1, 0);
    for (const TimetableLesson& lesson : lessons)
        if (const std::uint32_t r = lesson.resources[index(kind)]; r != kNoNumber) ++starts[r + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    grouped.resize(starts[count]);
    // next[r] is the write position for resource r, beginning at its offset.
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::uint32_t i = 0; i < lessons.size(); ++i)
        if (const std::uint32_t r = lessons[i].resources[index(kind)]; r != kNoNumber) grouped[next[r]++] = i;

    // Within a resource: by cell, row first, as a grid is written; the
    // lessons outside (kNoNumber) last.
    const auto byCell = [this](std::uint32_t a, std::uint32_t b) {
        // Row before day, as a grid is written. The final a < b keeps document order among equal
        // cells, since std::sort is not stable.
        if (lessonRows_[a] != lessonRows_[b]) return lessonRows_[a] < lessonRows_[b];
        if (lessonDays_[a] != lessonDays_[b]) return lessonDays_[a] < lessonDays_[b];
        return a < b;
    };
    for (std::uint32_t r = 0; r < count; ++r)
        std::sort(grouped.begin() + starts[r], grouped.begin() + starts[r + 1], byCell);

    auto& grids = grids_[index(kind)];
    for (std::uint32_t r = 0; r < count; ++r)
        if (starts[r + 1] > starts[r]) grids.push_back(r);
    // Resource numbers follow first appearance, so a stable sort on the
    // catalogue's order (kNoNumber for none) puts the unnamed last in that order.
    const auto& orders = catalogueOrders_[index(kind)];
    // All unnamed resources share kNoNumber, so the stable sort keeps them in resource-number
    // order, which is first appearance.
    std::stable_sort(grids.begin(), grids.end(),
                     [&orders](std::uint32_t a, std::uint32_t b) { return orders[a] < orders[b]; });
}

std::span<const std::uint32_t> WeekLayout::lessonsOf(Resource kind, std::uint32_t resource) const {
    const auto& starts = starts_[index(kind)];
    const auto& grouped = lessons_[index(kind)];
    // resource must be below the kind's resource count, because starts holds count + 1 entries.
    return std::span<const std::uint32_t>(grouped).subspan(starts[resource],
                                                           starts[resource + 1] - starts[resource]);
}

void WeekLayout::findClashes(Resource kind) {
    for (const std::uint32_t resource : grids_[index(kind)]) {
        const auto lessons = lessonsOf(kind, resource);
        // Marks where this resource's clashes begin, so the sort below touches only them.
        const std::size_t own = clashes_.size();
        for (std::size_t begin = 0; begin < lessons.size();) {
            const std::uint32_t day = lessonDays_[lessons[begin]], row = lessonRows_[lessons[begin]];
            std::size_t end = begin + 1;
            // Lessons in one cell are adjacent because lessonsOf is sorted by cell, so one scan
            // over runs finds every clash.
            while (end < lessons.size() && lessonDays_[lessons[end]] == day &&
                   lessonRows_[lessons[end]] == row)
                ++end;
            // Outside lessons form one run with kNoNumber as day and row, but they share no cell,
            // so they are never a clash.
            if (day != kNoNumber && end - begin > 1) {
                // The span points into lessons_, so that vector must not be resized once clashes
                // are recorded.
                clashes_.push_back({kind, resource, day, row, lessons.subspan(begin, end - begin)});
                for (std::size_t i = begin; i < end; ++i) clashKinds_[lessons[i]] |= 1u << index(kind);
            }
            begin = end;
        }
        // A grid is written row by row; its clashes are listed day by day.
        std::sort(clashes_.begin() + own, clashes_.end(), [](const Clash& a, const Clash& b) {
            return a.day != b.day ? a.day < b.day : a.row < b.row;
        });
    }
}

std::uint8_t WeekLayout::lacking(std::size_t lesson) const {
    const TimetableLesson& l = timetable_.lessons()[lesson];
    // subjectLacking_ is indexed by activity number, which every lesson is assumed to hold within
    // range.
    std::uint8_t bits = subjectLacking_[l.activity] ? kLackingSubject : 0;
    for (const Resource kind : kResources) {
        const std::uint32_t resource = l.resources[index(kind)];
        // A resource the lesson names but the catalogue has no order for sets that kind's bit.
        if (resource != kNoNumber && catalogueOrders_[index(kind)][resource] == kNoNumber)
            bits |= 1u << index(kind);
    }
    return bits;
}

void WeekLayout::countLacking() {
    const std::size_t count = timetable_.lessons().size();
    // Lessons are counted, not stored; lacking() is cheap to recompute from the kept names and
    // orders.
    for (std::size_t i = 0; i < count; ++i)
        if (lacking(i)) ++lackingCount_;
}

}  // namespace lantrevo
