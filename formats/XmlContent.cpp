#include "formats/XmlContent.h"

#include "formats/FormatError.h"

#include <libxml/entities.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace lantrevo {
namespace {

// The entity a reference names; nothing when the document does not declare it.
const xmlEntity* entityOf(const xmlNode* reference) {
    // The parser points a reference at its declaration when it knows it.
    if (reference->children && reference->children->type == XML_ENTITY_DECL)
        return reinterpret_cast<const xmlEntity*>(reference->children);
    return xmlGetDocEntity(reference->doc, reference->name);
}

// An entity whose text is not in the document: undeclared (its declaration
// may be in an external DTD, which is never read), or external and so never
// loaded.
bool isUnread(const xmlEntity* entity) {
    if (entity == nullptr) return true;
    return entity->children == nullptr && (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                                           entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY);
}

std::size_t sum(std::size_t a, std::size_t b) {
    return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max() : a + b;
}

// Characters, not bytes: the text is UTF-8.
std::size_t charactersIn(const xmlChar* text) {
    std::size_t count = 0;
    for (const xmlChar* c = text; c && *c; ++c)
        if ((*c & 0xC0) != 0x80) ++count;
    return count;
}

// The nodes below root in document order, told to sink: sink.text() for the
// content of each text and CDATA node, sink.reference() for each entity
// reference, into which the walk does not go, and sink.element() for each
// element. Without recursion: an element may be nested as deep as the
// parser allows.
template <typename Sink>
void walkDescendants(const xmlNode* root, Sink& sink) {
    const xmlNode* node = root->children;
    while (node != nullptr) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            sink.text(node->content);
        } else if (node->type == XML_ENTITY_REF_NODE) {
            sink.reference(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            sink.element(node);
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        while (node->next == nullptr) {
            node = node->parent;
            if (node == root || node == nullptr) return;
        }
        node = node->next;
    }
}

// An entity's text: the nodes its content was parsed into, or for one the
// parser left unparsed (a predefined entity, an empty one), the content.
template <typename Sink>
void walkEntity(const xmlEntity* entity, Sink& sink) {
    if (entity->children == nullptr) {
        sink.text(entity->content);
        return;
    }
    for (const xmlNode* node = entity->children; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            sink.text(node->content);
        else if (node->type == XML_ENTITY_REF_NODE)
            sink.reference(node);
        else if (node->type == XML_ELEMENT_NODE)
            walkDescendants(node, sink);
    }
}

// Builds the text in one string that grows by doubling: a value that repeats
// a reference costs time in proportion to its length, not to its square.
class TextSink {
public:
    TextSink(std::string& out, std::string* unreadEntity) : out_(out), unreadEntity_(unreadEntity) {}

    void text(const xmlChar* content) {
        if (content) out_ += reinterpret_cast<const char*>(content);
    }
    void element(const xmlNode*) {}
    void reference(const xmlNode* reference) {
        const xmlEntity* entity = entityOf(reference);
        if (isUnread(entity)) {
            if (unreadEntity_ && unreadEntity_->empty())
                *unreadEntity_ = reinterpret_cast<const char*>(reference->name);
            return;
        }
        // The parser refuses entity loops; this walk never follows one.
        if (std::find(open_.begin(), open_.end(), entity) != open_.end()) return;
        open_.push_back(entity);
        walkEntity(entity, *this);
        open_.pop_back();
    }

private:
    std::string& out_;
    std::string* unreadEntity_;
    std::vector<const xmlEntity*> open_;
};

bool declaresEntities(const xmlDoc* doc) {
    return doc != nullptr && doc->intSubset != nullptr && doc->intSubset->entities != nullptr;
}

}  // namespace

void appendText(std::string& out, const xmlNode* node, std::string* unreadEntity) {
    if (node == nullptr) return;
    TextSink sink(out, unreadEntity);
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        sink.text(node->content);
        break;
    case XML_ENTITY_REF_NODE:
        sink.reference(node);
        break;
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        walkDescendants(node, sink);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- EntityExpansion

// A document that SAGA writes declares no entity. One written by hand may
// name a text once and use it a few times, which adds a fraction of the
// document's size. Four times the document, and 16 MiB for a small one, is
// far beyond that, yet it keeps the text a run builds from the document
// within a small multiple of the document, where repeating a reference to a
// long entity would make it grow without bound.
std::size_t EntityExpansion::limitFor(std::size_t documentBytes) {
    constexpr std::size_t kSmallDocument = std::size_t(16) << 20;
    constexpr std::size_t kTimesTheDocument = 4;
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    return std::max(kSmallDocument,
                    documentBytes > kMost / kTimesTheDocument ? kMost : documentBytes * kTimesTheDocument);
}

EntityExpansion::EntityExpansion(std::size_t documentBytes)
    : documentBytes_(documentBytes), limit_(limitFor(documentBytes)) {}

std::size_t EntityExpansion::charactersOf(const xmlEntity* entity) {
    if (isUnread(entity)) return 0;
    const auto known = characters_.find(entity);
    if (known != characters_.end()) return known->second;
    // Counted as nothing while it is worked out: a loop adds nothing.
    characters_.emplace(entity, 0);
    struct CountSink {
        EntityExpansion& expansion;
        std::size_t count = 0;
        void text(const xmlChar* content) { count = sum(count, charactersIn(content)); }
        void element(const xmlNode*) {}
        void reference(const xmlNode* reference) {
            count = sum(count, expansion.charactersOf(entityOf(reference)));
        }
    } sink{*this};
    walkEntity(entity, sink);
    characters_[entity] = sink.count;
    return sink.count;
}

void EntityExpansion::add(const xmlNode* reference, const xmlNode* where) {
    total_ = sum(total_, charactersOf(entityOf(reference)));
    if (total_ <= limit_) return;
    const long line = where ? xmlGetLineNo(where) : 0;
    throw XmlEntityExpansionError(line > 0 ? static_cast<int>(line) : 1,
                                  reinterpret_cast<const char*>(reference->name), limit_, documentBytes_);
}

void EntityExpansion::countAttributes(const xmlNode* element) {
    if (element->type != XML_ELEMENT_NODE || !declaresEntities(element->doc)) return;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
        for (const xmlNode* part = attribute->children; part; part = part->next)
            if (part->type == XML_ENTITY_REF_NODE) add(part, element);
}

void EntityExpansion::countReference(const xmlNode* reference) {
    if (declaresEntities(reference->doc)) add(reference, reference->parent);
}

void EntityExpansion::countDescendants(const xmlNode* root) {
    if (!declaresEntities(root->doc)) return;
    struct CountSink {
        EntityExpansion& expansion;
        void text(const xmlChar*) {}
        void reference(const xmlNode* reference) { expansion.add(reference, reference->parent); }
        void element(const xmlNode* element) { expansion.countAttributes(element); }
    } sink{*this};
    walkDescendants(root, sink);
}

}  // namespace lantrevo
