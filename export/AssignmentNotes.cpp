/*
 * Collects, while ASIGT is built, each assignment it cannot carry as a Place, then tells them all
 * in report. A Place holds group and subject positions, an ASIGNOMT row or kNoRow, and an item.
 * Groups without a row are reported per run of one group. Subjects and teachers without a row are
 * reported per identifier, in first-seen order. Left-out teachers are reported per PROFT row after
 * sorting. describe turns a Place into the subject and group names the report shows, and carried_
 * marks teachers that some row does carry.
 */
#include "export/AssignmentNotes.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace lantrevo {
namespace {

// Places grouped by the identifier they name, in the order first named.
template <typename Place, typename IdOf>
std::vector<std::vector<const Place*>> byIdentifier(const std::vector<Place>& places, IdOf idOf) {
    // Keys are views of the places' own strings, so those must outlive the call; each new key
    // takes the next group index. Identifiers A, B, A give a group {1st, 3rd} for A, then {2nd}
    // for B.
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<std::vector<const Place*>> groups;
    for (const Place& place : places) {
        const auto [it, added] = index.try_emplace(idOf(place), groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(&place);
    }
    return groups;
}

}  // namespace

AssignmentNotes::AssignmentNotes(const SagaCatalogue& catalogue)
    : catalogue_(catalogue), carried_(catalogue.teachers.size(), false) {}

void AssignmentNotes::groupWithoutRow(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow) {
    groupsWithoutRow_.push_back({group, subject, subjectRow, 0});
}

void AssignmentNotes::subjectWithoutRow(std::uint32_t group, std::uint32_t subject) {
    subjectsWithoutRow_.push_back({group, subject, kNoRow, 0});
}

void AssignmentNotes::teacherWithoutRow(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow,
                                        std::uint32_t teacher) {
    teachersWithoutRow_.push_back({group, subject, subjectRow, teacher});
}

void AssignmentNotes::teacherLeftOut(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow,
                                     std::uint32_t teacherRow) {
    leftOut_.push_back({group, subject, subjectRow, teacherRow});
}

ReportAssignment AssignmentNotes::describe(const Place& place) const {
    const SagaGroup& group = catalogue_.groups[place.group];
    // Without an ASIGNOMT row the subject is named by its identifier; with one, by the catalogue
    // subject at that row, since the builders wrote rows in catalogue order.
    const std::string& subject = place.subjectRow == kNoRow ? group.subjects[place.subject].id
                                                            : catalogue_.subjects[place.subjectRow].name;
    // A group with an empty name is shown by its identifier.
    return {subject, group.name.empty() ? group.id : group.name};
}

void AssignmentNotes::report(ConversionReport& report) {
    // Each group element on a line of its own: two with one identifier have
    // their lines, and their names, apart.
    for (std::size_t i = 0; i < groupsWithoutRow_.size();) {
        // Consecutive entries of one group form one report entry; the builder adds a group's
        // assignments one after another.
        const std::uint32_t g = groupsWithoutRow_[i].group;
        std::vector<ReportAssignment> assignments;
        for (; i < groupsWithoutRow_.size() && groupsWithoutRow_[i].group == g; ++i)
            assignments.push_back(describe(groupsWithoutRow_[i]));
        const SagaGroup& group = catalogue_.groups[g];
        report.missingElement({ElementKind::Group, group.id, group.name, g}, "GRUPOST", "CGRUP", assignments);
    }

    const auto subjectId = [&](const Place& p) -> std::string_view {
        return catalogue_.groups[p.group].subjects[p.subject].id;
    };
    for (const auto& places : byIdentifier(subjectsWithoutRow_, subjectId)) {
        std::vector<ReportAssignment> groups;
        for (const Place* p : places) {
            const SagaGroup& group = catalogue_.groups[p->group];
            // Only the group is given: every entry here lacks the same subject.
            groups.push_back({{}, group.name.empty() ? group.id : group.name});
        }
        report.missingElement({ElementKind::Subject, subjectId(*places.front()), {}}, "ASIGNOMT", "CASIG",
                              groups);
    }

    const auto teacherId = [&](const Place& p) -> std::string_view {
        return catalogue_.groups[p.group].subjects[p.subject].teacherIds[p.item];
    };
    for (const auto& places : byIdentifier(teachersWithoutRow_, teacherId)) {
        std::vector<ReportAssignment> assignments;
        for (const Place* p : places) assignments.push_back(describe(*p));
        report.missingElement({ElementKind::Teacher, teacherId(*places.front()), {}}, "PROFT", "CPROF",
                              assignments);
    }

    // One entry per teacher, in PROFT order, with every assignment she is
    // left out of once, in document order.
    std::vector<Place>& leftOut = leftOut_;
    // Sorting by PROFT row, then group, then subject puts each teacher's places together in
    // document order and places a teacher named twice on one assignment side by side.
    std::sort(leftOut.begin(), leftOut.end(), [](const Place& a, const Place& b) {
        return std::tie(a.item, a.group, a.subject) < std::tie(b.item, b.group, b.subject);
    });
    std::vector<ReportAssignment> assignments;
    for (std::size_t i = 0; i < leftOut.size();) {
        const std::uint32_t row = leftOut[i].item;
        assignments.clear();
        for (; i < leftOut.size() && leftOut[i].item == row; ++i) {
            const Place& p = leftOut[i];
            // Such a side-by-side duplicate is dropped, so each assignment appears once.
            const bool repeated = i > 0 && leftOut[i - 1].item == row && leftOut[i - 1].group == p.group &&
                                  leftOut[i - 1].subject == p.subject;
            if (!repeated) assignments.push_back(describe(p));
        }
        const SagaNamedEntry& teacher = catalogue_.teachers[row];
        report.teacherLeftOut({ElementKind::Teacher, teacher.id, teacher.name, row}, assignments,
                              !carried_[row]);
    }
}

}  // namespace lantrevo
