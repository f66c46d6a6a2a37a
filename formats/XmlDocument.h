// An XML document over libxml2, as a tree: load one that comes from outside
// safely, select and read its elements.
//
// All text crossing this interface is UTF-8.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace lantrevo {

class XmlSource;

// A node of a loaded document: a light handle, valid while its document
// lives. A default-made node is "none".
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(_xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    // An element's qualified name; "#text", "#cdata-section" or "#comment"
    // for those; a processing instruction's target, as the DOM names it.
    std::string name() const;
    // Whether the node is an element: a processing instruction may have an
    // element's name (<?time-tables x?>) and still is none.
    bool isElement() const;

    // The attribute's value with references resolved; nothing when absent.
    // unreadEntity, when given and empty, gets the name of the first entity
    // the value references whose content is outside the document (external,
    // or declared only in an external DTD): it is never read, and the value
    // lacks it.
    std::optional<std::string> attribute(std::string_view name, std::string* unreadEntity = nullptr) const;
    std::size_t attributeCount() const;

    // Children in order: elements and text that is not only white space
    // (comments, processing instructions and CDATA count as well).
    std::vector<XmlNode> childNodes() const;
    // The first of childNodes(), or none.
    XmlNode firstChild() const;
    // The node's own text and that of all its descendants, in document
    // order, references resolved; unreadEntity as for attribute().
    std::string text(std::string* unreadEntity = nullptr) const;

    // Elements matching a relative path of element names ("a/b").
    std::vector<XmlNode> selectNodes(std::string_view relativePath) const;
    // The first child element with this name, or none.
    XmlNode selectSingleNode(std::string_view childName) const;

private:
    _xmlNode* node_ = nullptr;
};

class XmlDocument {
public:
    // Loads and parses the file: no network, no DTD loading, no entity
    // substitution, white space between elements dropped. A file that is not
    // well-formed throws XmlParseError with the line and libxml2's message,
    // and XmlEncodingError when that comes from bytes that are not in the
    // declared encoding, or from an unknown one. A document declared in an
    // 8-bit Western encoding whose bytes are UTF-8 is refused the same way,
    // although libxml2 would read it. A document whose entity references
    // stand for far more text than the document holds
    // (EntityExpansion::limitFor) throws XmlEntityExpansionError. A file that
    // cannot be read throws std::system_error. libxml2 prints nothing.
    static std::unique_ptr<XmlDocument> load(const std::filesystem::path& path);
    // Parses a document held in memory; name is the document's URL.
    static std::unique_ptr<XmlDocument> parse(std::string_view xml, const std::string& name);

    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    XmlNode documentElement() const;
    // Elements matching an absolute path of element names ("/a/b/c"), in
    // document order; empty when nothing matches.
    std::vector<XmlNode> selectNodes(std::string_view absolutePath) const;

private:
    static std::unique_ptr<XmlDocument> read(XmlSource& source);
    explicit XmlDocument(_xmlDoc* doc);
    _xmlDoc* doc_;
};

}  // namespace lantrevo
