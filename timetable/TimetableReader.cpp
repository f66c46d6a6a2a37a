/*
 * Reads a SAGA document's catalogue and its first time-table into a Timetable while streaming
 * through the elements. readXmlElements calls the visitor's startElement and endElement for each
 * element. places_ records, by depth, what each open element is, so a child is classified from its
 * parent's place alone. Subjects, groups, days, intervals and activities are recorded at their
 * start tags. Teachers, rooms and each lesson (an input) are recorded at their end tags, once
 * their children have been seen. readTimetable then checks the root's name and that a time-table
 * was found.
 */
#include "timetable/TimetableReader.h"

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "exchange/SagaDocument.h"
#include "exchange/SagaNames.h"
#include "formats/FormatError.h"
#include "formats/Text.h"
#include "formats/XmlElementReader.h"

#include <system_error>
#include <vector>

namespace lantrevo {
namespace {

// Where an element stands, as far as the page cares.
enum class Place {
    // Anything the page ignores; children of an Other element are ignored too, because enter gives
    // Other under an Other parent.
    Other,
    Root,
    Subjects,
    Teachers,
    Locations,
    Groups,
    Teacher,
    Location,
    TimeTables,
    TimeTable,
    Days,
    Day,
    Activities,
    Inputs,
    Input,
    InputGroups,
    InputMembers,
    InputLocations,
};

// Every value is read trimmed, as the export reads the catalogue.
std::string valueOf(const XmlNode& element, std::string_view attribute) {
    // A missing attribute reads as an empty string.
    const auto value = element.attribute(attribute);
    return value ? std::string(trim(*value)) : std::string();
}

class TimetableVisitor : public XmlElementVisitor {
public:
    bool startElement(int depth, std::string_view name, XmlNode element) override {
        const auto d = static_cast<std::size_t>(depth);
        // Depth grows by one from 0, so places_ grows at most one slot at a time. A slot left by
        // an earlier, deeper element is overwritten before any child reads it, because the parent
        // at d - 1 is always set first.
        if (places_.size() <= d) places_.resize(d + 1);
        const Place parent = d == 0 ? Place::Other : places_[d - 1];
        Place place = Place::Other;
        if (d == 0) {
            rootName = name;
            place = Place::Root;
        } else {
            place = enter(parent, name, element);
        }
        places_[d] = place;
        // A teacher's or room's name may sit in a child element.
        return place == Place::Teacher || place == Place::Location;
    }

    void endElement(int depth, std::string_view, XmlNode element) override {
        switch (places_[static_cast<std::size_t>(depth)]) {
        case Place::Teacher:
        case Place::Location: {
            // The name is the first child's trimmed text, empty when there is no child; the
            // identifier comes from the id attribute.
            const XmlNode first = element.firstChild();
            const Resource kind = places_[static_cast<std::size_t>(depth)] == Place::Teacher
                                      ? Resource::Teacher
                                      : Resource::Room;
            timetable.nameResource(kind, valueOf(element, saga::kId),
                                   first ? std::string(trim(first.text())) : std::string());
            break;
        }
        case Place::Input:
            // The lesson keeps the identifiers as read, one per kind, and an empty one for a kind
            // the input lacked.
            timetable.addLesson(day_, interval_, activity_, {resources_[0], resources_[1], resources_[2]});
            break;
        default:
            break;
        }
    }

    Timetable timetable;
    std::string rootName;
    bool foundTimeTable = false;

private:
    Place enter(Place parent, std::string_view name, const XmlNode& element) {
        switch (parent) {
        case Place::Root:
            // Groups and locations lists also appear inside an input; the parent place tells the
            // catalogue apart from a lesson's own lists.
            if (name == saga::kSubjects) return Place::Subjects;
            if (name == saga::kTeachers) return Place::Teachers;
            if (name == saga::kLocations) return Place::Locations;
            if (name == saga::kGroups) return Place::Groups;
            // The first time-tables only, as the import writes exactly one.
            if (name == saga::kTimeTables && !timeTablesSeen_) {
                timeTablesSeen_ = true;
                return Place::TimeTables;
            }
            return Place::Other;
        case Place::Subjects:
            if (name == saga::kSubject)
                timetable.nameSubject(valueOf(element, saga::kId), valueOf(element, saga::kName));
            return Place::Other;
        case Place::Teachers:
            return name == saga::kTeacher ? Place::Teacher : Place::Other;
        case Place::Locations:
            return name == saga::kLocation ? Place::Location : Place::Other;
        case Place::Groups:
            if (name == saga::kGroup)
                timetable.nameResource(Resource::Group, valueOf(element, saga::kId),
                                       valueOf(element, saga::kName));
            return Place::Other;
        case Place::TimeTables:
            // Only the first time-table inside the first time-tables element is read; any later
            // one becomes Other.
            if (name != saga::kTimeTable || foundTimeTable) return Place::Other;
            foundTimeTable = true;
            return Place::TimeTable;
        case Place::TimeTable:
            if (name == saga::kDays) return Place::Days;
            if (name == saga::kActivities) return Place::Activities;
            if (name == saga::kInputs) return Place::Inputs;
            return Place::Other;
        case Place::Days:
            if (name != saga::kDay) return Place::Other;
            // A day gets its own place so that the intervals inside it are added right after that
            // day, in document order.
            timetable.addDay(valueOf(element, saga::kId), valueOf(element, saga::kName));
            return Place::Day;
        case Place::Day:
            if (name == saga::kInterval)
                timetable.addInterval(valueOf(element, saga::kId), valueOf(element, saga::kBegin),
                                      valueOf(element, saga::kEnd));
            return Place::Other;
        case Place::Activities:
            if (name == saga::kActivity)
                timetable.addActivity(valueOf(element, saga::kId), valueOf(element, saga::kName),
                                      valueOf(element, saga::kSubject));
            return Place::Other;
        case Place::Inputs:
            if (name != saga::kInput) return Place::Other;
            // A new input resets all lesson state, taken_ included, so the first resource of each
            // kind counts again for every input.
            day_ = valueOf(element, saga::kDayAttr);
            interval_ = valueOf(element, saga::kIntervalAttr);
            activity_ = valueOf(element, saga::kActivityAttr);
            for (std::string& id : resources_) id.clear();
            taken_ = {};
            return Place::Input;
        case Place::Input:
            if (name == saga::kGroups) return Place::InputGroups;
            if (name == saga::kMembers) return Place::InputMembers;
            if (name == saga::kLocations) return Place::InputLocations;
            return Place::Other;
        case Place::InputGroups:
            if (name == saga::kGroup) takeFirst(Resource::Group, element);
            return Place::Other;
        case Place::InputMembers:
            if (name == saga::kMember) takeFirst(Resource::Teacher, element);
            return Place::Other;
        case Place::InputLocations:
            if (name == saga::kLocation) takeFirst(Resource::Room, element);
            return Place::Other;
        default:
            return Place::Other;
        }
    }

    // An input has one group, member and location; should it have more,
    // the first counts.
    void takeFirst(Resource kind, const XmlNode& element) {
        // With two groups in one input, the second returns here, and the first group's identifier
        // stays.
        if (taken_[index(kind)]) return;
        taken_[index(kind)] = true;
        resources_[index(kind)] = valueOf(element, saga::kId);
    }

    std::vector<Place> places_;
    bool timeTablesSeen_ = false;
    // The input being read.
    std::string day_, interval_, activity_;
    std::array<std::string, 3> resources_;
    std::array<bool, 3> taken_{};
};

}  // namespace

Timetable readTimetable(const std::filesystem::path& document) {
    TimetableVisitor visitor;
    // The whole document is read first. The root is checked before the time-table, so a file that
    // is not a SAGA document is reported as such rather than as lacking a time-table.
    readSagaDocument(document, [&] { readXmlElements(document, visitor); });
    requireSagaRoot(document, visitor.rootName);
    if (!visitor.foundTimeTable) throw Error(documentWithoutTimetable(document));
    // Moved out, since the visitor ends with the call.
    return std::move(visitor.timetable);
}

}  // namespace lantrevo
