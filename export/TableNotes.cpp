/*
 * Passes what catalogue builders find about their rows to the conversion report. Call row() first
 * for each row, then text() and code() for that row: element() names the row through the last
 * row() call. With findRepeatedIds on, row() keeps, for each stored IDSAGA, the name of the first
 * row that has it, so each later repeat is reported against that first row. The two free functions
 * run over the catalogue's side lists of lost texts and unread entities, giving each the table and
 * column its value reaches.
 */
#include "export/TableNotes.h"

#include "exchange/Table.h"
#include "export/CatalogueElements.h"

namespace lantrevo {

TableNotes::TableNotes(ConversionReport& report, const TableDef& table, ElementKind kind, std::size_t rows,
                       bool findRepeatedIds)
    : report_(report),
      table_(table),
      kind_(kind),
      idWidth_(columnWidth(table, col::IDSAGA)),
      findRepeatedIds_(findRepeatedIds) {
    // The map is only filled when repeats are searched, so memory is reserved for one entry per
    // row only then.
    if (findRepeatedIds) firstNames_.reserve(rows);
}

void TableNotes::row(std::string_view id, std::string_view name) {
    id_ = id;
    name_ = name;
    ++rowNumber_;
    if (!findRepeatedIds_) return;
    // try_emplace leaves the first name in place: for rows "A1"/"Ana" then "A1"/"Luis", the second
    // row is reported naming "Ana".
    const auto [first, isFirst] = firstNames_.try_emplace(storedText(id, idWidth_), name);
    if (!isFirst) report_.repeatedIdentifier(element(), table_.name, first->second);
}

void TableNotes::text(std::string_view column, std::string_view value) {
    const std::size_t width = columnWidth(table_, column);
    // Widths are in bytes of the 8-bit text: a 12-byte value in a 10-wide column is noted.
    if (value.size() > width) report_.cutText(element(), table_.name, column, value, width);
}

void TableNotes::code(std::string_view column, std::string_view base, std::string_view code) {
    if (code != base) report_.changedCode(element(), table_.name, column, base, code);
}

namespace {

// The table and column a value of the catalogue reaches.
struct ValueColumn {
    const TableDef& table;
    std::string_view column;
};

ValueColumn columnOf(ElementKind element, SagaField field) {
    // Any kind other than Subject, Teacher or Room reaches the groups table.
    const TableDef& table = element == ElementKind::Subject   ? kSubjects
                            : element == ElementKind::Teacher ? kTeachers
                            : element == ElementKind::Room    ? kRooms
                                                              : kGroups;
    switch (field) {
    case SagaField::Id:
        return {table, col::IDSAGA};
    case SagaField::Name:
        // A group's name has no column of its own; DESCRIP holds all of it.
        return {table, &table == &kGroups ? col::DESCRIP : col::NOMBRE};
    case SagaField::Hours:
        return {table, col::HORAS};
    case SagaField::AssignedSubject:
        return {kAssignments, col::CASIG};
    case SagaField::AssignedTeacher:
        return {kAssignments, col::CPROF};
    }
    // Reached only for a field value outside the enumeration.
    return {table, col::IDSAGA};
}

}  // namespace

void noteLostCharacters(const SagaCatalogue& catalogue, ConversionReport& report) {
    for (const SagaLostText& lost : catalogue.lostTexts) {
        const ReportElementRef element = catalogueElement(catalogue, lost.element, lost.index);
        const ValueColumn value = columnOf(lost.element, lost.field);
        // Hours is read only for subjects, so its index is into subjects; stored is the value as
        // written, with "?" in place of the lost characters.
        const std::string_view stored = lost.field == SagaField::Id ? element.id
                                        : lost.field == SagaField::Name
                                            ? element.name
                                            : catalogue.subjects[lost.index].hours;
        report.lostCharacters(element, value.table.name, value.column, lost.original, stored);
    }
}

void noteUnreadEntities(const SagaCatalogue& catalogue, ConversionReport& report) {
    for (const SagaUnreadEntity& unread : catalogue.unreadEntities) {
        const ValueColumn value = columnOf(unread.element, unread.field);
        report.unreadEntity(catalogueElement(catalogue, unread.element, unread.index), value.table.name,
                            value.column, unread.entity, unread.value);
    }
}

}  // namespace lantrevo
