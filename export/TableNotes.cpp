#include "TableNotes.h"

#include "Table.h"

namespace lantrevo {

TableNotes::TableNotes(ConversionReport& report, const TableDef& table, ElementKind kind, std::size_t rows,
                       bool findRepeatedIds)
    : report_(report),
      table_(table),
      kind_(kind),
      idWidth_(columnWidth(table, col::IDSAGA)),
      findRepeatedIds_(findRepeatedIds) {
    if (findRepeatedIds) firstRows_.reserve(rows);
}

void TableNotes::row(std::string_view id, std::string_view name) {
    id_ = id;
    name_ = name;
    ++rowNumber_;
    if (!findRepeatedIds_) return;
    const auto [first, isFirst] =
        firstRows_.try_emplace(storedText(id, idWidth_), rowNumber_, name);
    if (!isFirst)
        report_.repeatedIdentifier(element(), table_.name, first->second.first, first->second.second);
}

void TableNotes::text(std::string_view column, std::string_view value) {
    const std::size_t width = columnWidth(table_, column);
    if (value.size() > width) report_.cutText(element(), table_.name, column, value, width);
}

void TableNotes::code(std::string_view column, std::string_view base, std::string_view code) {
    if (code != base) report_.changedCode(element(), table_.name, column, base, code);
}

void noteLostCharacters(const SagaCatalogue& catalogue, ConversionReport& report) {
    using Lost = SagaLostText;
    for (const SagaLostText& lost : catalogue.lostTexts) {
        const TableDef* table = nullptr;
        ElementKind kind = ElementKind::Subject;
        std::string_view id, name, stored;
        switch (lost.element) {
        case Lost::Element::Subject: {
            const SagaSubject& subject = catalogue.subjects[lost.index];
            table = &kSubjects;
            id = subject.id;
            name = subject.name;
            stored = lost.field == Lost::Field::Hours ? std::string_view(subject.hours) : std::string_view();
            break;
        }
        case Lost::Element::Teacher:
        case Lost::Element::Location: {
            const bool teacher = lost.element == Lost::Element::Teacher;
            const SagaNamedEntry& entry = (teacher ? catalogue.teachers : catalogue.locations)[lost.index];
            table = teacher ? &kTeachers : &kRooms;
            kind = teacher ? ElementKind::Teacher : ElementKind::Room;
            id = entry.id;
            name = entry.name;
            break;
        }
        case Lost::Element::Group: {
            const SagaGroup& group = catalogue.groups[lost.index];
            table = &kGroups;
            kind = ElementKind::Group;
            id = group.id;
            name = group.name;
            break;
        }
        }
        std::string_view column = col::HORAS;
        if (lost.field == Lost::Field::Id) {
            column = col::IDSAGA;
            stored = id;
        } else if (lost.field == Lost::Field::Name) {
            // A group's name has no column of its own; DESCRIP holds all of it.
            column = table == &kGroups ? col::DESCRIP : col::NOMBRE;
            stored = name;
        }
        report.lostCharacters({kind, id, name, lost.index}, table->name, column, lost.original, stored);
    }
}

}  // namespace lantrevo
