#include "tests/support/SimulatedTimetabler.h"

#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "tests/support/TableFixture.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lantrevo::test {
namespace {

// Day names in Windows-1252, as the timetabler stores them.
const char* const kDayNames[] = {"Lunes",
                                 "Martes",
                                 "Mi\xE9rcoles",
                                 "Jueves",
                                 "Viernes",
                                 "S\xE1"
                                 "bado",
                                 "Domingo"};

std::string clock(int minutes) {
    return std::to_string(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") + std::to_string(minutes % 60);
}

void writeWeek(const std::filesystem::path& dir, Week week) {
    TableRows rows;
    for (int d = 1; d <= week.days; ++d)
        for (int h = 1; h <= week.periods; ++h) {
            const int start = 8 * 60 + (h - 1) * 60;
            rows.push_back({std::to_string(d * 100 + h), std::to_string(h), std::to_string(d),
                            kDayNames[(d - 1) % 7], std::to_string(h), clock(start), clock(start + 55),
                            "55"});
        }
    writeTable(dir, kDayHours, rows);
}

// SOLUC with HORA as text; the other columns as the timetabler's numbers.
std::vector<ColumnDef> solutionColumnsWithHourAsText() {
    std::vector<ColumnDef> columns = solutionColumns();
    for (ColumnDef& column : columns)
        if (column.name == col::HORA) column = {col::HORA, ColumnType::String, 8};
    return columns;
}

// A number of half periods as text with one decimal: 5 halves with ',' is "2,5".
std::string halves(int count, char separator) {
    return std::to_string(count / 2) + separator + (count % 2 ? "5" : "0");
}

std::vector<std::string> roomCodes(const std::filesystem::path& dir) {
    Table aulas(dir, std::string(kRooms.name), Table::Access::Shared);
    aulas.open();
    const auto abrev = aulas.column(col::ABREV);
    std::vector<std::string> rooms;
    for (const auto& row : aulas.rows()) rooms.push_back(row.text(abrev));
    return rooms;
}

// The lessons placed so far: the slots of the week (day by day, period by
// period, from 0) where each group and each teacher is busy, and the rooms
// taken in each slot.
class Occupancy {
public:
    static constexpr std::size_t kNoRoom = static_cast<std::size_t>(-1);

    struct Place {
        int slot;
        std::size_t room;  // kNoRoom when AULAT has no rooms
    };

    Occupancy(int slots, std::size_t rooms)
        : slots_(slots), roomCount_(rooms), roomsTaken_(std::size_t(slots) * rooms), roomsUsed_(slots) {}

    // The busy slots of a group or a teacher, by slot; free at first.
    std::vector<bool>& group(const std::string& code) { return busySlots(groups_, code); }
    std::vector<bool>& teacher(const std::string& code) { return busySlots(teachers_, code); }

    // The first slot where neither group nor teacher (when there is one) is
    // busy and a room is free, with the first free room from firstRoom on;
    // none when the week has no such slot.
    std::optional<Place> find(const std::vector<bool>& group, const std::vector<bool>* teacher,
                              std::size_t firstRoom) const {
        for (int slot = 0; slot < slots_; ++slot) {
            if (group[std::size_t(slot)] || (teacher && (*teacher)[std::size_t(slot)])) continue;
            if (roomCount_ == 0) return Place{slot, kNoRoom};
            if (roomsUsed_[std::size_t(slot)] == roomCount_) continue;
            for (std::size_t i = 0; i < roomCount_; ++i) {
                const std::size_t room = (firstRoom + i) % roomCount_;
                if (!roomsTaken_[std::size_t(slot) * roomCount_ + room]) return Place{slot, room};
            }
        }
        return std::nullopt;
    }

    void take(Place place, std::vector<bool>& group, std::vector<bool>* teacher) {
        const auto slot = std::size_t(place.slot);
        group[slot] = true;
        if (teacher) (*teacher)[slot] = true;
        if (place.room != kNoRoom) {
            roomsTaken_[slot * roomCount_ + place.room] = true;
            ++roomsUsed_[slot];
        }
    }

private:
    std::vector<bool>& busySlots(std::unordered_map<std::string, std::vector<bool>>& of,
                                 const std::string& key) {
        return of.try_emplace(key, std::size_t(slots_)).first->second;
    }

    int slots_;
    std::size_t roomCount_;
    std::unordered_map<std::string, std::vector<bool>> groups_;
    std::unordered_map<std::string, std::vector<bool>> teachers_;
    std::vector<bool> roomsTaken_;        // by slot, then room
    std::vector<std::size_t> roomsUsed_;  // by slot
};

}  // namespace

SimulatedSolution placeLessons(const std::filesystem::path& dir, Week week) {
    writeWeek(dir, week);
    const std::vector<std::string> rooms = roomCodes(dir);

    Table asigt(dir, std::string(kAssignments.name), Table::Access::Shared);
    asigt.open();
    Table soluc(dir, std::string(kSolution.name), Table::Access::Exclusive);
    soluc.defineColumns(solutionColumnsWithHourAsText());
    soluc.create();
    soluc.open();
    const auto horas = asigt.column(col::HORAS), cgrup = asigt.column(col::CGRUP),
               cprof = asigt.column(col::CPROF), casig = asigt.column(col::CASIG);
    const auto codgrupo = soluc.column(col::CODGRUPO), prof = soluc.column(col::PROF),
               asig = soluc.column(col::ASIG), aula = soluc.column(col::AULA), dia = soluc.column(col::DIA),
               hora = soluc.column(col::HORA), sesiones = soluc.column(col::SESIONES);

    Occupancy occupied(week.days * week.periods, rooms.size());
    SimulatedSolution solution;
    for (const auto& assignment : asigt.rows()) {
        const auto count = static_cast<long>(std::ceil(assignment.number(horas)));
        const std::string group = assignment.text(cgrup), teacher = assignment.text(cprof);
        std::vector<bool>& groupSlots = occupied.group(group);
        std::vector<bool>* teacherSlots = teacher.empty() ? nullptr : &occupied.teacher(teacher);
        for (long i = 0; i < count; ++i) {
            const std::size_t lesson = solution.lessons++;
            const bool halfSession = lesson % 2 == 1;
            const char separator = lesson / 2 % 2 == 0 ? '.' : ',';
            Table::NewRow row = soluc.appendRow();
            row.setText(codgrupo, group);
            row.setText(prof, teacher);
            row.setText(asig, assignment.text(casig));
            row.setNumber(sesiones, halfSession ? 0.5 : 1);
            const auto place =
                occupied.find(groupSlots, teacherSlots, rooms.empty() ? 0 : lesson % rooms.size());
            if (!place) {
                row.setNumber(dia, 0);
                row.setText(hora, halves(0, separator));
                ++solution.unplaced;
                continue;
            }
            occupied.take(*place, groupSlots, teacherSlots);
            const int period = place->slot % week.periods + 1;
            if (place->room != Occupancy::kNoRoom) row.setText(aula, rooms[place->room]);
            row.setNumber(dia, place->slot / week.periods + 1);
            // The import takes a half session's period as 2 x HORA - 1.
            row.setText(hora, halves(halfSession ? period + 1 : 2 * period, separator));
        }
    }
    soluc.close();
    return solution;
}

}  // namespace lantrevo::test
