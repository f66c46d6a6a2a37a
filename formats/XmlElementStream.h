// Reading an XML document in one pass, element by element, in little memory:
// libxml2's streaming reader with the same safe options as XmlDocument::load
// (no network, no DTD loading, no entity substitution, libxml2 quiet). Only
// the element being looked at, and the one being expanded, are in memory.
#pragma once

#include "formats/XmlDocument.h"

#include <filesystem>
#include <memory>
#include <string_view>

struct _xmlTextReader;

namespace lantrevo {

class XmlElementStream {
public:
    // Opens the file. Throws std::system_error when it cannot be read.
    explicit XmlElementStream(const std::filesystem::path& path);
    // Reads a document held in memory, which must outlive the stream; name
    // is the document's URL.
    XmlElementStream(std::string_view xml, const std::filesystem::path& name);
    ~XmlElementStream();
    XmlElementStream(const XmlElementStream&) = delete;
    XmlElementStream& operator=(const XmlElementStream&) = delete;

    // Moves to the start of the next element in document order, or past the
    // subtree of one that was expanded. False at the end of a well-formed
    // document; a document that is not well-formed throws XmlParseError, at
    // the latest when the end is reached, and one XmlDocument::load would
    // refuse for its encoding throws XmlEncodingError there. One whose
    // entity references stand for too much text throws
    // XmlEntityExpansionError as soon as they do, as XmlDocument::load would.
    bool next();

    // The current element: its depth (0 for the root) and its name as
    // written, prefix included; valid as long as the stream.
    int depth() const;
    std::string_view name() const { return name_; }

    // The current element with its attributes, as a loaded document gives it;
    // its children are not read yet. Valid until next().
    XmlNode element() const;
    // The current element with its whole subtree, as a loaded document gives
    // it. Valid until next(), which then goes on after the subtree.
    XmlNode expand();

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::filesystem::path path_;
    std::string_view xml_;  // the document, when it is read from memory
    std::string_view name_;
    bool expanded_ = false;
};

}  // namespace lantrevo
