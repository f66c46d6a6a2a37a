#include "formats/XmlElementStream.h"

#include "formats/FormatError.h"
#include "formats/LibxmlQuiet.h"
#include "formats/TextEncoding.h"
#include "formats/XmlContent.h"

#include <libxml/xmlreader.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {

struct XmlElementStream::Reader {
    xmlTextReaderPtr reader = nullptr;
    // Once asked for, the document is ours to free, not the reader's.
    xmlDocPtr document = nullptr;
    int fd = -1;
    ErrorLog log;
    // For the stream's whole life: set up once, not for every element.
    std::optional<QuietLibxml> quiet;
    // Every reference the stream passes, counted as the whole document's
    // tree would count it, before any value that holds it is read.
    std::optional<EntityExpansion> expansion;

    ~Reader() {
        if (reader) xmlFreeTextReader(reader);
        if (document) xmlFreeDoc(document);
        if (fd >= 0) ::close(fd);
    }

    [[noreturn]] void fail() const {
        if (log.any) throw XmlParseError(log.line, log.message);
        throw XmlParseError(1, "Document is empty");
    }

    // As XmlDocument::load, a document that declares an 8-bit Western
    // encoding but holds UTF-8 is refused. Only such documents are read
    // again, whole, once the stream has reached their end. xml: the
    // document, when it is in memory.
    void refuseUtf8UnderEightBitDeclaration(const std::filesystem::path& path, std::string_view xml) const {
        const auto* declared = reinterpret_cast<const char*>(document->encoding);
        if (!declared || !isEightBitWestern(declared)) return;
        if (fd < 0) {
            if (auto fault = utf8UnderEightBitDeclaration(xml)) throw std::move(*fault);
            return;
        }
        std::string bytes;
        char buffer[1 << 16];
        for (off_t offset = 0;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::system_error(errno, std::generic_category(), path.string());
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
        if (auto fault = utf8UnderEightBitDeclaration(bytes)) throw std::move(*fault);
    }
};

XmlElementStream::XmlElementStream(const std::filesystem::path& path)
    : reader_(std::make_unique<Reader>()), path_(path) {
    reader_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (reader_->fd < 0 || ::fstat(reader_->fd, &info) != 0)
        throw std::system_error(errno, std::generic_category(), path.string());
    reader_->expansion.emplace(static_cast<std::size_t>(info.st_size));
    reader_->quiet.emplace(reader_->log);
    // As XmlDocument::load: entity references stay, nothing outside the file
    // is read, and libxml2 refuses entity loops and exponential expansion.
    reader_->reader =
        xmlReaderForFd(reader_->fd, path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (reader_->reader == nullptr) throw std::bad_alloc();
}

XmlElementStream::XmlElementStream(std::string_view xml, const std::filesystem::path& name)
    : reader_(std::make_unique<Reader>()), path_(name), xml_(xml) {
    // libxml2 takes the size as an int; XmlDocument::parse refuses the same
    // documents in the person's words.
    if (xml.size() > static_cast<std::size_t>(INT_MAX)) throw XmlParseError(1, "document too large");
    reader_->expansion.emplace(xml.size());
    reader_->quiet.emplace(reader_->log);
    reader_->reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), name.c_str(), nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (reader_->reader == nullptr) throw std::bad_alloc();
}

XmlElementStream::~XmlElementStream() = default;

bool XmlElementStream::next() {
    xmlTextReaderPtr reader = reader_->reader;
    int result = expanded_ ? xmlTextReaderNext(reader) : xmlTextReaderRead(reader);
    expanded_ = false;
    bool sawElement = false;
    while (result == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_ELEMENT) {
            sawElement = true;
            reader_->expansion->countAttributes(xmlTextReaderCurrentNode(reader));
            break;
        }
        if (type == XML_READER_TYPE_ENTITY_REFERENCE)
            reader_->expansion->countReference(xmlTextReaderCurrentNode(reader));
        result = xmlTextReaderRead(reader);
    }
    if (result < 0 || reader_->log.any) reader_->fail();
    if (!sawElement) {
        // The end: a document without a root element is no document.
        reader_->document = xmlTextReaderCurrentDoc(reader);
        if (reader_->document == nullptr) reader_->fail();
        reader_->refuseUtf8UnderEightBitDeclaration(path_, xml_);
        return false;
    }
    // The reader's names live in its dictionary as long as the reader does.
    const xmlChar* name = xmlTextReaderConstName(reader);
    name_ = name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
    return true;
}

int XmlElementStream::depth() const { return xmlTextReaderDepth(reader_->reader); }

XmlNode XmlElementStream::element() const { return XmlNode(xmlTextReaderCurrentNode(reader_->reader)); }

XmlNode XmlElementStream::expand() {
    xmlNodePtr node = xmlTextReaderExpand(reader_->reader);
    if (node == nullptr || reader_->log.any) reader_->fail();
    // next() goes on after the subtree and never sees what is in it.
    reader_->expansion->countDescendants(node);
    expanded_ = true;
    return XmlNode(node);
}

}  // namespace lantrevo
