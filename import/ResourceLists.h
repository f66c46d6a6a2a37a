// The "groups", "members" and "activities" lists: the catalogue rows whose
// codes the solution table uses, in table order, and the pairing of each
// activity with its subject's SAGA identifier for the inputs.
#pragma once

#include "exchange/Table.h"
#include "formats/XmlWriter.h"
#include "import/SolutionCodes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace lantrevo {

struct ActivityPairs {
    std::vector<std::string> activityIds;  // "a1", "a2", ... in the order written

    // The activity of a subject identifier, letter case ignored; the first
    // entry wins. Nothing when no activity has it.
    const std::string* activityOf(const std::string& subjectId) const;

    // subjectId: the activity's subject (8-bit).
    void add(std::string activityId, const std::string& subjectId);

private:
    std::unordered_map<std::string, std::size_t> firstByFoldedSubject_;
};

// A list element holding one element per catalogue row whose code column
// value is in used; each carries "id" = the row's IDSAGA (also when empty).
void writeUsedRows(XmlWriter& out, std::string_view listName, std::string_view itemName,
                   const Table& catalogue, const CodeSet& used, std::size_t& count);

// The activities list from ASIGNOMT; fills pairs.
void writeActivities(XmlWriter& out, const Table& nomAsg, const CodeSet& used, ActivityPairs& pairs,
                     std::size_t& count);

}  // namespace lantrevo
