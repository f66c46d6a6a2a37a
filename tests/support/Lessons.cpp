/*
 * Builds two sorted lesson lists from an XML document so that a test can compare them as
 * multisets. lessonsAssignedIn first maps each subject id to its hours, then emits each group's
 * assigned subject ceil(hours) times with its last listed teacher. lessonsImportedIn first maps
 * each activity id to its subject, then emits one lesson per time-table input. Both sort at the
 * end, so document order never affects the comparison.
 */
#include "tests/support/Lessons.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace lantrevo::test {
namespace {

// A subject's hours worked out here, apart from the converter's own reading:
// no hours or blank hours are 4; "2.5" and "2,5" are two and a half; any
// other text is 1. Enough for the documents the tests write.
double hoursOf(const XmlNode& subject) {
    std::string text = subject.attribute("hours").value_or("");
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 4;
    // Trims the surrounding whitespace, so " 2,5 " becomes "2,5".
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars ignores the locale and reads only ".", so "2,5" becomes "2.5" and parses as
    // 2.5.
    std::replace(text.begin(), text.end(), ',', '.');
    double hours = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hours);
    // The whole text must parse: "2.5h" stops before "h" and "abc" fails, so both give 1.
    return error == std::errc() && end == text.data() + text.size() ? hours : 1;
}

}  // namespace

std::vector<Lesson> lessonsAssignedIn(const XmlDocument& doc) {
    std::map<std::string, double> hours;
    for (const XmlNode& s : doc.selectNodes("/document/subjects/subject"))
        hours[s.attribute("id").value_or("")] = hoursOf(s);
    std::vector<Lesson> lessons;
    for (const XmlNode& g : doc.selectNodes("/document/groups/group"))
        for (const XmlNode& s : g.selectNodes("assigned-subjects/assigned-subject")) {
            std::string teacher;
            for (const XmlNode& t : s.selectNodes("assigned-teachers/assigned-teacher"))
                teacher = t.attribute("id").value_or("");
            const std::string subject = s.attribute("id").value_or("");
            // hours.at throws std::out_of_range when an assigned subject is not among the
            // subjects; hours 2.5 gives ceil 3, so 3 lessons.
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
    // Only the first group and the first member of each input are taken, so every input needs at
    // least one of each. operator[] gives an empty subject for an unknown activity.
    for (const XmlNode& input : doc.selectNodes(tt + "/inputs/input"))
        lessons.emplace_back(input.selectNodes("groups/group")[0].attribute("id").value_or(""),
                             input.selectNodes("members/member")[0].attribute("id").value_or(""),
                             subjectOfActivity[input.attribute("activity").value_or("")]);
    std::sort(lessons.begin(), lessons.end());
    return lessons;
}

}  // namespace lantrevo::test
