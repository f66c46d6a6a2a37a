// Replacing the root element's children of one name in a document's own
// bytes: every other byte is copied as it is (its line ends, quotes,
// references, comments, declarations), the old children are left out with
// the blank run that leads to each, and the new child is written last in the
// root, laid out as the root's other children are.
#pragma once

#include "formats/XmlElementReader.h"
#include "formats/XmlWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lantrevo {

struct RootChildSplice {
    std::string rootName;
    std::uint64_t size = 0;  // of the document, in bytes
    // Byte ranges [first, second) left out, in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> removed;
    // Where the new child goes; before it, the line end and indentation that
    // lead to it (ASCII, written in the document's encoding).
    std::uint64_t insertAt = 0;
    std::string leadIn;
    // After it, for a root written "<root/>": the line end and the end tag
    // that the root needs now (its "/" is among the removed bytes).
    std::string leadOut;
    XmlLayout layout;
    // The encoding to write the child in, as XmlWriter takes it.
    std::string encoding;
};

// Reads the whole document as readXmlElements does (and refuses it as it
// would), and plans the replacement of the root's children named childName.
// Throws XmlSpliceError for a well-formed document whose bytes cannot be
// kept around the new child: for its encoding, or for an entity reference
// among the root's children.
// alsoShow, when given, is shown every element on the way, as
// readXmlElements shows them (its startElement cannot keep a subtree), so
// that one reading serves the plan and what else the caller reads.
RootChildSplice planRootChildReplacement(const std::filesystem::path& document, std::string_view childName,
                                         XmlElementVisitor* alsoShow = nullptr);
// The same for the open file fd, which stays open; name names it in errors.
RootChildSplice planRootChildReplacement(int fd, const std::filesystem::path& name,
                                         std::string_view childName, XmlElementVisitor* alsoShow = nullptr);
RootChildSplice planRootChildReplacement(std::string_view xml, const std::string& name,
                                         std::string_view childName, XmlElementVisitor* alsoShow = nullptr);

// Reads of a document's bytes: up to size of them from offset into buffer,
// fewer only at its end. Throws std::system_error when a file cannot be read.
using ByteReader = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;
// Those of a document in memory, which must outlive the reader.
ByteReader bytesOfMemory(std::string_view bytes);
// Those of an open file, which must stay open; path names it in errors.
ByteReader bytesOfFile(int fd, const std::filesystem::path& path);

// Writes the document as the plan has it to out, a chunk at a time:
// readAt gives the document's bytes; writeChild writes the new child with
// the writer it is given. Throws what they throw.
void writeSplicedDocument(const RootChildSplice& plan, const ByteReader& readAt,
                          const std::function<void(std::string_view)>& out,
                          const std::function<void(XmlWriter&)>& writeChild);

}  // namespace lantrevo
