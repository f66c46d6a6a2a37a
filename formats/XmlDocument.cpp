/*
 * Wraps a parsed libxml2 tree as an owning XmlDocument and lightweight XmlNode handles into it.
 * read() parses an XmlSource with libxml2's messages routed to a log, then counts every entity
 * reference in the root's attributes and below before returning the document, so a document whose
 * references stand for too much text throws before any value is read. Attribute values and text
 * resolve references through appendText. Path selection splits "a/b" on '/' and walks element
 * children one step at a time, matching names as written, prefix included.
 */
#include "formats/XmlDocument.h"

#include "formats/LibxmlQuiet.h"
#include "formats/XmlContent.h"
#include "formats/XmlParse.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <new>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

std::string fromXml(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// XML white space only: such text between elements is layout, not content.
bool isBlankText(const xmlNode* node) {
    // Only text nodes qualify, so a CDATA section of blanks is still content and counts as a
    // child.
    if (node->type != XML_TEXT_NODE) return false;
    // Null or empty content also counts as blank, so such a text node is not a child.
    for (const xmlChar* c = node->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return false;
    return true;
}

bool countsAsChild(const xmlNode* node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        return true;
    case XML_TEXT_NODE:
        return !isBlankText(node);
    // Attributes, declarations and any other node type are never children.
    default:
        return false;
    }
}

// Element and attribute names as written, prefix included.
std::string qualifiedName(const xmlNode* node) {
    std::string name = fromXml(node->name);
    if (node->ns && node->ns->prefix) name = fromXml(node->ns->prefix) + ":" + name;
    return name;
}

// Compared as written, prefix included; only a prefixed name is put together.
bool hasName(const xmlNode* node, std::string_view name) {
    // An unprefixed name is compared without building a string; a prefixed element matches only a
    // step written with that same prefix.
    if (node->ns && node->ns->prefix) return qualifiedName(node) == name;
    return reinterpret_cast<const char*>(node->name) == name;
}

bool isElementNamed(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && hasName(node, name);
}

// Always yields at least one step: "a/b" gives {"a","b"}, "a//b" gives {"a","","b"}, "a/" ends
// with an empty step and "" gives one empty step.
std::vector<std::string_view> splitSteps(std::string_view path) {
    std::vector<std::string_view> steps;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = path.find('/', begin);
        steps.push_back(
            path.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return steps;
        begin = end + 1;
    }
}

// Each step keeps the element children of the previous step's nodes that
// bear its name. The nodes of a step are in document order and none contains
// another, so their children, taken in turn, are in document order too; every
// node is looked at once.
std::vector<XmlNode> walkSteps(std::vector<xmlNode*> current, const std::vector<std::string_view>& steps,
                               std::size_t first) {
    for (std::size_t i = first; i < steps.size() && !current.empty(); ++i) {
        // An empty step matches nothing: it does not stand for any depth.
        if (steps[i].empty()) return {};
        std::vector<xmlNode*> next;
        for (xmlNode* parent : current)
            for (xmlNode* child = parent->children; child; child = child->next)
                if (isElementNamed(child, steps[i])) next.push_back(child);
        current = std::move(next);
    }
    return {current.begin(), current.end()};
}

std::vector<XmlNode> selectAbsolute(xmlDoc* doc, std::string_view path) {
    // Needs '/' plus at least one character, so "/" alone selects nothing; "/a/b" becomes steps
    // {"a","b"}.
    if (doc == nullptr || path.size() < 2 || path.front() != '/') return {};
    const auto steps = splitSteps(path.substr(1));
    xmlNode* root = xmlDocGetRootElement(doc);
    // The first step names the root element itself, so walking starts at step 1.
    if (root == nullptr || !isElementNamed(root, steps.front())) return {};
    return walkSteps({root}, steps, 1);
}

}  // namespace

// ---------------------------------------------------------------- XmlNode

std::string XmlNode::name() const {
    if (!node_) return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(node_);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    default:
        return fromXml(node_->name);
    }
}

bool XmlNode::isElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }

std::optional<std::string> XmlNode::attribute(std::string_view name, std::string* unreadEntity) const {
    if (!node_ || node_->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttr* attr = node_->properties; attr; attr = attr->next) {
        // The attribute is passed on as a node; appendText walks its children, which hold the
        // value's text and references. Only the first attribute with this name is returned.
        if (!hasName(reinterpret_cast<xmlNode*>(attr), name)) continue;
        // The value keeps the entity references that are not substituted at
        // load; they are resolved here.
        std::string value;
        appendText(value, reinterpret_cast<xmlNode*>(attr), unreadEntity);
        return value;
    }
    return std::nullopt;
}

std::size_t XmlNode::attributeCount() const {
    std::size_t count = 0;
    if (node_ && node_->type == XML_ELEMENT_NODE)
        for (xmlAttr* attr = node_->properties; attr; attr = attr->next) ++count;
    return count;
}

std::vector<XmlNode> XmlNode::childNodes() const {
    std::vector<XmlNode> children;
    // An attribute reports no children, although its value is held in child nodes.
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return children;
    for (xmlNode* child = node_->children; child; child = child->next)
        if (countsAsChild(child)) children.emplace_back(child);
    return children;
}

XmlNode XmlNode::firstChild() const {
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return {};
    for (xmlNode* child = node_->children; child; child = child->next)
        if (countsAsChild(child)) return XmlNode(child);
    return {};
}

std::string XmlNode::text(std::string* unreadEntity) const {
    std::string text;
    appendText(text, node_, unreadEntity);
    return text;
}

std::vector<XmlNode> XmlNode::selectNodes(std::string_view relativePath) const {
    if (!node_ || relativePath.empty()) return {};
    // A path that starts with '/' ignores this node and selects from the document's root.
    if (relativePath.front() == '/') return selectAbsolute(node_->doc, relativePath);
    // Starts at step 0 from this node: "b/c" from a takes a's b children, then their c children.
    return walkSteps({node_}, splitSteps(relativePath), 0);
}

XmlNode XmlNode::selectSingleNode(std::string_view childName) const {
    if (!node_) return {};
    // Only direct children are searched, and childName is not split on '/'.
    for (xmlNode* child = node_->children; child; child = child->next)
        if (isElementNamed(child, childName)) return XmlNode(child);
    return {};
}

// ---------------------------------------------------------------- XmlDocument

std::unique_ptr<XmlDocument> XmlDocument::load(const fs::path& path) {
    XmlSource source(path);
    return read(source);
}

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string_view xmlText, const std::string& name) {
    XmlSource source(xmlText, name);
    return read(source);
}

std::unique_ptr<XmlDocument> XmlDocument::read(XmlSource& source) {
    ErrorLog log;
    QuietLibxml quiet(log);
    ParserContext ctxt(xmlNewParserCtxt());
    // A null context means libxml2 could not allocate one.
    if (!ctxt) throw std::bad_alloc();
    log.mainContext = ctxt.get();
    DocPtr doc(source.parse(ctxt.get()));
    refuseFailedParse(ctxt.get(), doc.get(), log, source);
    // Every reference the tree keeps, counted before any value is read.
    EntityExpansion expansion(source.size());
    // countDescendants covers only nodes below the root, so the root's own attributes are counted
    // here.
    expansion.countAttributes(xmlDocGetRootElement(doc.get()));
    expansion.countDescendants(xmlDocGetRootElement(doc.get()));
    // The tree is released from DocPtr only after counting, so a throw above still frees it.
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc.release()));
}

XmlDocument::XmlDocument(_xmlDoc* doc) : doc_(doc) {}

// Every XmlNode taken from this document points into the tree freed here and must not be used
// afterwards.
XmlDocument::~XmlDocument() { xmlFreeDoc(doc_); }

XmlNode XmlDocument::documentElement() const { return XmlNode(xmlDocGetRootElement(doc_)); }

std::vector<XmlNode> XmlDocument::selectNodes(std::string_view absolutePath) const {
    return selectAbsolute(doc_, absolutePath);
}

}  // namespace lantrevo
