/*
 * Writes the catalogue rows that the solution uses and numbers the activities it writes.
 * ActivityPairs keeps every activity id in order, plus a map from each case-folded subject
 * identifier to the index of the first activity with that subject, which the inputs later look up.
 */
#include "import/ResourceLists.h"

#include "exchange/ExchangeTables.h"
#include "exchange/SagaNames.h"
#include "formats/CodePage.h"
#include "formats/Text.h"

namespace lantrevo {

const std::string* ActivityPairs::activityOf(const std::string& subjectId) const {
    const auto it = firstByFoldedSubject_.find(foldCase(subjectId));
    // The result points into activityIds, so a later add that grows the vector may invalidate it.
    return it == firstByFoldedSubject_.end() ? nullptr : &activityIds[it->second];
}

void ActivityPairs::add(std::string activityId, const std::string& subjectId) {
    // The index stored is the size before the push_back, that is, the activity about to be
    // appended. With subjects "MAT" then "mat", both fold to one key and 0 is kept.
    firstByFoldedSubject_.try_emplace(foldCase(subjectId), activityIds.size());
    activityIds.push_back(std::move(activityId));
}

void writeUsedRows(XmlWriter& out, std::string_view listName, std::string_view itemName,
                   const Table& catalogue, const CodeSet& used, std::size_t& count) {
    out.start(listName);
    const Table::Rows rows = catalogue.rows();
    if (!rows.empty()) {
        const auto abrev = catalogue.column(col::ABREV);
        const auto idsaga = catalogue.column(col::IDSAGA);
        for (const auto& row : rows) {
            // Each matching row is written, so two rows sharing an ABREV give two items.
            if (!used.contains(row.text(abrev))) continue;
            out.start(itemName);
            out.attribute(saga::kId, fromAnsi(row.text(idsaga)));
            out.end();
            ++count;
        }
    }
    out.end();
}

void writeActivities(XmlWriter& out, const Table& nomAsg, const CodeSet& used, ActivityPairs& pairs,
                     std::size_t& count) {
    out.start(saga::kActivities);
    const Table::Rows rows = nomAsg.rows();
    if (!rows.empty()) {
        const auto cod = nomAsg.column(col::COD);
        const auto nombre = nomAsg.column(col::NOMBRE);
        const auto idsaga = nomAsg.column(col::IDSAGA);
        for (const auto& row : rows) {
            if (!used.contains(row.text(cod))) continue;
            // Numbering continues from what pairs already holds: the first activity is "a1".
            std::string activityId = "a" + std::to_string(pairs.activityIds.size() + 1);
            std::string subjectId = row.text(idsaga);
            out.start(saga::kActivity);
            out.attribute(saga::kId, activityId);
            out.attribute(saga::kName, fromAnsi(row.text(nombre)));
            out.attribute(saga::kSubject, fromAnsi(subjectId));
            out.end();
            pairs.add(std::move(activityId), subjectId);
            ++count;
        }
    }
    out.end();
}

}  // namespace lantrevo
