/*
 * Builds the catalogue tables of the export: ASIGNOMT, PROFT, the rooms table and GRUPOST. Each
 * gets one row per catalogue entry, in catalogue order, and is saved into the new table set. For
 * every coded column it derives a base from the entry (initials, the identifier's end or the
 * name's start). assignCodes turns the bases into codes, keeping earlier export codes where
 * previous has them. Rows are then written while TableNotes tells the report about each row's
 * codes and texts. Teachers and rooms share one builder; subjects and groups have their own for
 * their extra columns.
 */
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

// A row's code to the report: one kept from the previous export that a
// first export would not give is named as such; any other as a first
// export tells it, so that a school that did not change gets the same
// report again.
void noteCode(TableNotes& notes, const ColumnCodes& codes, std::size_t row, std::string_view column,
              std::string_view base) {
    // A code is reported as kept only when it differs from what a first export would give; when
    // firstExport is empty, every code goes to notes.code with its base.
    const std::string& code = codes.codes[row];
    if (codes.kept[row] && !codes.firstExport.empty() && codes.firstExport[row] != code)
        notes.report().keptCode(notes.element(), notes.table().name, column, code, codes.firstExport[row]);
    else
        notes.code(column, base, code);
}

// The identifier of a row, for assignCodes.
template <typename Entry>
auto idsOf(const std::vector<Entry>& entries) {
    // The lambda holds a reference to entries, so the list must live as long as the returned
    // function is used.
    return [&entries](std::size_t row) { return std::string_view(entries[row].id); };
}

// Teachers and rooms: the name is the text of the first child node, and the
// code is made from the first two initials.
std::size_t buildPeopleOrRooms(const std::vector<SagaNamedEntry>& entries, const PreviousCodes& previous,
                               NewTableSet& tables, const TableDef& def, TableNotes notes) {
    Table& table = tables.create(def);
    std::vector<std::string> bases;
    bases.reserve(entries.size());
    // A name whose initials come out as "JMG" gives the base "JM"; assignCodes makes the table's
    // codes from these bases.
    for (const SagaNamedEntry& entry : entries) bases.emplace_back(leftChars(initials(entry.name), 2));
    const ColumnCodes codes = assignCodes(def, col::ABREV, idsOf(entries), bases, previous);
    const auto abrev = table.column(col::ABREV);
    const auto nombre = table.column(col::NOMBRE);
    const auto idsaga = table.column(col::IDSAGA);
    table.reserveRows(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SagaNamedEntry& entry = entries[i];
        Table::NewRow row = table.appendRow();
        row.setText(abrev, codes.codes[i]);
        row.setText(nombre, entry.name);
        row.setText(idsaga, entry.id);
        notes.row(entry.id, entry.name);
        // notes.row comes first for each row, before that row's code and text notes.
        noteCode(notes, codes, i, col::ABREV, bases[i]);
        notes.text(col::NOMBRE, entry.name);
        notes.text(col::IDSAGA, entry.id);
    }
    // One summary entry per table, and only when some code was kept from the previous export.
    if (codes.keptCount > 0) notes.report().keptCodes(def.name, col::ABREV, codes.keptCount);
    tables.save(def);
    return entries.size();
}

// The hours as ASIGT will read them back from ASIGNOMT, and what is wrong
// with them.
void noteHours(TableNotes& notes, std::string_view hours) {
    // The hours are judged as cut to the HORAS column's width, the text ASIGT reads back, not as
    // the document gave them.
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
        // The flag tells none-or-fewer apart from too many; the message also shows the week's
        // limit and the session pattern the parsed hours give.
        notes.report().impossibleHours(notes.element(), stored, problem == HoursProblem::NoneOrFewer,
                                       kMostHoursInAWeek, sessionPattern(parseHours(stored)));
        break;
    }
}

}  // namespace

std::size_t buildSubjectTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                              NewTableSet& tables, ConversionReport& report) {
    Table& table = tables.create(kSubjects);
    const std::vector<SagaSubject>& subjects = catalogue.subjects;
    // COD is the key by which the timetabler's solution names a subject, so
    // it is made unique too, in a list of its own: a subject whose
    // identifier ends as an earlier one's does gets a numbered code instead
    // of taking over that subject's lessons.
    std::vector<std::string> subjectBases, longBases;
    subjectBases.reserve(subjects.size());
    longBases.reserve(subjects.size());
    for (const SagaSubject& subject : subjects) {
        // COD comes from the identifier's last four characters and CODLARGO from the name's first
        // five, each coded on its own.
        subjectBases.emplace_back(rightChars(subject.id, 4));
        longBases.emplace_back(leftChars(subject.name, 5));
    }
    const ColumnCodes subjectCodes =
        assignCodes(kSubjects, col::COD, idsOf(subjects), subjectBases, previous);
    const ColumnCodes longCodes = assignCodes(kSubjects, col::CODLARGO, idsOf(subjects), longBases, previous);
    const auto cod = table.column(col::COD);
    const auto codlargo = table.column(col::CODLARGO);
    const auto nombre = table.column(col::NOMBRE);
    const auto idsaga = table.column(col::IDSAGA);
    const auto horas = table.column(col::HORAS);
    table.reserveRows(subjects.size());
    TableNotes notes(report, kSubjects, ElementKind::Subject, subjects.size(), false);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        const SagaSubject& subject = subjects[i];
        const std::string& id = subject.id;
        const std::string& name = subject.name;
        const std::string& hours = subject.hours;
        // A subject without hours is stored as "4", and its notes and hour checks see that "4"
        // too.
        const std::string_view storedHours = hours.empty() ? std::string_view("4") : std::string_view(hours);
        Table::NewRow row = table.appendRow();
        row.setText(cod, subjectCodes.codes[i]);
        row.setText(codlargo, longCodes.codes[i]);
        row.setText(nombre, name);
        row.setText(idsaga, id);
        row.setText(horas, storedHours);
        notes.row(id, name);
        noteCode(notes, subjectCodes, i, col::COD, subjectBases[i]);
        noteCode(notes, longCodes, i, col::CODLARGO, longBases[i]);
        notes.text(col::NOMBRE, name);
        notes.text(col::IDSAGA, id);
        notes.text(col::HORAS, storedHours);
        noteHours(notes, storedHours);
    }
    if (subjectCodes.keptCount + longCodes.keptCount > 0)
        report.keptCodes(kSubjects.name, "COD, CODLARGO", subjectCodes.keptCount + longCodes.keptCount);
    tables.save(kSubjects);
    return subjects.size();
}

std::size_t buildTeacherTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                              NewTableSet& tables, ConversionReport& report) {
    return buildPeopleOrRooms(
        catalogue.teachers, previous, tables, kTeachers,
        TableNotes(report, kTeachers, ElementKind::Teacher, catalogue.teachers.size(), false));
}

std::size_t buildRoomTable(const SagaCatalogue& catalogue, const PreviousCodes& previous, NewTableSet& tables,
                           ConversionReport& report) {
    return buildPeopleOrRooms(
        catalogue.locations, previous, tables, kRooms,
        TableNotes(report, kRooms, ElementKind::Room, catalogue.locations.size(), true));
}

std::size_t buildGroupTable(const SagaCatalogue& catalogue, const PreviousCodes& previous,
                            NewTableSet& tables, ConversionReport& report) {
    Table& table = tables.create(kGroups);
    const std::vector<SagaGroup>& groups = catalogue.groups;
    std::vector<std::string> bases;
    bases.reserve(groups.size());
    // Group codes take three initials of the name, one more than teachers and rooms.
    for (const SagaGroup& group : groups) bases.emplace_back(leftChars(initials(group.name), 3));
    const ColumnCodes codes = assignCodes(kGroups, col::ABREV, idsOf(groups), bases, previous);
    const auto abrev = table.column(col::ABREV);
    const auto turno = table.column(col::TURNO);
    const auto nivel = table.column(col::NIVEL);
    const auto curso = table.column(col::CURSO);
    const auto grupo = table.column(col::GRUPO);
    const auto idsaga = table.column(col::IDSAGA);
    const auto descrip = table.column(col::DESCRIP);
    table.reserveRows(groups.size());
    TableNotes notes(report, kGroups, ElementKind::Group, groups.size(), false);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string& id = groups[i].id;
        const std::string& name = groups[i].name;
        // The name is split into level, course and group for their own columns, while TURNO is
        // left empty.
        const GroupName parts = splitGroupName(name);
        Table::NewRow row = table.appendRow();
        row.setText(abrev, codes.codes[i]);
        row.setText(turno, "");
        row.setText(nivel, parts.nivel);
        row.setText(curso, parts.curso);
        row.setText(grupo, parts.grupo);
        row.setText(idsaga, id);
        row.setText(descrip, parts.descrip);
        notes.row(id, name);
        noteCode(notes, codes, i, col::ABREV, bases[i]);
        // A name not in the course-level-group form is still written with whatever parts the split
        // gave, and the report is told.
        if (!hasCourseLevelGroupForm(name))
            report.groupNameNotSplit(notes.element(), parts.curso, parts.nivel, parts.grupo);
        // Only NIVEL, IDSAGA and DESCRIP get text notes here, not CURSO or GRUPO.
        notes.text(col::NIVEL, parts.nivel);
        notes.text(col::IDSAGA, id);
        notes.text(col::DESCRIP, parts.descrip);
    }
    if (codes.keptCount > 0) report.keptCodes(kGroups.name, col::ABREV, codes.keptCount);
    tables.save(kGroups);
    return groups.size();
}

}  // namespace lantrevo
