// The lessons of a school as a set of (group, teacher, subject) identifiers:
// those the SAGA document assigns, and those an imported time-table holds.
// A round trip through the timetabler must give the same set.
#pragma once

#include "formats/XmlDocument.h"

#include <string>
#include <tuple>
#include <vector>

namespace lantrevo::test {

using Lesson = std::tuple<std::string, std::string, std::string>;  // group, teacher, subject

// Each assigned subject is taught by its last assigned teacher, ceil(hours)
// times a week; a subject without hours has 4. Sorted.
std::vector<Lesson> lessonsAssignedIn(const XmlDocument& doc);

// One lesson per input of the time-table, its subject found through its
// activity. Sorted.
std::vector<Lesson> lessonsImportedIn(const XmlDocument& doc);

}  // namespace lantrevo::test
