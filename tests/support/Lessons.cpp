#include "Lessons.h"

#include "Hours.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lantrevo::test {

std::vector<Lesson> lessonsAssignedIn(const XmlDocument& doc) {
    std::map<std::string, double> hours;
    for (const XmlNode& s : doc.selectNodes("/document/subjects/subject")) {
        const std::string h = s.attribute("hours").value_or("");
        hours[s.attribute("id").value_or("")] = h.empty() ? 4 : parseHours(h);
    }
    std::vector<Lesson> lessons;
    for (const XmlNode& g : doc.selectNodes("/document/groups/group"))
        for (const XmlNode& s : g.selectNodes("assigned-subjects/assigned-subject")) {
            std::string teacher;
            for (const XmlNode& t : s.selectNodes("assigned-teachers/assigned-teacher"))
                teacher = t.attribute("id").value_or("");
            const std::string subject = s.attribute("id").value_or("");
            for (int i = 0; i < std::ceil(hours.at(subject)); ++i)
                lessons.emplace_back(g.attribute("id").value_or(""), teacher, subject);
        }
    std::sort(lessons.begin(), lessons.end());
    return lessons;
}

std::vector<Lesson> lessonsImportedIn(const XmlDocument& doc) {
    const std::string tt = "/document/time-tables/time-table";
    std::map<std::string, std::string> subjectOfActivity;
    for (const XmlNode& a : doc.selectNodes(tt + "/activities/activity"))
        subjectOfActivity[a.attribute("id").value_or("")] = a.attribute("subject").value_or("");
    std::vector<Lesson> lessons;
    for (const XmlNode& input : doc.selectNodes(tt + "/inputs/input"))
        lessons.emplace_back(input.selectNodes("groups/group")[0].attribute("id").value_or(""),
                             input.selectNodes("members/member")[0].attribute("id").value_or(""),
                             subjectOfActivity[input.attribute("activity").value_or("")]);
    std::sort(lessons.begin(), lessons.end());
    return lessons;
}

}  // namespace lantrevo::test
