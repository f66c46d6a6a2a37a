#include "AssignmentBuilder.h"

#include "AssignmentNotes.h"
#include "ExchangeTables.h"
#include "Hours.h"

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
// go to onRepeated with the first. readRow gets the table at the row and the
// row's number, from 0.
template <typename Row, typename ReadRow, typename OnRepeated>
std::unordered_map<std::string, Row> rowsById(Table& table, ReadRow readRow, OnRepeated onRepeated) {
    std::unordered_map<std::string, Row> rows;
    rows.reserve(table.rowCount());
    const std::size_t idsaga = table.column(col::IDSAGA);
    std::uint32_t row = 0;
    for (table.first(); !table.eof(); table.next(), ++row) {
        std::string id = table.asString(idsaga);
        const auto found = rows.find(id);
        if (found == rows.end()) rows.emplace(std::move(id), readRow(table, row));
        else onRepeated(row, found->second);
    }
    return rows;
}

// A row whose IDSAGA an earlier row of the table has, for the report. Rows
// are numbered as the catalogue lists its elements.
template <typename Entry, typename Row>
auto noteRepeated(ConversionReport& report, const std::vector<Entry>& entries, ElementKind kind,
                  const TableDef& table) {
    return [&report, &entries, kind, &table](std::uint32_t row, const Row& first) {
        report.repeatedIdentifier({kind, entries[row].id, entries[row].name, row}, table.name, first.row + 1,
                                  entries[first.row].name);
    };
}

template <typename Map>
const typename Map::mapped_type* find(const Map& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::size_t buildAssignmentTable(const SagaCatalogue& catalogue, NewTableSet& tables, ConversionReport& report) {
    // The catalogue tables of this run, not yet in place of the old ones.
    Table& grupos = tables.table(kGroups);
    Table& profesor = tables.table(kTeachers);
    Table& nomAsg = tables.table(kSubjects);

    const std::size_t gAbrev = grupos.column(col::ABREV), gTurno = grupos.column(col::TURNO),
                      gNivel = grupos.column(col::NIVEL), gCurso = grupos.column(col::CURSO),
                      gGrupo = grupos.column(col::GRUPO);
    // Reading the rows back finds the repeated identifiers of these tables
    // for the report too; AULAT is not read back, and its builder finds them.
    const auto groupRows = rowsById<GroupRow>(
        grupos,
        [&](Table& t, std::uint32_t row) {
            return GroupRow{t.asString(gAbrev), t.asString(gTurno), t.asString(gNivel),
                            t.asString(gCurso), t.asString(gGrupo), row};
        },
        noteRepeated<SagaGroup, GroupRow>(report, catalogue.groups, ElementKind::Group, kGroups));
    const std::size_t pAbrev = profesor.column(col::ABREV);
    const auto teacherRows = rowsById<TeacherRow>(
        profesor, [&](Table& t, std::uint32_t row) { return TeacherRow{t.asString(pAbrev), row}; },
        noteRepeated<SagaNamedEntry, TeacherRow>(report, catalogue.teachers, ElementKind::Teacher, kTeachers));
    const std::size_t sCod = nomAsg.column(col::COD), sHoras = nomAsg.column(col::HORAS);
    const auto subjectRows = rowsById<SubjectRow>(
        nomAsg,
        [&](Table& t, std::uint32_t row) { return SubjectRow{t.asString(sCod), t.asString(sHoras), row}; },
        noteRepeated<SagaSubject, SubjectRow>(report, catalogue.subjects, ElementKind::Subject, kSubjects));

    Table& asigt = tables.create(kAssignments);
    std::size_t assigned = 0;
    for (const SagaGroup& group : catalogue.groups) assigned += group.subjects.size();
    asigt.reserveRows(assigned);

    const std::size_t casig = asigt.column(col::CASIG);
    const std::size_t cprof = asigt.column(col::CPROF);
    const std::size_t cgrup = asigt.column(col::CGRUP);
    const std::size_t caula = asigt.column(col::CAULA);
    const std::size_t turno = asigt.column(col::TURNO);
    const std::size_t nivel = asigt.column(col::NIVEL);
    const std::size_t curso = asigt.column(col::CURSO);
    const std::size_t grupo = asigt.column(col::GRUPO);
    const std::size_t horas = asigt.column(col::HORAS);
    const std::size_t sesiones = asigt.column(col::SESIONES);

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
                    const TeacherRow* teacher = t + 1 == teacherIds.size() ? last : find(teacherRows, teacherIds[t]);
                    if (!teacher)
                        notes.teacherWithoutRow(g, a, subjectRow, t);
                    else if (teacher != last)
                        notes.teacherLeftOut(g, a, subjectRow, teacher->row);
                }
            }

            asigt.append();
            asigt.setString(casig, subjectCode);
            asigt.setString(cprof, teacherCode);
            asigt.setString(cgrup, group.abrev);
            asigt.setString(caula, "");
            asigt.setString(turno, group.turno);
            asigt.setString(nivel, group.nivel);
            asigt.setString(curso, group.curso);
            asigt.setString(grupo, group.grupo);
            if (!hoursText.empty()) asigt.setFloat(horas, parseHours(hoursText));
            // The pattern follows the hours as the column holds them.
            asigt.setString(sesiones, sessionPattern(asigt.asFloat(horas)));
            asigt.post();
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
