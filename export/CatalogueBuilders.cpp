#include "CatalogueBuilders.h"

#include "Codes.h"
#include "ExchangeTables.h"
#include "GroupName.h"
#include "SagaNames.h"
#include "SagaValues.h"
#include "Text.h"

#include <string>

namespace lantrevo {
namespace {

// Teachers and rooms: the name is the text of the first child node, and the
// code is made from the first two initials.
std::size_t buildPeopleOrRooms(const XmlDocument& doc, NewTableSet& tables, const TableDef& def,
                               std::string_view path) {
    Table& table = tables.create(def);
    UniqueCodes codes(columnWidth(def, col::ABREV), std::string(def.name));
    const std::size_t abrev = table.column(col::ABREV);
    const std::size_t nombre = table.column(col::NOMBRE);
    const std::size_t idsaga = table.column(col::IDSAGA);
    const auto elements = doc.selectNodes(path);
    codes.reserve(elements.size());
    for (const XmlNode& element : elements) {
        const std::string id = attributeText(element, saga::kId);
        const std::string name = firstChildText(element);
        const std::string code = codes.make(leftChars(initials(name), 2));
        table.append();
        table.setString(abrev, code);
        table.setString(nombre, name);
        table.setString(idsaga, id);
        table.post();
    }
    tables.save(def);
    return elements.size();
}

}  // namespace

std::size_t buildSubjectTable(const XmlDocument& doc, NewTableSet& tables) {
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
    const auto elements = doc.selectNodes(saga::kSubjectPath);
    subjectCodes.reserve(elements.size());
    longCodes.reserve(elements.size());
    for (const XmlNode& element : elements) {
        const std::string id = attributeText(element, saga::kId);
        const std::string name = attributeText(element, saga::kName);
        // SAGA writes "hours" as the third attribute when it knows them.
        std::string hours;
        if (element.attributeCount() > 2) hours = attributeText(element, saga::kHours);
        table.append();
        table.setString(cod, subjectCodes.make(rightChars(id, 4)));
        table.setString(codlargo, longCodes.make(leftChars(name, 5)));
        table.setString(nombre, name);
        table.setString(idsaga, id);
        table.setString(horas, hours.empty() ? std::string_view("4") : std::string_view(hours));
        table.post();
    }
    tables.save(kSubjects);
    return elements.size();
}

std::size_t buildTeacherTable(const XmlDocument& doc, NewTableSet& tables) {
    return buildPeopleOrRooms(doc, tables, kTeachers, saga::kTeacherPath);
}

std::size_t buildRoomTable(const XmlDocument& doc, NewTableSet& tables) {
    return buildPeopleOrRooms(doc, tables, kRooms, saga::kLocationPath);
}

std::size_t buildGroupTable(const XmlDocument& doc, NewTableSet& tables) {
    Table& table = tables.create(kGroups);
    UniqueCodes codes(columnWidth(kGroups, col::ABREV), std::string(kGroups.name));
    const std::size_t abrev = table.column(col::ABREV);
    const std::size_t turno = table.column(col::TURNO);
    const std::size_t nivel = table.column(col::NIVEL);
    const std::size_t curso = table.column(col::CURSO);
    const std::size_t grupo = table.column(col::GRUPO);
    const std::size_t idsaga = table.column(col::IDSAGA);
    const std::size_t descrip = table.column(col::DESCRIP);
    const auto elements = doc.selectNodes(saga::kGroupPath);
    codes.reserve(elements.size());
    for (const XmlNode& element : elements) {
        const std::string id = attributeText(element, saga::kId);
        const std::string name = attributeText(element, saga::kName);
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
    return elements.size();
}

}  // namespace lantrevo
