#include "formats/XmlParse.h"

#include "formats/FormatError.h"
#include "formats/Text.h"
#include "formats/TextEncoding.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace {

constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

// The bytes up to the end of the line (from 1), its line feed included.
std::string_view throughLine(std::string_view bytes, int line) {
    std::size_t end = 0;
    for (int at = 1; at <= line; ++at) {
        end = bytes.find('\n', end);
        if (end == std::string_view::npos) return bytes;
        ++end;
    }
    return bytes.substr(0, end);
}

// A failed parse that comes from the encoding: libxml2 found the declared
// encoding unknown or the bytes not convertible, or the bytes stop fitting
// the declared encoding (UTF-8 when none is declared) at or before the line
// where the parser gave up. Throws XmlEncodingError then.
void throwIfEncodingFault(std::string_view bytes, const ErrorLog& log) {
    // Text with a UTF-16 or UTF-32 byte-order mark is told apart by libxml2.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
        bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
        return;
    // A file that does not even start like XML (an image, a spreadsheet) is
    // no document in another encoding.
    const std::size_t bom = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::string_view start = trim(bytes.substr(bom), " \t\r\n");
    if (start.empty() || start.front() != '<') return;
    const std::optional<std::string> declared = declaredXmlEncoding(bytes);
    const std::string encoding = declared.value_or("UTF-8");
    // Unless libxml2 spoke of the encoding itself, only a misfit at or before
    // the line where it gave up explains the failure: the bytes after that
    // line are not looked at.
    const std::optional<std::size_t> misfit =
        firstByteNotIn(log.encodingMessage ? bytes : throughLine(bytes, log.line), encoding);
    const int misfitLine = misfit ? lineOfOffset(bytes, *misfit) : 0;
    std::string detail;
    if (log.encodingMessage) {
        detail = *log.encodingMessage;
    } else if (misfit && misfitLine <= log.line) {
        // libxml2 reads bytes that are not UTF-8 as Latin-1 after saying so,
        // at their line; its other words would be about what follows from them.
        const bool saidSo = misfitLine == log.line &&
                            (equalsIgnoringCase(encoding, "UTF-8") || equalsIgnoringCase(encoding, "UTF8"));
        detail = saidSo ? log.message : "bytes " + bytesAt(bytes, *misfit);
    } else {
        return;
    }
    throw XmlEncodingError(misfit ? misfitLine : std::max(log.line, 1), detail, declared,
                           likelyEncoding(bytes), !log.unknownEncoding,
                           misfit ? bytesAt(bytes, *misfit) : log.encodingBytes);
}

// What a libxml2 error code tells the person; a document without content
// and one whose root is missing share one code.
XmlFault faultOf(int code, std::string_view bytes, const ErrorLog& log) {
    switch (code) {
    case XML_ERR_NO_MEMORY:
        return XmlFault::OutOfMemory;
    case XML_ERR_DOCUMENT_EMPTY:
        return trim(bytes.substr(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0), " \t\r\n").empty()
                   ? XmlFault::Empty
                   : XmlFault::RootExpected;
    case XML_ERR_DOCUMENT_END:
        return XmlFault::ContentAfterRoot;
    case XML_ERR_TAG_NAME_MISMATCH:
        return XmlFault::TagMismatch;
    case XML_ERR_LTSLASH_REQUIRED:
        return XmlFault::EndTagExpected;
    case XML_ERR_GT_REQUIRED:
        return XmlFault::StartTagUnfinished;
    case XML_ERR_TAG_NOT_FINISHED:
        return XmlFault::ElementUnfinished;
    case XML_ERR_NAME_REQUIRED:
        return XmlFault::NameExpected;
    case XML_ERR_INVALID_CHAR:
        return XmlFault::InvalidCharacter;
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
        return XmlFault::InvalidCharacterReference;
    case XML_ERR_UNDECLARED_ENTITY:
        return XmlFault::UndeclaredEntity;
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return XmlFault::EntityReferenceUnfinished;
    case XML_ERR_ENTITY_LOOP:
        return XmlFault::EntityLoop;
    case XML_ERR_NOT_WELL_BALANCED:
        return XmlFault::EntityNotBalanced;
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
        return XmlFault::AttributeValueExpected;
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        // The same code says a value is longer than the parser takes; only
        // such a value reaches past that column.
        return log.column > XML_MAX_TEXT_LENGTH ? XmlFault::ValueTooLong : XmlFault::AttributeValueUnfinished;
    case XML_ERR_INTERNAL_ERROR:
        // With a number, the depth it refuses to pass.
        return log.number > 0 ? XmlFault::TooDeep : XmlFault::PastParserLimits;
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return XmlFault::AttributeWithoutValue;
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return XmlFault::AttributeRepeated;
    case XML_ERR_LT_IN_ATTRIBUTE:
        return XmlFault::LessThanInAttribute;
    case XML_ERR_SPACE_REQUIRED:
        return XmlFault::SpaceExpected;
    case XML_ERR_EQUAL_REQUIRED:
        return XmlFault::EqualsExpected;
    case XML_ERR_COMMENT_NOT_FINISHED:
        return XmlFault::CommentUnfinished;
    case XML_ERR_CDATA_NOT_FINISHED:
        return XmlFault::CDataUnfinished;
    case XML_ERR_MISPLACED_CDATA_END:
        return XmlFault::CDataEndInText;
    case XML_ERR_PI_NOT_FINISHED:
        return XmlFault::ProcessingInstructionUnfinished;
    case XML_ERR_DOCTYPE_NOT_FINISHED:
        return XmlFault::DoctypeUnfinished;
    case XML_ERR_XMLDECL_NOT_FINISHED:
        return XmlFault::XmlDeclarationUnfinished;
    case XML_ERR_RESERVED_XML_NAME:
        return XmlFault::XmlDeclarationMisplaced;
    default:
        return XmlFault::Other;
    }
}

}  // namespace

XmlSource::XmlSource(std::string_view xml, std::string name)
    : name_(std::move(name)), memory_(xml), size_(xml.size()) {}

XmlSource::XmlSource(const std::filesystem::path& path)
    : name_(path.string()), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (!file_) throw std::system_error(errno, std::generic_category(), name_);
    struct stat info {};
    const int error = ::fstat(file_.get(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0) throw std::system_error(error, std::generic_category(), name_);
    size_ = static_cast<std::size_t>(info.st_size);
}

std::string_view XmlSource::bytes() {
    if (!file_) return memory_;
    if (read_) return *read_;
    std::string bytes;
    bytes.reserve(size_);
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file_.get(), buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), name_);
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    return *(read_ = std::move(bytes));
}

std::optional<std::string> XmlSource::declaredEncoding() {
    if (!file_ || read_) return declaredXmlEncoding(bytes());
    // The declaration opens the document: its first bytes tell, unless the
    // declaration goes on past them.
    char head[4096];
    ssize_t got;
    do got = ::pread(file_.get(), head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category(), name_);
    const std::string_view start(head, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) == size_ || start.find("?>") != std::string_view::npos)
        return declaredXmlEncoding(start);
    return declaredXmlEncoding(bytes());
}

xmlDocPtr XmlSource::parse(xmlParserCtxtPtr ctxt) {
    if (file_) {
        // libxml2 reads the descriptor from where it is and leaves it open.
        if (::lseek(file_.get(), 0, SEEK_SET) != 0)
            throw std::system_error(errno, std::generic_category(), name_);
        return xmlCtxtReadFd(ctxt, file_.get(), name_.c_str(), nullptr, kOptions);
    }
    // libxml2 takes the size as an int.
    if (memory_.size() > static_cast<std::size_t>(INT_MAX))
        throw XmlParseError(XmlFault::TooLarge, 1, "document too large for the parser");
    return xmlCtxtReadMemory(ctxt, memory_.data(), static_cast<int>(memory_.size()), name_.c_str(), nullptr,
                             kOptions);
}

void refuseFailedParse(xmlParserCtxtPtr ctxt, xmlDocPtr doc, const ErrorLog& log, XmlSource& source) {
    if (!doc || !ctxt->wellFormed || xmlDocGetRootElement(doc) == nullptr) {
        if (log.any) {
            throwIfEncodingFault(source.bytes(), log);
            const XmlFault fault = faultOf(log.code, source.bytes(), log);
            const int number = fault == XmlFault::ValueTooLong ? XML_MAX_TEXT_LENGTH : log.number;
            throw XmlParseError(fault, log.line, log.column, log.message, log.text1, log.text2, number,
                                log.code);
        }
        throw XmlParseError(faultOf(XML_ERR_DOCUMENT_EMPTY, source.bytes(), log),
                            ctxt->input ? ctxt->input->line : 1, "Document is empty");
    }
    // The parser takes UTF-8 declared as ISO-8859-1 without a word. Only
    // a document that declares such an encoding is read whole for it.
    const std::optional<std::string> declared = source.declaredEncoding();
    if (declared && isEightBitWestern(*declared))
        if (auto fault = utf8UnderEightBitDeclaration(source.bytes())) throw std::move(*fault);
}

}  // namespace lantrevo
