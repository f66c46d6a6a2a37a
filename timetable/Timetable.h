// The time-table of a SAGA document as the timetable page shows it: the days
// with their intervals, the lessons with their group, teacher, room and
// activity, and the names SAGA gives them in its catalogue. Built while the
// document is read, in compact form: every identifier is stored once and a
// lesson names it by its number, so a district's half a million lessons take
// a few megabytes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lantrevo {

// No identifier: a lesson without a group, teacher or room, or a day or
// interval the time-table does not define.
inline constexpr std::uint32_t kNoNumber = 0xFFFFFFFF;

// Texts stored once each, numbered in the order first added.
class TextIndex {
public:
    TextIndex() = default;
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;
    TextIndex(TextIndex&&) = default;
    TextIndex& operator=(TextIndex&&) = default;

    // The number of text, added when new.
    std::uint32_t add(std::string_view text);
    std::optional<std::uint32_t> find(std::string_view text) const;
    const std::string& operator[](std::uint32_t number) const { return texts_[number]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(texts_.size()); }

private:
    // A deque keeps every text where it is, so the views the map holds stay valid.
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

// The three things a lesson brings together, each of which gets its grids.
enum class Resource : std::uint8_t { Group, Teacher, Room };
inline constexpr std::array<Resource, 3> kResources{Resource::Group, Resource::Teacher, Resource::Room};
inline constexpr std::size_t index(Resource r) { return static_cast<std::size_t>(r); }

struct TimetableInterval {
    std::uint32_t id;  // in Timetable::intervalIds()
    std::string begin;
    std::string end;
};

struct TimetableDay {
    std::string id;
    std::string name;
    std::vector<TimetableInterval> intervals;
};

struct TimetableActivity {
    std::string name;     // the subject's name as the time-table gives it
    std::string subject;  // the subject's SAGA identifier
};

// One input of the time-table: the day and interval as it names them, which
// the time-table need not define.
struct TimetableLesson {
    std::uint32_t day;                       // in dayIds()
    std::uint32_t interval;                  // in intervalIds()
    std::uint32_t activity;                  // in activityIds()
    std::array<std::uint32_t, 3> resources;  // by Resource, in resourceIds(); kNoNumber for none
};

// What the catalogue says of an identifier: its name, and where it stands
// among the catalogue's elements of its kind.
struct CatalogueName {
    std::string name;
    std::uint32_t order;
};

class Timetable {
public:
    // --- The time-table, in document order ---

    void addDay(std::string_view id, std::string_view name);
    // An interval of the last day added; ignored before any day.
    void addInterval(std::string_view id, std::string_view begin, std::string_view end);
    // The first activity of an identifier counts, as lookups keep the first.
    void addActivity(std::string_view id, std::string_view name, std::string_view subject);
    // resources: the identifiers by Resource, empty for none.
    void addLesson(std::string_view day, std::string_view interval, std::string_view activity,
                   const std::array<std::string_view, 3>& resources);

    // --- The catalogue, in document order, before or after the time-table ---

    // id as the catalogue has it, trimmed. The first name of an identifier
    // counts. The time-table names a catalogue element as the exchange
    // tables kept it, in Windows-1252 and cut to their 60 characters, so the
    // identifier is known in that form too.
    void nameResource(Resource kind, std::string_view id, std::string_view name);
    void nameSubject(std::string_view id, std::string_view name);

    // --- Reading it back ---

    const std::vector<TimetableDay>& days() const { return days_; }
    const std::vector<TimetableLesson>& lessons() const { return lessons_; }
    const TextIndex& dayIds() const { return dayIds_; }
    const TextIndex& intervalIds() const { return intervalIds_; }
    const TextIndex& activityIds() const { return activityIds_; }
    const TextIndex& resourceIds(Resource kind) const { return resourceIds_[index(kind)]; }
    // The activity of a number of activityIds(), or none when the
    // time-table names it without defining it.
    const TimetableActivity* activity(std::uint32_t number) const;

    // The catalogue's name for a resource or subject identifier, or none.
    const CatalogueName* catalogueName(Resource kind, std::string_view id) const;
    const CatalogueName* subjectName(std::string_view id) const;

private:
    using Names = std::unordered_map<std::string, CatalogueName>;
    static void addName(Names& names, std::string_view id, std::string_view name);

    std::vector<TimetableDay> days_;
    std::vector<TimetableLesson> lessons_;
    TextIndex dayIds_;
    TextIndex intervalIds_;
    TextIndex activityIds_;
    std::vector<std::optional<TimetableActivity>> activities_;  // by activity number
    std::array<TextIndex, 3> resourceIds_;
    std::array<Names, 3> resourceNames_;
    Names subjectNames_;
};

}  // namespace lantrevo
