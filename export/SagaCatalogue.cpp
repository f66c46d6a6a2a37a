#include "export/SagaCatalogue.h"

#include "exchange/SagaNames.h"
#include "export/SagaValues.h"
#include "formats/FormatError.h"
#include "formats/XmlElementStream.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lantrevo {
namespace {

// The elements the export selects, by their path of names from the root.
enum class Selected { None, Subject, Teacher, Location, Group, AssignedSubject, AssignedTeacher };

using Path = std::vector<std::string>;

// "/a/b" and "c/d" as names from the root.
Path namesOf(std::string_view absolute, std::initializer_list<std::string_view> relatives = {}) {
    Path names;
    const auto add = [&names](std::string_view steps) {
        while (!steps.empty()) {
            const std::size_t slash = steps.find('/');
            names.emplace_back(steps.substr(0, slash));
            steps = slash == std::string_view::npos ? std::string_view() : steps.substr(slash + 1);
        }
    };
    add(absolute.substr(1));
    for (std::string_view relative : relatives) add(relative);
    return names;
}

// path: the names from the root to the current element, whose depth is the
// last index; entries past it belong to elements already left.
Selected selectedBy(const Path& path, std::size_t depth) {
    static const std::array<std::pair<Path, Selected>, 6> kSelections{{
        {namesOf(saga::kSubjectPath), Selected::Subject},
        {namesOf(saga::kTeacherPath), Selected::Teacher},
        {namesOf(saga::kLocationPath), Selected::Location},
        {namesOf(saga::kGroupPath), Selected::Group},
        {namesOf(saga::kGroupPath, {saga::kAssignedSubjectPath}), Selected::AssignedSubject},
        {namesOf(saga::kGroupPath, {saga::kAssignedSubjectPath, saga::kAssignedTeacherPath}),
         Selected::AssignedTeacher},
    }};
    for (const auto& [names, selected] : kSelections)
        if (names.size() == depth + 1 && std::equal(names.begin(), names.end(), path.begin()))
            return selected;
    return Selected::None;
}

}  // namespace

namespace {

SagaCatalogue readInOnePass(XmlElementStream& stream) {
    SagaCatalogue catalogue;
    Path names;
    using Field = SagaField;
    // What the last value read lost, when it lost anything.
    ValueLoss loss;
    const auto noteLoss = [&](ElementKind element, Field field, std::size_t index, const std::string& value) {
        const auto number = static_cast<std::uint32_t>(index);
        if (!loss.original.empty()) {
            catalogue.lostTexts.push_back({element, field, number, std::move(loss.original)});
            loss.original.clear();
        }
        if (!loss.unreadEntity.empty()) {
            catalogue.unreadEntities.push_back({element, field, number, std::move(loss.unreadEntity), value});
            loss.unreadEntity.clear();
        }
    };
    while (stream.next()) {
        const auto depth = static_cast<std::size_t>(stream.depth());
        // Each depth keeps its string, so a name seldom costs an allocation.
        if (names.size() <= depth) names.resize(depth + 1);
        names[depth].assign(stream.name());
        if (depth == 0) catalogue.rootName = names[0];

        const Selected selected = selectedBy(names, depth);
        switch (selected) {
        case Selected::None:
            break;
        case Selected::Subject: {
            const XmlNode element = stream.element();
            const std::size_t index = catalogue.subjects.size();
            SagaSubject& subject = catalogue.subjects.emplace_back();
            subject.id = attributeText(element, saga::kId, &loss);
            noteLoss(ElementKind::Subject, Field::Id, index, subject.id);
            subject.name = attributeText(element, saga::kName, &loss);
            noteLoss(ElementKind::Subject, Field::Name, index, subject.name);
            subject.attributeCount = static_cast<std::uint32_t>(element.attributeCount());
            // SAGA writes "hours" as the third attribute when it knows them.
            if (subject.attributeCount > 2) {
                subject.hours = attributeText(element, saga::kHours, &loss);
                noteLoss(ElementKind::Subject, Field::Hours, index, subject.hours);
            }
            break;
        }
        case Selected::Teacher:
        case Selected::Location: {
            // The name may be inside a child element: the subtree is needed.
            const XmlNode element = stream.expand();
            const bool teacher = selected == Selected::Teacher;
            auto& entries = teacher ? catalogue.teachers : catalogue.locations;
            const ElementKind kind = teacher ? ElementKind::Teacher : ElementKind::Room;
            SagaNamedEntry& entry = entries.emplace_back();
            entry.id = attributeText(element, saga::kId, &loss);
            noteLoss(kind, Field::Id, entries.size() - 1, entry.id);
            entry.name = firstChildText(element, &loss);
            noteLoss(kind, Field::Name, entries.size() - 1, entry.name);
            break;
        }
        case Selected::Group: {
            const XmlNode element = stream.element();
            SagaGroup& group = catalogue.groups.emplace_back();
            group.id = attributeText(element, saga::kId, &loss);
            noteLoss(ElementKind::Group, Field::Id, catalogue.groups.size() - 1, group.id);
            group.name = attributeText(element, saga::kName, &loss);
            noteLoss(ElementKind::Group, Field::Name, catalogue.groups.size() - 1, group.name);
            break;
        }
        // The enclosing group and assigned subject are the last ones read,
        // as the stream goes in document order. Only an unread entity is
        // noted: an identifier the catalogue lacks is reported when the
        // assignments are built.
        case Selected::AssignedSubject: {
            auto& subject = catalogue.groups.back().subjects.emplace_back();
            subject.id = attributeText(stream.element(), saga::kId, &loss);
            loss.original.clear();
            noteLoss(ElementKind::Group, Field::AssignedSubject, catalogue.groups.size() - 1, subject.id);
            break;
        }
        case Selected::AssignedTeacher: {
            auto& id = catalogue.groups.back().subjects.back().teacherIds.emplace_back();
            id = attributeText(stream.element(), saga::kId, &loss);
            loss.original.clear();
            noteLoss(ElementKind::Group, Field::AssignedTeacher, catalogue.groups.size() - 1, id);
            break;
        }
        }
    }
    return catalogue;
}

}  // namespace

SagaCatalogue readSagaCatalogue(const std::filesystem::path& path) {
    try {
        XmlElementStream stream(path);
        return readInOnePass(stream);
    } catch (const XmlParseError& streamed) {
        // The streaming reader may place the fault on another line than the
        // parser that loads whole documents; the user gets the same message
        // from either run, so the whole parser has the last word.
        XmlDocument::load(path);
        throw;
    }
}

SagaCatalogue readSagaCatalogue(std::string_view document, const std::filesystem::path& name) {
    try {
        XmlElementStream stream(document, name);
        return readInOnePass(stream);
    } catch (const XmlParseError&) {
        XmlDocument::parse(document, name.string());
        throw;
    }
}

}  // namespace lantrevo
