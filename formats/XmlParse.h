// How every document that comes from outside is parsed, for the whole
// document and the element reader alike, so that both refuse the same
// documents with the same words: the same libxml2 options, the same input
// (memory as memory, a file read as it is needed), and the same judgement
// of a finished parse. Used by the document and the element reader only.
#pragma once

#include "formats/LibxmlQuiet.h"
#include "formats/UniqueFd.h"

#include <libxml/parser.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

struct EntityNotes;

// The document's bytes: held in memory by the caller, or a file that is read
// as the parser needs it and read again whole only when a fault must be
// looked for in its bytes.
class XmlSource {
public:
    // xml must outlive the source; name is the document's URL.
    XmlSource(std::string_view xml, std::string name);
    // Opens the file. Throws std::system_error when it cannot be read (a
    // directory included).
    explicit XmlSource(const std::filesystem::path& path);
    // Reads the open file file; name names it in errors. Throws
    // std::system_error as the constructor above does.
    XmlSource(UniqueFd file, std::string name);

    const std::string& name() const { return name_; }
    std::size_t size() const { return size_; }
    // The whole document's bytes, read from the file on the first call.
    std::string_view bytes();
    // The encoding the XML declaration names, as declaredXmlEncoding.
    std::optional<std::string> declaredEncoding();
    // Whether the bytes hold UTF-8 characters, as firstUtf8Character tells:
    // a file is read a chunk at a time, and only until a byte shows it is
    // not UTF-8, never whole.
    bool holdsUtf8Characters();

    // Parses the document in ctxt, with the options every outside document
    // is read with: no network, no DTD loading, no entity substitution,
    // white space between elements dropped. Without XML_PARSE_HUGE, libxml2
    // refuses entity loops and exponential expansion. The document libxml2
    // built, when it built one, is the caller's.
    xmlDocPtr parse(xmlParserCtxtPtr ctxt);
    // What the parse met of the document's entities: the declarations of
    // its own DTD and the references it looked up, enough to tell why the
    // parser refused to expand one. Nothing before the parse.
    const EntityNotes* entityNotes() const { return entities_.get(); }

    ~XmlSource();
    XmlSource(const XmlSource&) = delete;
    XmlSource& operator=(const XmlSource&) = delete;

private:
    std::string name_;
    std::string_view memory_;
    UniqueFd file_;  // none for a document in memory
    std::size_t size_ = 0;
    std::optional<std::string> read_;
    std::unique_ptr<EntityNotes> entities_;
};

// Throws what a document that the finished parse in ctxt leaves refused
// throws: XmlParseError for one that is not well-formed or has no root
// element, XmlEncodingError when that comes from its encoding, or when it
// declares an 8-bit Western encoding and holds UTF-8. Returns for a document
// that may be read. log: what libxml2 reported during the parse.
void refuseFailedParse(xmlParserCtxtPtr ctxt, xmlDocPtr doc, const ErrorLog& log, XmlSource& source);

struct ParserContextFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextFree>;

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

}  // namespace lantrevo
