#include "ResourceLists.h"

#include "CodePage.h"
#include "ExchangeTables.h"
#include "SagaNames.h"
#include "Text.h"

namespace lantrevo {

const std::string* ActivityPairs::activityOf(const std::string& subjectId) const {
    const auto it = firstByFoldedSubject_.find(foldCase(subjectId));
    return it == firstByFoldedSubject_.end() ? nullptr : &activityIds[it->second];
}

void ActivityPairs::add(std::string activityId, const std::string& subjectId) {
    firstByFoldedSubject_.try_emplace(foldCase(subjectId), activityIds.size());
    activityIds.push_back(std::move(activityId));
}

void appendUsedRows(XmlDocument& doc, XmlNode timeTable, std::string_view listName,
                    std::string_view itemName, Table& catalogue, const CodeSet& used,
                    std::size_t& count) {
    XmlNode list = timeTable.appendChild(doc.createElement(listName));
    catalogue.first();
    if (catalogue.eof()) return;
    const std::size_t abrev = catalogue.column(col::ABREV);
    const std::size_t idsaga = catalogue.column(col::IDSAGA);
    for (; !catalogue.eof(); catalogue.next()) {
        if (!used.contains(catalogue.asString(abrev))) continue;
        XmlNode item = doc.createElement(itemName);
        item.setAttribute(saga::kId, fromAnsi(catalogue.asString(idsaga)));
        list.appendChild(item);
        ++count;
    }
}

void appendActivities(XmlDocument& doc, XmlNode timeTable, Table& nomAsg, const CodeSet& used,
                      ActivityPairs& pairs, std::size_t& count) {
    XmlNode list = timeTable.appendChild(doc.createElement(saga::kActivities));
    nomAsg.first();
    if (nomAsg.eof()) return;
    const std::size_t cod = nomAsg.column(col::COD);
    const std::size_t nombre = nomAsg.column(col::NOMBRE);
    const std::size_t idsaga = nomAsg.column(col::IDSAGA);
    for (; !nomAsg.eof(); nomAsg.next()) {
        if (!used.contains(nomAsg.asString(cod))) continue;
        std::string activityId = "a" + std::to_string(pairs.activityIds.size() + 1);
        std::string subjectId = nomAsg.asString(idsaga);
        XmlNode activity = doc.createElement(saga::kActivity);
        activity.setAttribute(saga::kId, activityId);
        activity.setAttribute(saga::kName, fromAnsi(nomAsg.asString(nombre)));
        activity.setAttribute(saga::kSubject, fromAnsi(subjectId));
        list.appendChild(activity);
        pairs.add(std::move(activityId), subjectId);
        ++count;
    }
}

}  // namespace lantrevo
