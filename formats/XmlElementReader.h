// Reading an XML document once, element by element, in little memory: each
// element is shown to a visitor as its start tag and its end tag are read,
// and freed at its end unless the visitor keeps its subtree. The document
// is parsed as XmlDocument parses it (same options, same input, same
// judgement), so a document one refuses the other refuses with the same
// error.
#pragma once

#include "formats/XmlDocument.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lantrevo {

class XmlElementVisitor {
public:
    virtual ~XmlElementVisitor() = default;
    // A start tag was read: depth 0 is the root, name as written, prefix
    // included. element has its attributes, not yet its children; valid
    // during the call. Return true to keep its whole subtree for
    // endElement; the elements inside a kept subtree are not shown.
    virtual bool startElement(int depth, std::string_view name, XmlNode element) = 0;
    // Its end tag was read: element with its whole subtree when
    // startElement kept it, otherwise without its child elements; valid
    // during the call.
    virtual void endElement(int /*depth*/, std::string_view /*name*/, XmlNode /*element*/) {}
    // An entity reference was read in the content of the element at depth
    // (not one in an attribute value, nor one to a predefined entity such
    // as "&amp;", which is text): name without '&' and ';'. What the entity
    // stands for is not shown, not even the elements it holds.
    virtual void entityReference(int /*depth*/, std::string_view /*name*/) {}

protected:
    // During startElement, the offset in the document's bytes of the start
    // tag's closing '>' (or of the '/' of "/>"); during endElement, the
    // offset just past the end tag (or past "/>").
    static std::uint64_t tagEndOffset();
};

// Reads the whole document, showing each element to visitor in document
// order. Throws what XmlDocument::load and XmlDocument::parse throw for the
// same document (XmlParseError, XmlEncodingError, XmlEntityExpansionError,
// std::system_error), once the whole document has been read: the visitor
// may have seen elements of a document that is then refused. An exception
// the visitor throws stops the reading and comes out as it is.
void readXmlElements(const std::filesystem::path& path, XmlElementVisitor& visitor);
// The same for the open file fd, which stays open; name names it in errors.
// Reads it from its start, whatever its offset.
void readXmlElements(int fd, const std::filesystem::path& name, XmlElementVisitor& visitor);
// The same for a document held in memory; name is the document's URL.
void readXmlElements(std::string_view xml, const std::string& name, XmlElementVisitor& visitor);

}  // namespace lantrevo
