#include "export/AssignmentBuilder.h"

#include "exchange/ExchangeTables.h"
#include "export/AssignmentNotes.h"
#include "export/Hours.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lantrevo {
namespace {

struct GroupRow {
    std::string abrev, turno, nivel, curso, grupo;
    std::uint32_t row = 0;
};
struct SubjectRow {
    std::string cod, horas;
    std::uint32_t row;
};
struct TeacherRow {
    std::string abrev;
    std::uint32_t row;
};

// Catalogue rows by IDSAGA. When two rows share an identifier the first in
// table order wins, as a scan from the first row would find it; the others
// go to onRepeated with the first. readRow gets the row and its number,
// from 0.
template <typename Row, typename ReadRow, typename OnRepeated>
std::unordered_map<std::string, Row> rowsById(const Table& table, ReadRow readRow, OnRepeated onRepeated) {
    std::unordered_map<std::string, Row> rows;
    rows.reserve(table.rowCount());
    const auto idsaga = table.column(col::IDSAGA);
    std::uint32_t number = 0;
    for (const auto& row : table.rows()) {
        std::string id = row.text(idsaga);
        const auto found = rows.find(id);
        if (found == rows.end())
            rows.emplace(std::move(id), readRow(row, number));
        else
            onRepeated(number, found->second);
        ++number;
    }
    return rows;
}

// A row whose IDSAGA an earlier row of the table has, for the report. Rows
// are numbered as the catalogue lists its elements.
template <typename Entry, typename Row>
auto noteRepeated(ConversionReport& report, const std::vector<Entry>& entries, ElementKind kind,
                  const TableDef& table) {
    return [&report, &entries, kind, &table](std::uint32_t row, const Row& first) {
        report.repeatedIdentifier({kind, entries[row].id, entries[row].name, row}, table.name,
                                  entries[first.row].name);
    };
}

template <typename Map>
const typename Map::mapped_type* find(const Map& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::size_t buildAssignmentTable(const SagaCatalogue& catalogue, NewTableSet& tables,
                                 ConversionReport& report) {
    // The catalogue tables of this run, not yet in place of the old ones.
    const Table& grupos = tables.table(kGroups);
    const Table& profesor = tables.table(kTeachers);
    const Table& nomAsg = tables.table(kSubjects);

    const auto gAbrev = grupos.column(col::ABREV), gTurno = grupos.column(col::TURNO),
               gNivel = grupos.column(col::NIVEL), gCurso = grupos.column(col::CURSO),
               gGrupo = grupos.column(col::GRUPO);
    // Reading the rows back finds the repeated identifiers of these tables
    // for the report too; AULAT is not read back, and its builder finds them.
    const auto groupRows = rowsById<GroupRow>(
        grupos,
        [&](const Table::Row& r, std::uint32_t row) {
            return GroupRow{r.text(gAbrev), r.text(gTurno), r.text(gNivel),
                            r.text(gCurso), r.text(gGrupo), row};
        },
        noteRepeated<SagaGroup, GroupRow>(report, catalogue.groups, ElementKind::Group, kGroups));
    const auto pAbrev = profesor.column(col::ABREV);
    const auto teacherRows = rowsById<TeacherRow>(
        profesor,
        [&](const Table::Row& r, std::uint32_t row) {
            return TeacherRow{r.text(pAbrev), row};
        },
        noteRepeated<SagaNamedEntry, TeacherRow>(report, catalogue.teachers, ElementKind::Teacher,
                                                 kTeachers));
    const auto sCod = nomAsg.column(col::COD), sHoras = nomAsg.column(col::HORAS);
    const auto subjectRows = rowsById<SubjectRow>(
        nomAsg,
        [&](const Table::Row& r, std::uint32_t row) {
            return SubjectRow{r.text(sCod), r.text(sHoras), row};
        },
        noteRepeated<SagaSubject, SubjectRow>(report, catalogue.subjects, ElementKind::Subject, kSubjects));

    Table& asigt = tables.create(kAssignments);
    std::size_t assigned = 0;
    for (const SagaGroup& group : catalogue.groups) assigned += group.subjects.size();
    asigt.reserveRows(assigned);

    const auto casig = asigt.column(col::CASIG);
    const auto cprof = asigt.column(col::CPROF);
    const auto cgrup = asigt.column(col::CGRUP);
    const auto caula = asigt.column(col::CAULA);
    const auto turno = asigt.column(col::TURNO);
    const auto nivel = asigt.column(col::NIVEL);
    const auto curso = asigt.column(col::CURSO);
    const auto grupo = asigt.column(col::GRUPO);
    const auto horas = asigt.column(col::HORAS);
    const auto sesiones = asigt.column(col::SESIONES);

    static const GroupRow kNoGroup;
    AssignmentNotes notes(catalogue);
    std::size_t rows = 0;
    for (std::uint32_t g = 0; g < catalogue.groups.size(); ++g) {
        const SagaGroup& groupEntry = catalogue.groups[g];
        const GroupRow* found = find(groupRows, groupEntry.id);
        const GroupRow& group = found ? *found : kNoGroup;

        for (std::uint32_t a = 0; a < groupEntry.subjects.size(); ++a) {
            const SagaAssignedSubject& subject = groupEntry.subjects[a];
            std::string subjectCode, hoursText, teacherCode;
            std::uint32_t subjectRow = AssignmentNotes::kNoRow;
            if (const SubjectRow* s = find(subjectRows, subject.id)) {
                subjectCode = s->cod;
                hoursText = s->horas;
                subjectRow = s->row;
            } else {
                notes.subjectWithoutRow(g, a);
            }
            if (!found) notes.groupWithoutRow(g, a, subjectRow);
            // The row carries the code of the last assigned teacher, and none
            // when that last one has no PROFT row.
            const std::vector<std::string>& teacherIds = subject.teacherIds;
            if (!teacherIds.empty()) {
                const TeacherRow* last = find(teacherRows, teacherIds.back());
                teacherCode = last ? last->abrev : std::string();
                if (last) notes.teacherCarried(last->row);
                for (std::uint32_t t = 0; t < teacherIds.size(); ++t) {
                    const TeacherRow* teacher =
                        t + 1 == teacherIds.size() ? last : find(teacherRows, teacherIds[t]);
                    if (!teacher)
                        notes.teacherWithoutRow(g, a, subjectRow, t);
                    else if (teacher != last)
                        notes.teacherLeftOut(g, a, subjectRow, teacher->row);
                }
            }

            Table::NewRow row = asigt.appendRow();
            row.setText(casig, subjectCode);
            row.setText(cprof, teacherCode);
            row.setText(cgrup, group.abrev);
            row.setText(caula, "");
            row.setText(turno, group.turno);
            row.setText(nivel, group.nivel);
            row.setText(curso, group.curso);
            row.setText(grupo, group.grupo);
            if (!hoursText.empty()) row.setNumber(horas, parseHours(hoursText));
            // The pattern follows the hours as the column holds them.
            row.setText(sesiones, sessionPattern(row.number(horas)));
            ++rows;
        }
    }

    notes.report(report);
    tables.save(kAssignments);
    return rows;
}

void createDayHourTable(NewTableSet& tables) {
    tables.create(kDayHours);
    tables.save(kDayHours);
}

}  // namespace lantrevo
