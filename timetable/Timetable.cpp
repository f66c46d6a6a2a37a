/*
 * Fills a Timetable as a document is read. Days, intervals, activities and resources get numbers
 * from TextIndex objects on first sight, so a lesson may name a day, interval or activity before,
 * or without, its definition. Catalogue names go into maps keyed by identifier, in both the given
 * form and the exchange tables' stored form. Lookups return null when nothing matches.
 */
#include "timetable/Timetable.h"

#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "formats/CodePage.h"

namespace lantrevo {
namespace {

// An identifier as it comes back from the exchange tables' IDSAGA column,
// the same width in every table: in their code page, as the column stores it.
std::string asTablesKeepIt(std::string_view id) {
    // The identifier is converted to ANSI, passed through storedText() with the width of the
    // teachers' IDSAGA column, and converted back.
    return fromAnsi(storedText(toAnsi(id), columnWidth(kTeachers, col::IDSAGA)));
}

}  // namespace

std::uint32_t TextIndex::add(std::string_view text) {
    // A repeated text returns its first number and stores nothing.
    if (const auto found = numbers_.find(text); found != numbers_.end()) return found->second;
    const auto number = static_cast<std::uint32_t>(texts_.size());
    // The map's key views the string in the deque, which emplace_back never moves.
    numbers_.emplace(texts_.emplace_back(text), number);
    return number;
}

std::optional<std::uint32_t> TextIndex::find(std::string_view text) const {
    const auto found = numbers_.find(text);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
}

void Timetable::addDay(std::string_view id, std::string_view name) {
    // A repeated day id still adds a day, but the index keeps the id's first number.
    days_.push_back({std::string(id), std::string(name), {}});
    dayIds_.add(id);
}

void Timetable::addInterval(std::string_view id, std::string_view begin, std::string_view end) {
    if (days_.empty()) return;
    days_.back().intervals.push_back({intervalIds_.add(id), std::string(begin), std::string(end)});
}

void Timetable::addActivity(std::string_view id, std::string_view name, std::string_view subject) {
    const std::uint32_t number = activityIds_.add(id);
    // The number may already belong to an earlier lesson. If lesson "A" got 0 and addActivity("B")
    // gets 1, the vector grows to 2 and slot 0 stays empty until "A" is defined.
    if (activities_.size() <= number) activities_.resize(number + 1);
    if (!activities_[number])
        activities_[number] = TimetableActivity{std::string(name), std::string(subject)};
}

void Timetable::addLesson(std::string_view day, std::string_view interval, std::string_view activity,
                          const std::array<std::string_view, 3>& resources) {
    TimetableLesson& lesson = lessons_.emplace_back();
    lesson.day = dayIds_.add(day);
    lesson.interval = intervalIds_.add(interval);
    lesson.activity = activityIds_.add(activity);
    for (const Resource kind : kResources) {
        const std::string_view id = resources[index(kind)];
        // An empty id becomes kNoNumber, never a number for the empty text.
        lesson.resources[index(kind)] = id.empty() ? kNoNumber : resourceIds_[index(kind)].add(id);
    }
}

const TimetableActivity* Timetable::activity(std::uint32_t number) const {
    // Null both for numbers past the vector and for slots that were never defined.
    if (number >= activities_.size() || !activities_[number]) return nullptr;
    return &*activities_[number];
}

void Timetable::addName(Names& names, std::string_view id, std::string_view name) {
    // order is the map's size, so it rises in document order but can skip values because stored
    // forms are counted too.
    const auto order = static_cast<std::uint32_t>(names.size());
    const CatalogueName named{std::string(name), order};
    // Both forms share the order of the element they name.
    names.try_emplace(std::string(id), named);
    const std::string kept = asTablesKeepIt(id);
    // try_emplace keeps an existing entry, so an identifier's first name counts in both forms.
    if (kept != id) names.try_emplace(kept, named);
}

void Timetable::nameResource(Resource kind, std::string_view id, std::string_view name) {
    addName(resourceNames_[index(kind)], id, name);
}

void Timetable::nameSubject(std::string_view id, std::string_view name) { addName(subjectNames_, id, name); }

const CatalogueName* Timetable::catalogueName(Resource kind, std::string_view id) const {
    const Names& names = resourceNames_[index(kind)];
    // The maps are keyed by std::string, so the view is copied to look it up.
    const auto found = names.find(std::string(id));
    return found == names.end() ? nullptr : &found->second;
}

const CatalogueName* Timetable::subjectName(std::string_view id) const {
    const auto found = subjectNames_.find(std::string(id));
    return found == subjectNames_.end() ? nullptr : &found->second;
}

}  // namespace lantrevo
