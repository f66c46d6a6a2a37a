#include "export/SagaCatalogue.h"

#include "exchange/SagaNames.h"
#include "exchange/SagaValues.h"
#include "formats/FormatError.h"
#include "formats/XmlElementReader.h"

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

// Reads the selected elements into the catalogue as the reader meets them.
class CatalogueReader : public XmlElementVisitor {
public:
    SagaCatalogue catalogue;

    bool startElement(int depthFromRoot, std::string_view name, XmlNode element) override {
        const auto depth = static_cast<std::size_t>(depthFromRoot);
        // Each depth keeps its string, so a name seldom costs an allocation.
        if (names_.size() <= depth) names_.resize(depth + 1);
        names_[depth].assign(name);
        if (depth == 0) catalogue.rootName = names_[0];

        const Selected selected = selectedBy(names_, depth);
        switch (selected) {
        case Selected::None:
            return false;
        case Selected::Subject: {
            const std::size_t index = catalogue.subjects.size();
            SagaSubject& subject = catalogue.subjects.emplace_back();
            subject.id = read(element, saga::kId, ElementKind::Subject, Field::Id, index);
            subject.name = read(element, saga::kName, ElementKind::Subject, Field::Name, index);
            subject.attributeCount = static_cast<std::uint32_t>(element.attributeCount());
            // SAGA writes "hours" as the third attribute when it knows them.
            if (subject.attributeCount > 2)
                subject.hours = read(element, saga::kHours, ElementKind::Subject, Field::Hours, index);
            return false;
        }
        case Selected::Teacher:
        case Selected::Location:
            // The name may be inside a child element: the subtree is needed,
            // and the entry is read at its end.
            kept_ = selected;
            return true;
        case Selected::Group: {
            const std::size_t index = catalogue.groups.size();
            SagaGroup& group = catalogue.groups.emplace_back();
            group.id = read(element, saga::kId, ElementKind::Group, Field::Id, index);
            group.name = read(element, saga::kName, ElementKind::Group, Field::Name, index);
            return false;
        }
        // The enclosing group and assigned subject are the last ones read,
        // as the reader goes in document order. Only an unread entity is
        // noted: an identifier the catalogue lacks is reported when the
        // assignments are built.
        case Selected::AssignedSubject: {
            auto& subject = catalogue.groups.back().subjects.emplace_back();
            subject.id = readIdentifier(element, Field::AssignedSubject);
            return false;
        }
        case Selected::AssignedTeacher: {
            auto& id = catalogue.groups.back().subjects.back().teacherIds.emplace_back();
            id = readIdentifier(element, Field::AssignedTeacher);
            return false;
        }
        }
        return false;
    }

    // Only a kept element's end is of use: no element is shown between its
    // start and its end.
    void endElement(int, std::string_view, XmlNode element) override {
        if (kept_ == Selected::None) return;
        const bool teacher = kept_ == Selected::Teacher;
        kept_ = Selected::None;
        auto& entries = teacher ? catalogue.teachers : catalogue.locations;
        const ElementKind kind = teacher ? ElementKind::Teacher : ElementKind::Room;
        const std::size_t index = entries.size();
        SagaNamedEntry& entry = entries.emplace_back();
        entry.id = read(element, saga::kId, kind, Field::Id, index);
        entry.name = firstChildText(element, &loss_);
        noteLoss(kind, Field::Name, index, entry.name);
    }

private:
    using Field = SagaField;

    std::string read(XmlNode element, std::string_view attribute, ElementKind kind, Field field,
                     std::size_t index) {
        std::string value = attributeText(element, attribute, &loss_);
        noteLoss(kind, field, index, value);
        return value;
    }

    std::string readIdentifier(XmlNode element, Field field) {
        std::string id = attributeText(element, saga::kId, &loss_);
        loss_.original.clear();
        noteLoss(ElementKind::Group, field, catalogue.groups.size() - 1, id);
        return id;
    }

    void noteLoss(ElementKind element, Field field, std::size_t index, const std::string& value) {
        const auto number = static_cast<std::uint32_t>(index);
        if (!loss_.original.empty()) {
            catalogue.lostTexts.push_back({element, field, number, std::move(loss_.original)});
            loss_.original.clear();
        }
        if (!loss_.unreadEntity.empty()) {
            catalogue.unreadEntities.push_back(
                {element, field, number, std::move(loss_.unreadEntity), value});
            loss_.unreadEntity.clear();
        }
    }

    Path names_;
    Selected kept_ = Selected::None;
    // What the last value read lost, when it lost anything.
    ValueLoss loss_;
};

}  // namespace

SagaCatalogue readSagaCatalogue(const std::filesystem::path& path) {
    CatalogueReader reader;
    readXmlElements(path, reader);
    return std::move(reader.catalogue);
}

SagaCatalogue readSagaCatalogue(int fd, const std::filesystem::path& path) {
    CatalogueReader reader;
    readXmlElements(fd, path, reader);
    return std::move(reader.catalogue);
}

SagaCatalogue readSagaCatalogue(std::string_view document, const std::filesystem::path& name) {
    CatalogueReader reader;
    readXmlElements(document, name.string(), reader);
    return std::move(reader.catalogue);
}

}  // namespace lantrevo
