// What ASIGT cannot carry of the document's assignments, gathered while it
// is built and told to the conversion report at the end: the co-teachers
// that its one CPROF per row leaves out (and the teachers it leaves out of
// every row), and the assignments that name a group, subject or teacher
// that no catalogue row has.
#pragma once

#include "exchange/ConversionReport.h"
#include "export/SagaCatalogue.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace lantrevo {

class AssignmentNotes {
public:
    static constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

    // The catalogue must outlive the notes. Rows of the catalogue tables are
    // numbered from 0 in the order of the catalogue's lists, as the builders
    // wrote them.
    explicit AssignmentNotes(const SagaCatalogue& catalogue);

    // An assignment is the subject at position subject of group's list (both
    // from 0); subjectRow is its ASIGNOMT row, kNoRow when it has none.

    // The assignment's group has no GRUPOST row.
    void groupWithoutRow(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow);
    // The assignment's subject has no ASIGNOMT row.
    void subjectWithoutRow(std::uint32_t group, std::uint32_t subject);
    // The assignment's teacher at position teacher has no PROFT row.
    void teacherWithoutRow(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow,
                           std::uint32_t teacher);
    // The assignment's ASIGT row carries the teacher of PROFT row teacherRow.
    void teacherCarried(std::uint32_t teacherRow) { carried_[teacherRow] = true; }
    // The assignment names the teacher of PROFT row teacherRow, whom its
    // ASIGT row does not carry.
    void teacherLeftOut(std::uint32_t group, std::uint32_t subject, std::uint32_t subjectRow,
                        std::uint32_t teacherRow);

    // Tells the report, once: the notes are used up.
    void report(ConversionReport& report);

private:
    struct Place {
        std::uint32_t group;
        std::uint32_t subject;
        std::uint32_t subjectRow;
        std::uint32_t item;  // a PROFT row, or a teacher's position in the assignment
    };

    ReportAssignment describe(const Place& place) const;

    const SagaCatalogue& catalogue_;
    std::vector<bool> carried_;  // by PROFT row
    std::vector<Place> leftOut_;
    std::vector<Place> groupsWithoutRow_;
    std::vector<Place> subjectsWithoutRow_;
    std::vector<Place> teachersWithoutRow_;
};

}  // namespace lantrevo
