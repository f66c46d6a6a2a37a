// What the export reads of a SAGA document, in compact records in document
// order: the subjects, teachers, locations and groups, with the subjects and
// teachers assigned to each group. Read in one streaming pass, so a district's
// document never has to be held in memory as a tree.
//
// Every text is as it reaches a table: trimmed of 0x00-0x20 and in the
// tables' code page. A missing attribute or child reads as empty.
#pragma once

#include "exchange/ReportFacts.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

struct SagaSubject {
    std::string id;
    std::string name;
    std::string hours;  // the "hours" attribute, read only with more than two attributes
    std::uint32_t attributeCount = 0;
};

// A teacher or a location: its name is the text of its first child node,
// whether that is text or an element holding the name.
struct SagaNamedEntry {
    std::string id;
    std::string name;
};

struct SagaAssignedSubject {
    std::string id;
    std::vector<std::string> teacherIds;
};

struct SagaGroup {
    std::string id;
    std::string name;
    std::vector<SagaAssignedSubject> subjects;
};

// Which value of an element a note is about. A group's assigned subjects
// and teachers are the identifiers its assignments name.
enum class SagaField : std::uint8_t { Id, Name, Hours, AssignedSubject, AssignedTeacher };

// A value of a subject, teacher, location or group whose characters the
// code page could not all hold: the record has them as "?", and the report
// names the original. Kept apart, and only for such values, so that the
// records stay as small as they are.
struct SagaLostText {
    using Field = SagaField;
    ElementKind element;   // a location is a Room
    Field field;           // never an assigned identifier
    std::uint32_t index;   // in the element's list
    std::string original;  // trimmed, UTF-8
};

// A value that references an external entity (or one declared only in an
// external DTD): its content is never read, so the value lacks it. Kept
// apart as the lost texts are.
struct SagaUnreadEntity {
    ElementKind element;  // a location is a Room; an assigned identifier, its Group
    SagaField field;
    std::uint32_t index;  // in the element's list
    std::string entity;   // its name, UTF-8
    std::string value;    // as read without it, in the tables' code page
};

struct SagaCatalogue {
    std::string rootName;  // the document element's name as written
    std::vector<SagaSubject> subjects;
    std::vector<SagaNamedEntry> teachers;
    std::vector<SagaNamedEntry> locations;
    std::vector<SagaGroup> groups;
    std::vector<SagaLostText> lostTexts;           // in document order
    std::vector<SagaUnreadEntity> unreadEntities;  // in document order
};

// Reads the document at path from start to end. Throws XmlParseError for a
// document that is not well-formed (after reading what comes before the
// fault: nothing may be written from a catalogue that failed), and
// std::system_error for a file that cannot be read.
SagaCatalogue readSagaCatalogue(const std::filesystem::path& path);
// The same through the open file fd (which stays open); path names it.
SagaCatalogue readSagaCatalogue(int fd, const std::filesystem::path& path);
// The same of a document held in memory; name stands for its path.
SagaCatalogue readSagaCatalogue(std::string_view document, const std::filesystem::path& name);

}  // namespace lantrevo
