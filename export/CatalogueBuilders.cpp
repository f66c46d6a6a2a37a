#include "CatalogueBuilders.h"

#include "Codes.h"
#include "ExchangeTables.h"
#include "GroupName.h"
#include "Text.h"

#include <string>

namespace lantrevo {
namespace {

// Teachers and rooms: the name is the text of the first child node, and the
// code is made from the first two initials.
std::size_t buildPeopleOrRooms(const std::vector<SagaNamedEntry>& entries, NewTableSet& tables,
                               const TableDef& def) {
    Table& table = tables.create(def);
    UniqueCodes codes(columnWidth(def, col::ABREV), std::string(def.name));
    const std::size_t abrev = table.column(col::ABREV);
    const std::size_t nombre = table.column(col::NOMBRE);
    const std::size_t idsaga = table.column(col::IDSAGA);
    codes.reserve(entries.size());
    table.reserveRows(entries.size());
    for (const SagaNamedEntry& entry : entries) {
        const std::string code = codes.make(leftChars(initials(entry.name), 2));
        table.append();
        table.setString(abrev, code);
        table.setString(nombre, entry.name);
        table.setString(idsaga, entry.id);
        table.post();
    }
    tables.save(def);
    return entries.size();
}

}  // namespace

std::size_t buildSubjectTable(const SagaCatalogue& catalogue, NewTableSet& tables) {
    Table& table = tables.create(kSubjects);
    // COD is the key by which the timetabler's solution names a subject, so
    // it is made unique too, in a list of its own: a subject whose
    // identifier ends as an earlier one's does gets a numbered code instead
    // of taking over that subject's lessons.
    UniqueCodes subjectCodes(columnWidth(kSubjects, col::COD), std::string(kSubjects.name));
    UniqueCodes longCodes(columnWidth(kSubjects, col::CODLARGO), std::string(kSubjects.name));
    const std::size_t cod = table.column(col::COD);
    const std::size_t codlargo = table.column(col::CODLARGO);
    const std::size_t nombre = table.column(col::NOMBRE);
    const std::size_t idsaga = table.column(col::IDSAGA);
    const std::size_t horas = table.column(col::HORAS);
    const std::vector<SagaSubject>& subjects = catalogue.subjects;
    subjectCodes.reserve(subjects.size());
    longCodes.reserve(subjects.size());
    table.reserveRows(subjects.size());
    for (const SagaSubject& subject : subjects) {
        const std::string& id = subject.id;
        const std::string& name = subject.name;
        const std::string& hours = subject.hours;
        table.append();
        table.setString(cod, subjectCodes.make(rightChars(id, 4)));
        table.setString(codlargo, longCodes.make(leftChars(name, 5)));
        table.setString(nombre, name);
        table.setString(idsaga, id);
        table.setString(horas, hours.empty() ? std::string_view("4") : std::string_view(hours));
        table.post();
    }
    tables.save(kSubjects);
    return subjects.size();
}

std::size_t buildTeacherTable(const SagaCatalogue& catalogue, NewTableSet& tables) {
    return buildPeopleOrRooms(catalogue.teachers, tables, kTeachers);
}

std::size_t buildRoomTable(const SagaCatalogue& catalogue, NewTableSet& tables) {
    return buildPeopleOrRooms(catalogue.locations, tables, kRooms);
}

std::size_t buildGroupTable(const SagaCatalogue& catalogue, NewTableSet& tables) {
    Table& table = tables.create(kGroups);
    UniqueCodes codes(columnWidth(kGroups, col::ABREV), std::string(kGroups.name));
    const std::size_t abrev = table.column(col::ABREV);
    const std::size_t turno = table.column(col::TURNO);
    const std::size_t nivel = table.column(col::NIVEL);
    const std::size_t curso = table.column(col::CURSO);
    const std::size_t grupo = table.column(col::GRUPO);
    const std::size_t idsaga = table.column(col::IDSAGA);
    const std::size_t descrip = table.column(col::DESCRIP);
    codes.reserve(catalogue.groups.size());
    table.reserveRows(catalogue.groups.size());
    for (const SagaGroup& group : catalogue.groups) {
        const std::string& id = group.id;
        const std::string& name = group.name;
        const GroupName parts = splitGroupName(name);
        table.append();
        table.setString(abrev, codes.make(leftChars(initials(name), 3)));
        table.setString(turno, "");
        table.setString(nivel, parts.nivel);
        table.setString(curso, parts.curso);
        table.setString(grupo, parts.grupo);
        table.setString(idsaga, id);
        table.setString(descrip, parts.descrip);
        table.post();
    }
    tables.save(kGroups);
    return catalogue.groups.size();
}

}  // namespace lantrevo
