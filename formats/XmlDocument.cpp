#include "formats/XmlDocument.h"

#include "formats/AtomicFile.h"
#include "formats/FormatError.h"
#include "formats/LibxmlQuiet.h"
#include "formats/Text.h"
#include "formats/TextEncoding.h"
#include "formats/UniqueFd.h"
#include "formats/XmlContent.h"
#include "formats/XmlParse.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <system_error>

namespace lantrevo {

namespace fs = std::filesystem;

namespace {

const xmlChar* xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string fromXml(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// XML white space only: such text between elements is layout, not content.
bool isBlankText(const xmlNode* node) {
    if (node->type != XML_TEXT_NODE) return false;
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
    if (node->ns && node->ns->prefix) return qualifiedName(node) == name;
    return reinterpret_cast<const char*>(node->name) == name;
}

bool isElementNamed(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && hasName(node, name);
}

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
    if (doc == nullptr || path.size() < 2 || path.front() != '/') return {};
    const auto steps = splitSteps(path.substr(1));
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !isElementNamed(root, steps.front())) return {};
    return walkSteps({root}, steps, 1);
}

void requireNode(const xmlNode* node, const char* operation) {
    if (node == nullptr)
        throw FormatError(std::string("Operación '") + operation + "' sobre un nodo XML inexistente");
}

// The value with "?" for each character that XML 1.0 cannot hold, not even
// as a character reference: the C0 controls other than tab, line feed and
// carriage return (NUL included), U+FFFE and U+FFFF. libxml2 would write
// them as they are, and the saved document would not load again. Table text
// reaches the document through here, and a table may hold any byte.
std::string xmlCharacters(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool control = static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8.
        const bool nonCharacter = c == '\xEF' && i + 2 < value.size() && value[i + 1] == '\xBF' &&
                                  (value[i + 2] == '\xBE' || value[i + 2] == '\xBF');
        if (nonCharacter) i += 2;
        text += control || nonCharacter ? '?' : c;
    }
    return text;
}

// Where the serialised document goes: a callback that takes each chunk and
// says whether it was written.
using Sink = std::function<bool(const char*, std::size_t)>;

int writeToSink(void* context, const char* buffer, int length) {
    auto& sink = *static_cast<Sink*>(context);
    return length < 0 || !sink(buffer, static_cast<std::size_t>(length)) ? -1 : length;
}

// Streams the document, indented, in its declared encoding (UTF-8 when it
// declares none) without holding a second copy of it in memory. Characters
// the encoding lacks are written as character references by libxml2.
bool dumpDocument(xmlDoc* doc, Sink sink, std::string& why) {
    ErrorLog log;
    QuietLibxml quiet(log);
    const char* encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(writeToSink, nullptr, &sink, encoding, XML_SAVE_FORMAT);
    if (ctxt == nullptr) {
        why = std::string("no se puede escribir en la codificación ") + encoding;
        return false;
    }
    const long written = xmlSaveDoc(ctxt, doc);
    const int closed = xmlSaveClose(ctxt);
    if (written < 0 || closed < 0) {
        why = log.any ? log.message : std::string("error de escritura");
        return false;
    }
    return true;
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

std::optional<std::string> XmlNode::attribute(std::string_view name, std::string* unreadEntity) const {
    if (!node_ || node_->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttr* attr = node_->properties; attr; attr = attr->next) {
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
    if (relativePath.front() == '/') return selectAbsolute(node_->doc, relativePath);
    return walkSteps({node_}, splitSteps(relativePath), 0);
}

XmlNode XmlNode::selectSingleNode(std::string_view childName) const {
    if (!node_) return {};
    for (xmlNode* child = node_->children; child; child = child->next)
        if (isElementNamed(child, childName)) return XmlNode(child);
    return {};
}

void XmlNode::setAttribute(std::string_view name, std::string_view value) {
    requireNode(node_, "setAttribute");
    if (node_->type != XML_ELEMENT_NODE)
        throw FormatError("Solo un elemento XML puede recibir el atributo '" + std::string(name) + "'");
    // xmlSetProp keeps an existing attribute in its place and takes the value
    // as plain text, escaping it when the document is written.
    if (xmlSetProp(node_, xml(std::string(name)), xml(xmlCharacters(value))) == nullptr)
        throw FormatError("No se puede asignar el atributo XML '" + std::string(name) + "'");
}

XmlNode XmlNode::appendChild(XmlNode child) {
    requireNode(node_, "appendChild");
    requireNode(child.node_, "appendChild");
    if (child.node_->doc != node_->doc)
        throw FormatError("No se puede añadir al documento XML un nodo de otro documento");
    for (xmlNode* ancestor = node_; ancestor; ancestor = ancestor->parent)
        if (ancestor == child.node_)
            throw FormatError("No se puede añadir un elemento XML dentro de sí mismo");
    xmlUnlinkNode(child.node_);
    xmlNode* added = xmlAddChild(node_, child.node_);
    if (added == nullptr) throw FormatError("No se puede añadir el nodo XML '" + child.name() + "'");
    return XmlNode(added);
}

void XmlNode::removeChild(XmlNode child) {
    requireNode(node_, "removeChild");
    requireNode(child.node_, "removeChild");
    if (child.node_->parent != node_)
        throw FormatError("El nodo XML '" + child.name() + "' no es hijo de '" + name() + "'");
    xmlUnlinkNode(child.node_);
    xmlFreeNode(child.node_);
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
    if (!ctxt) throw std::bad_alloc();
    log.mainContext = ctxt.get();
    DocPtr doc(source.parse(ctxt.get()));
    refuseFailedParse(ctxt.get(), doc.get(), log, source);
    // Every reference the tree keeps, counted before any value is read.
    EntityExpansion expansion(source.size());
    expansion.countAttributes(xmlDocGetRootElement(doc.get()));
    expansion.countDescendants(xmlDocGetRootElement(doc.get()));
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc.release()));
}

// New elements wait under the nursery, an element outside the tree, until
// appendChild moves them: those never appended are freed with it, and no
// bookkeeping is needed per element.
XmlDocument::XmlDocument(_xmlDoc* doc)
    : doc_(doc), nursery_(xmlNewDocNode(doc, nullptr, BAD_CAST "nursery", nullptr)) {
    if (nursery_ == nullptr) {
        xmlFreeDoc(doc_);
        throw std::bad_alloc();
    }
}

XmlDocument::~XmlDocument() {
    xmlFreeNode(nursery_);
    xmlFreeDoc(doc_);
}

XmlNode XmlDocument::documentElement() const { return XmlNode(xmlDocGetRootElement(doc_)); }

std::vector<XmlNode> XmlDocument::selectNodes(std::string_view absolutePath) const {
    return selectAbsolute(doc_, absolutePath);
}

XmlNode XmlDocument::createElement(std::string_view name) {
    xmlNode* node = xmlNewDocNode(doc_, nullptr, xml(std::string(name)), nullptr);
    if (node == nullptr) throw FormatError("No se puede crear el elemento XML '" + std::string(name) + "'");
    xmlAddChild(nursery_, node);
    return XmlNode(node);
}

std::string XmlDocument::serialize() const {
    std::string text;
    std::string why;
    const auto append = [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
    };
    if (!dumpDocument(doc_, append, why)) throw FormatError(why);
    return text;
}

UniqueFd XmlDocument::save(const fs::path& path) const {
    return replaceFile(path, [&](const ByteSink& sink) {
        // libxml2 is told of a failed write; the error itself is kept here.
        std::optional<std::system_error> writeError;
        const auto toFile = [&](const char* data, std::size_t size) {
            try {
                sink(std::string_view(data, size));
            } catch (const std::system_error& e) {
                writeError = e;
                return false;
            }
            return true;
        };
        std::string why;
        if (!dumpDocument(doc_, toFile, why)) {
            if (writeError) throw *writeError;
            throw FormatError(why);
        }
    });
}

}  // namespace lantrevo
