#include "tests/support/SimulatedTimetabler.h"

#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "tests/support/TableFixture.h"

#include <cmath>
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

}  // namespace

std::size_t placeLessons(const std::filesystem::path& dir, Week week) {
    writeWeek(dir, week);

    std::vector<std::string> rooms;
    {
        Table aulas(dir, std::string(kRooms.name), Table::Access::Shared);
        aulas.open();
        const auto abrev = aulas.column(col::ABREV);
        for (const auto& row : aulas.rows()) rooms.push_back(row.text(abrev));
    }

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

    const int slotsPerWeek = week.days * week.periods;
    std::unordered_map<std::string, int> nextSlot;  // per group
    std::size_t lessons = 0;
    for (const auto& assignment : asigt.rows()) {
        const auto count = static_cast<long>(std::ceil(assignment.number(horas)));
        const std::string group = assignment.text(cgrup);
        for (long i = 0; i < count; ++i) {
            const int slot = nextSlot[group]++ % slotsPerWeek;
            const int period = slot % week.periods + 1;
            const bool halfSession = lessons % 2 == 1;
            const char separator = lessons / 2 % 2 == 0 ? '.' : ',';
            Table::NewRow lesson = soluc.appendRow();
            lesson.setText(codgrupo, group);
            lesson.setText(prof, assignment.text(cprof));
            lesson.setText(asig, assignment.text(casig));
            if (!rooms.empty()) lesson.setText(aula, rooms[lessons % rooms.size()]);
            lesson.setNumber(dia, slot / week.periods + 1);
            // The import takes a half session's period as 2 x HORA - 1.
            lesson.setText(hora, halves(halfSession ? period + 1 : 2 * period, separator));
            lesson.setNumber(sesiones, halfSession ? 0.5 : 1);
            ++lessons;
        }
    }
    soluc.close();
    return lessons;
}

}  // namespace lantrevo::test
