#include "import/ResourceLists.h"

#include "exchange/ExchangeTables.h"
#include "exchange/SagaNames.h"
#include "formats/CodePage.h"
#include "formats/Text.h"

namespace lantrevo {

const std::string* ActivityPairs::activityOf(const std::string& subjectId) const {
    const auto it = firstByFoldedSubject_.find(foldCase(subjectId));
    return it == firstByFoldedSubject_.end() ? nullptr : &activityIds[it->second];
}

void ActivityPairs::add(std::string activityId, const std::string& subjectId) {
    firstByFoldedSubject_.try_emplace(foldCase(subjectId), activityIds.size());
    activityIds.push_back(std::move(activityId));
}

void appendUsedRows(XmlDocument& doc, XmlNode timeTable, std::string_view listName, std::string_view itemName,
                    const Table& catalogue, const CodeSet& used, std::size_t& count) {
    XmlNode list = timeTable.appendChild(doc.createElement(listName));
    const Table::Rows rows = catalogue.rows();
    if (rows.empty()) return;
    const auto abrev = catalogue.column(col::ABREV);
    const auto idsaga = catalogue.column(col::IDSAGA);
    for (const auto& row : rows) {
        if (!used.contains(row.text(abrev))) continue;
        XmlNode item = doc.createElement(itemName);
        item.setAttribute(saga::kId, fromAnsi(row.text(idsaga)));
        list.appendChild(item);
        ++count;
    }
}

void appendActivities(XmlDocument& doc, XmlNode timeTable, const Table& nomAsg, const CodeSet& used,
                      ActivityPairs& pairs, std::size_t& count) {
    XmlNode list = timeTable.appendChild(doc.createElement(saga::kActivities));
    const Table::Rows rows = nomAsg.rows();
    if (rows.empty()) return;
    const auto cod = nomAsg.column(col::COD);
    const auto nombre = nomAsg.column(col::NOMBRE);
    const auto idsaga = nomAsg.column(col::IDSAGA);
    for (const auto& row : rows) {
        if (!used.contains(row.text(cod))) continue;
        std::string activityId = "a" + std::to_string(pairs.activityIds.size() + 1);
        std::string subjectId = row.text(idsaga);
        XmlNode activity = doc.createElement(saga::kActivity);
        activity.setAttribute(saga::kId, activityId);
        activity.setAttribute(saga::kName, fromAnsi(row.text(nombre)));
        activity.setAttribute(saga::kSubject, fromAnsi(subjectId));
        list.appendChild(activity);
        pairs.add(std::move(activityId), subjectId);
        ++count;
    }
}

}  // namespace lantrevo
