// The text of a loaded document's nodes with entity references resolved,
// built in one pass, and the bound on how much text a document's entity
// references may stand for. Used by the document and the element stream only.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace lantrevo {

// Appends the node's text to out: the content of a text, CDATA, comment or
// processing instruction; the text and CDATA below an element, in document
// order; the value of an attribute; what an entity reference stands for.
// Entity references are resolved wherever they are. unreadEntity, when
// given and still empty, gets the name of the first entity referenced whose
// content is outside the document (an external entity, or one the document
// never declares), which is never read and adds nothing.
void appendText(std::string& out, const xmlNode* node, std::string* unreadEntity);

// The characters a document's entity references stand for, added up as the
// references are met, each once, up to a bound set by the document's size.
// A document that declares no entity costs nothing to check.
class EntityExpansion {
public:
    // documentBytes: the size of the document as read.
    explicit EntityExpansion(std::size_t documentBytes);

    // Each adds the references of what it names; past the bound, it throws
    // XmlEntityExpansionError naming the entity whose reference crossed it.
    // The references in the element's attributes.
    void countAttributes(const xmlNode* element);
    // A reference in element content.
    void countReference(const xmlNode* reference);
    // Those in the attributes and content of every node below node.
    void countDescendants(const xmlNode* node);

    // The most characters a document of this size may have its entities
    // stand for.
    static std::size_t limitFor(std::size_t documentBytes);

private:
    void add(const xmlNode* reference, const xmlNode* where);
    std::size_t charactersOf(const xmlEntity* entity);

    std::size_t documentBytes_;
    std::size_t limit_;
    std::size_t total_ = 0;
    // What each entity stands for once expanded: worked out once per entity,
    // however often it is referenced.
    std::unordered_map<const xmlEntity*, std::size_t> characters_;
};

}  // namespace lantrevo
