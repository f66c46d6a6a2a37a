#include "export/CatalogueBuilders.h"

#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "export/Codes.h"
#include "export/GroupName.h"
#include "export/Hours.h"
#include "export/TableNotes.h"
#include "formats/Text.h"

#include <string>

namespace lantrevo {
namespace {

// Teachers and rooms: the name is the text of the first child node, and the
// code is made from the first two initials.
std::size_t buildPeopleOrRooms(const std::vector<SagaNamedEntry>& entries, NewTableSet& tables,
                               const TableDef& def, TableNotes notes) {
    Table& table = tables.create(def);
    UniqueCodes codes(columnWidth(def, col::ABREV), std::string(def.name));
    const auto abrev = table.column(col::ABREV);
    const auto nombre = table.column(col::NOMBRE);
    const auto idsaga = table.column(col::IDSAGA);
    codes.reserve(entries.size());
    table.reserveRows(entries.size());
    for (const SagaNamedEntry& entry : entries) {
        const std::string base = initials(entry.name);
        const std::string code = codes.make(leftChars(base, 2));
        Table::NewRow row = table.appendRow();
        row.setText(abrev, code);
        row.setText(nombre, entry.name);
        row.setText(idsaga, entry.id);
        notes.row(entry.id, entry.name);
        notes.code(col::ABREV, leftChars(base, 2), code);
        notes.text(col::NOMBRE, entry.name);
        notes.text(col::IDSAGA, entry.id);
    }
    tables.save(def);
    return entries.size();
}

// The hours as ASIGT will read them back from ASIGNOMT, and what is wrong
// with them.
void noteHours(TableNotes& notes, std::string_view hours) {
    const std::string_view stored = storedText(hours, columnWidth(kSubjects, col::HORAS));
    const HoursProblem problem = hoursProblem(stored);
    switch (problem) {
    case HoursProblem::None:
        break;
    case HoursProblem::NotANumber:
        notes.report().hoursNotANumber(notes.element(), stored);
        break;
    case HoursProblem::NoneOrFewer:
    case HoursProblem::TooMany:
        notes.report().impossibleHours(notes.element(), stored, problem == HoursProblem::NoneOrFewer,
                                       kMostHoursInAWeek, sessionPattern(parseHours(stored)));
        break;
    }
}

}  // namespace

std::size_t buildSubjectTable(const SagaCatalogue& catalogue, NewTableSet& tables, ConversionReport& report) {
    Table& table = tables.create(kSubjects);
    // COD is the key by which the timetabler's solution names a subject, so
    // it is made unique too, in a list of its own: a subject whose
    // identifier ends as an earlier one's does gets a numbered code instead
    // of taking over that subject's lessons.
    UniqueCodes subjectCodes(columnWidth(kSubjects, col::COD), std::string(kSubjects.name));
    UniqueCodes longCodes(columnWidth(kSubjects, col::CODLARGO), std::string(kSubjects.name));
    const auto cod = table.column(col::COD);
    const auto codlargo = table.column(col::CODLARGO);
    const auto nombre = table.column(col::NOMBRE);
    const auto idsaga = table.column(col::IDSAGA);
    const auto horas = table.column(col::HORAS);
    const std::vector<SagaSubject>& subjects = catalogue.subjects;
    subjectCodes.reserve(subjects.size());
    longCodes.reserve(subjects.size());
    table.reserveRows(subjects.size());
    TableNotes notes(report, kSubjects, ElementKind::Subject, subjects.size(), false);
    for (const SagaSubject& subject : subjects) {
        const std::string& id = subject.id;
        const std::string& name = subject.name;
        const std::string& hours = subject.hours;
        const std::string code = subjectCodes.make(rightChars(id, 4));
        const std::string longCode = longCodes.make(leftChars(name, 5));
        const std::string_view storedHours = hours.empty() ? std::string_view("4") : std::string_view(hours);
        Table::NewRow row = table.appendRow();
        row.setText(cod, code);
        row.setText(codlargo, longCode);
        row.setText(nombre, name);
        row.setText(idsaga, id);
        row.setText(horas, storedHours);
        notes.row(id, name);
        notes.code(col::COD, rightChars(id, 4), code);
        notes.code(col::CODLARGO, leftChars(name, 5), longCode);
        notes.text(col::NOMBRE, name);
        notes.text(col::IDSAGA, id);
        notes.text(col::HORAS, storedHours);
        noteHours(notes, storedHours);
    }
    tables.save(kSubjects);
    return subjects.size();
}

std::size_t buildTeacherTable(const SagaCatalogue& catalogue, NewTableSet& tables, ConversionReport& report) {
    return buildPeopleOrRooms(
        catalogue.teachers, tables, kTeachers,
        TableNotes(report, kTeachers, ElementKind::Teacher, catalogue.teachers.size(), false));
}

std::size_t buildRoomTable(const SagaCatalogue& catalogue, NewTableSet& tables, ConversionReport& report) {
    return buildPeopleOrRooms(
        catalogue.locations, tables, kRooms,
        TableNotes(report, kRooms, ElementKind::Room, catalogue.locations.size(), true));
}

std::size_t buildGroupTable(const SagaCatalogue& catalogue, NewTableSet& tables, ConversionReport& report) {
    Table& table = tables.create(kGroups);
    UniqueCodes codes(columnWidth(kGroups, col::ABREV), std::string(kGroups.name));
    const auto abrev = table.column(col::ABREV);
    const auto turno = table.column(col::TURNO);
    const auto nivel = table.column(col::NIVEL);
    const auto curso = table.column(col::CURSO);
    const auto grupo = table.column(col::GRUPO);
    const auto idsaga = table.column(col::IDSAGA);
    const auto descrip = table.column(col::DESCRIP);
    codes.reserve(catalogue.groups.size());
    table.reserveRows(catalogue.groups.size());
    TableNotes notes(report, kGroups, ElementKind::Group, catalogue.groups.size(), false);
    for (const SagaGroup& group : catalogue.groups) {
        const std::string& id = group.id;
        const std::string& name = group.name;
        const GroupName parts = splitGroupName(name);
        const std::string base = initials(name);
        const std::string code = codes.make(leftChars(base, 3));
        Table::NewRow row = table.appendRow();
        row.setText(abrev, code);
        row.setText(turno, "");
        row.setText(nivel, parts.nivel);
        row.setText(curso, parts.curso);
        row.setText(grupo, parts.grupo);
        row.setText(idsaga, id);
        row.setText(descrip, parts.descrip);
        notes.row(id, name);
        notes.code(col::ABREV, leftChars(base, 3), code);
        if (!hasCourseLevelGroupForm(name))
            report.groupNameNotSplit(notes.element(), parts.curso, parts.nivel, parts.grupo);
        notes.text(col::NIVEL, parts.nivel);
        notes.text(col::IDSAGA, id);
        notes.text(col::DESCRIP, parts.descrip);
    }
    tables.save(kGroups);
    return catalogue.groups.size();
}

}  // namespace lantrevo
