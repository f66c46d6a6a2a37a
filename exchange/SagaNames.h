// The SAGA document as the tool sees it: the paths it selects and the element
// and attribute names it reads and writes.
#pragma once

#include <string_view>

namespace lantrevo::saga {

// The root element of every SAGA document.
inline constexpr std::string_view kDocumentElement = "document";

// Selections made by the export.
inline constexpr std::string_view kSubjectPath = "/document/subjects/subject";
inline constexpr std::string_view kTeacherPath = "/document/teachers/teacher";
inline constexpr std::string_view kLocationPath = "/document/locations/location";
inline constexpr std::string_view kGroupPath = "/document/groups/group";
inline constexpr std::string_view kAssignedSubjectPath = "assigned-subjects/assigned-subject";
inline constexpr std::string_view kAssignedTeacherPath = "assigned-teachers/assigned-teacher";

// The catalogue's elements, one step at a time, for a reader that goes
// through the document element by element. Groups, locations and their
// containers share their names with the time-table's (below).
inline constexpr std::string_view kSubjects = "subjects";
inline constexpr std::string_view kTeachers = "teachers";
inline constexpr std::string_view kTeacher = "teacher";

// Attributes read by the export.
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kHours = "hours";

// The subtree written by the import.
inline constexpr std::string_view kTimeTables = "time-tables";
inline constexpr std::string_view kTimeTable = "time-table";
inline constexpr std::string_view kDays = "days";
inline constexpr std::string_view kDay = "day";
inline constexpr std::string_view kInterval = "interval";
inline constexpr std::string_view kGroups = "groups";
inline constexpr std::string_view kGroup = "group";
inline constexpr std::string_view kMembers = "members";
inline constexpr std::string_view kMember = "member";
inline constexpr std::string_view kActivities = "activities";
inline constexpr std::string_view kActivity = "activity";
inline constexpr std::string_view kInputs = "inputs";
inline constexpr std::string_view kInput = "input";
inline constexpr std::string_view kLocations = "locations";
inline constexpr std::string_view kLocation = "location";

inline constexpr std::string_view kBegin = "begin";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kSubject = "subject";
inline constexpr std::string_view kDayAttr = "day";
inline constexpr std::string_view kIntervalAttr = "interval";
inline constexpr std::string_view kActivityAttr = "activity";

inline constexpr std::string_view kTimeTableName = "Merivane";
inline constexpr int kTimeTableNumber = 1;

}  // namespace lantrevo::saga
