#include "PlacedLessons.h"

#include "CodePage.h"
#include "Error.h"
#include "ExchangeTables.h"

#include <optional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

// Enough rows to find the lessons in the timetabler; the count tells the rest.
constexpr std::size_t kRowsNamed = 5;

// "la fila 3", "las filas 3, 7 y 12", "las filas 3, 7, 12, 15, 18 y 40 más".
std::string rowsText(const std::vector<std::size_t>& rows, std::size_t count) {
    if (count == 1) return "la fila " + std::to_string(rows.front());
    std::string text = "las filas ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += i + 1 == rows.size() && count == rows.size() ? " y " : ", ";
        text += std::to_string(rows[i]);
    }
    if (count > rows.size()) text += " y " + std::to_string(count - rows.size()) + " más";
    return text;
}

}  // namespace

void requirePlacedLessons(const Table& soluc, const DayIntervals& days) {
    std::size_t placed = 0;
    // The first day met that DIASHORAST does not define, and its lessons.
    std::optional<std::string> unknownDay;
    std::size_t lessons = 0;
    std::vector<std::size_t> rows;
    const Table::Rows solution = soluc.rows();
    if (!solution.empty()) {
        const auto dia = soluc.column(col::DIA);
        for (const auto& row : solution) {
            if (row.integer(dia) == 0) continue;
            ++placed;
            std::string day = row.text(dia);
            if (days.day(day) != 0) continue;
            if (!unknownDay)
                unknownDay = std::move(day);
            else if (day != *unknownDay)
                continue;
            ++lessons;
            if (rows.size() < kRowsNamed) rows.push_back(row.recordNumber());
        }
    }

    // Never an empty time-table in place of the document's: SOLUC without
    // lessons is a timetable not yet made, or not saved.
    if (placed == 0)
        throw Error(
            "La tabla SOLUC.DBF no tiene ninguna clase colocada: el horario aún no se ha "
            "generado o no se ha guardado en Merivane");
    // Every export empties DIASHORAST, and the timetabler fills it when it
    // generates the timetable. While it is empty, the lessons in SOLUC come
    // from an earlier timetable.
    if (days.noRows())
        throw Error(
            "La tabla DIASHORAST no tiene días: el horario aún no se ha generado "
            "en Merivane");
    // SAGA takes no lesson on a day that its time-table does not have.
    if (unknownDay)
        throw Error(std::string(lessons == 1 ? "La clase de " : "Las clases de ") + rowsText(rows, lessons) +
                    " de SOLUC.DBF " + (lessons == 1 ? "está" : "están") + " en el día " +
                    fromAnsi(*unknownDay) + ", que DIASHORAST.DBF no tiene");
}

}  // namespace lantrevo
