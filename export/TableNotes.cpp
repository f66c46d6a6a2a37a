#include "TableNotes.h"

#include "CatalogueElements.h"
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
    using Field = SagaLostText::Field;
    for (const SagaLostText& lost : catalogue.lostTexts) {
        const ReportElementRef element = catalogueElement(catalogue, lost.element, lost.index);
        const TableDef& table = lost.element == ElementKind::Subject   ? kSubjects
                                : lost.element == ElementKind::Teacher ? kTeachers
                                : lost.element == ElementKind::Room    ? kRooms
                                                                       : kGroups;
        std::string_view column, stored;
        switch (lost.field) {
        case Field::Id:
            column = col::IDSAGA;
            stored = element.id;
            break;
        case Field::Name:
            // A group's name has no column of its own; DESCRIP holds all of it.
            column = &table == &kGroups ? col::DESCRIP : col::NOMBRE;
            stored = element.name;
            break;
        case Field::Hours:
            column = col::HORAS;
            stored = catalogue.subjects[lost.index].hours;
            break;
        }
        report.lostCharacters(element, table.name, column, lost.original, stored);
    }
}

}  // namespace lantrevo
