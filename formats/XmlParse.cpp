#include "formats/XmlParse.h"

#include "formats/FormatError.h"
#include "formats/Text.h"
#include "formats/TextEncoding.h"
#include "formats/XmlContent.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {

// The internal general entities a document declares, with their text as
// the parser keeps it (parameter entities and character references
// replaced, references to general entities left as "&name;"), and the
// entities the parser looked up in the document itself, each once, in order.
struct EntityNotes {
    const void* mainContext = nullptr;
    std::unordered_map<std::string, std::string> declared;
    std::vector<std::string> lookedUp;
    std::unordered_set<std::string> seen;
};

namespace {

constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

// The parse's notes, and libxml2's own handlers the ones below wrap.
struct NoteTaking {
    EntityNotes* notes = nullptr;
    entityDeclSAXFunc entityDecl = nullptr;
    getEntitySAXFunc getEntity = nullptr;
    externalSubsetSAXFunc externalSubset = nullptr;
};

thread_local NoteTaking* noteTaking = nullptr;

void noteEntityDeclaration(void* ctx, const xmlChar* name, int type, const xmlChar* publicId,
                           const xmlChar* systemId, xmlChar* content) {
    NoteTaking& n = *noteTaking;
    if (n.entityDecl) n.entityDecl(ctx, name, type, publicId, systemId, content);
    // The first declaration of a name is the one that holds.
    if (type == XML_INTERNAL_GENERAL_ENTITY && name && content)
        n.notes->declared.emplace(reinterpret_cast<const char*>(name),
                                  reinterpret_cast<const char*>(content));
}

xmlEntityPtr noteEntityLookUp(void* ctx, const xmlChar* name) {
    NoteTaking& n = *noteTaking;
    xmlEntityPtr entity = n.getEntity ? n.getEntity(ctx, name) : nullptr;
    // Each entity is noted once: a document may reference one a million times.
    if (ctx == n.notes->mainContext && name &&
        n.notes->seen.emplace(reinterpret_cast<const char*>(name)).second)
        n.notes->lookedUp.emplace_back(reinterpret_cast<const char*>(name));
    return entity;
}

// Called once the internal subset is read, whether or not an external one
// is named: the parser looks up each entity it declares, which the
// document itself does not reference.
void noteEndOfDeclarations(void* ctx, const xmlChar* name, const xmlChar* externalId,
                           const xmlChar* systemId) {
    NoteTaking& n = *noteTaking;
    if (n.externalSubset) n.externalSubset(ctx, name, externalId, systemId);
    if (ctx != n.notes->mainContext) return;
    n.notes->lookedUp.clear();
    n.notes->seen.clear();
}

// What the declared entities stand for, worked out from their texts: the
// characters each expands to, and whether its references lead back to it.
class EntityGraph {
public:
    explicit EntityGraph(const EntityNotes& notes) : notes_(notes) {}

    // Characters, up to SIZE_MAX; an entity in a loop counts as none.
    std::size_t characters(const std::string& name) {
        walk(name);
        return characters_[name];
    }

    // Whether expanding the entity would come back to an entity still
    // being expanded.
    bool reachesLoop(const std::string& name) {
        walk(name);
        return loops_[name];
    }

private:
    enum class State { Open, Done };

    // Depth first over the references, as a stack: an entity may nest as
    // deep as the document's declarations go.
    void walk(const std::string& root) {
        if (state_.count(root)) return;
        struct Frame {
            std::string name;
            std::vector<std::string> references;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        const auto open = [&](const std::string& name) {
            state_[name] = State::Open;
            Frame frame{name, {}, 0};
            characters_[name] = 0;
            loops_[name] = false;
            const auto declared = notes_.declared.find(name);
            if (declared != notes_.declared.end())
                characters_[name] = readText(declared->second, frame.references);
            stack.push_back(std::move(frame));
        };
        open(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.references.size()) {
                state_[frame.name] = State::Done;
                const std::string done = frame.name;
                stack.pop_back();
                if (!stack.empty()) {
                    characters_[stack.back().name] = sum(characters_[stack.back().name], characters_[done]);
                    if (loops_[done]) loops_[stack.back().name] = true;
                }
                continue;
            }
            const std::string reference = frame.references[frame.next++];
            const auto known = state_.find(reference);
            if (known == state_.end()) {
                open(reference);
            } else if (known->second == State::Open) {
                loops_[frame.name] = true;
            } else {
                characters_[frame.name] = sum(characters_[frame.name], characters_[reference]);
                if (loops_[reference]) loops_[frame.name] = true;
            }
        }
    }

    // The characters of text itself, references to declared general
    // entities apart, which go to references; a character reference and a
    // predefined entity count as one character, an undeclared one as none.
    std::size_t readText(std::string_view text, std::vector<std::string>& references) const {
        std::size_t count = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '&') {
                const std::size_t end = text.find(';', at);
                if (end != std::string_view::npos) {
                    const std::string name(text.substr(at + 1, end - at - 1));
                    at = end;
                    if (notes_.declared.count(name))
                        references.push_back(name);
                    else if (!name.empty() && (name[0] == '#' || isPredefined(name)))
                        ++count;
                    continue;
                }
            }
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
        }
        return count;
    }

    static bool isPredefined(const std::string& name) {
        return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
    }

    static std::size_t sum(std::size_t a, std::size_t b) { return b > SIZE_MAX - a ? SIZE_MAX : a + b; }

    const EntityNotes& notes_;
    std::unordered_map<std::string, State> state_;
    std::unordered_map<std::string, std::size_t> characters_;
    std::unordered_map<std::string, bool> loops_;
};

// libxml2 reports every entity it refuses to expand as a loop: entities
// that do reference each other without end, and those whose references
// nest too deep or stand for too much, which it stops before expanding
// them. The entities it looked up tell which: one whose references lead
// back to it is a loop; otherwise the one of them that stands for the most
// text is named, as expanding past the bound when it does stand for more
// than EntityExpansion allows, as past the parser's limits when the parser
// is stricter.
[[noreturn]] void throwEntityRefusal(const EntityNotes* notes, const ErrorLog& log,
                                     std::size_t documentBytes) {
    const auto loop = [&] {
        return XmlParseError(XmlFault::EntityLoop, log.line, log.column, log.message, log.text1, log.text2,
                             log.number, log.code);
    };
    if (notes == nullptr) throw loop();
    EntityGraph graph(*notes);
    const std::string* largest = nullptr;
    std::size_t largestCharacters = 0;
    for (const std::string& name : notes->lookedUp) {
        if (!notes->declared.count(name)) continue;
        if (graph.reachesLoop(name)) throw loop();
        const std::size_t characters = graph.characters(name);
        if (!largest || characters > largestCharacters) {
            largest = &name;
            largestCharacters = characters;
        }
    }
    if (!largest) throw loop();
    const std::size_t limit = EntityExpansion::limitFor(documentBytes);
    if (largestCharacters > limit)
        throw XmlEntityExpansionError(std::max(log.line, 1), *largest, limit, documentBytes);
    throw XmlParseError(XmlFault::EntityPastParserLimits, log.line, log.column, log.message, *largest, {}, 0,
                        log.code);
}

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
        // libxml2 reports a text past its length limit as memory it will not
        // give; such a text on one line makes that line too long.
        if (log.message.find("huge text node") != std::string::npos)
            return log.column > XML_MAX_TEXT_LENGTH ? XmlFault::LineTooLong : XmlFault::ValueTooLong;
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
        // With a number, the depth it refuses to pass; "Huge input lookup"
        // when it would look further ahead for the end of a token than it
        // does, which past that column is the line's length.
        if (log.number > 0) return XmlFault::TooDeep;
        if (log.text1 == "Huge input lookup" && log.column > XML_MAX_LOOKUP_LIMIT)
            return XmlFault::LineTooLong;
        return XmlFault::PastParserLimits;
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
    : XmlSource(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path.string()) {}

XmlSource::XmlSource(UniqueFd file, std::string name) : name_(std::move(name)), file_(std::move(file)) {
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

bool XmlSource::holdsUtf8Characters() {
    if (!file_ || read_) return firstUtf8Character(bytes()).has_value();
    Utf8Evidence evidence;
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file_.get(), buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), name_);
        if (got == 0) return evidence.holdsUtf8();
        if (!evidence.add(std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
        offset += got;
    }
}

XmlSource::~XmlSource() = default;

xmlDocPtr XmlSource::parse(xmlParserCtxtPtr ctxt) {
    entities_ = std::make_unique<EntityNotes>();
    entities_->mainContext = ctxt;
    NoteTaking taking{entities_.get(), ctxt->sax->entityDecl, ctxt->sax->getEntity,
                      ctxt->sax->externalSubset};
    ctxt->sax->entityDecl = noteEntityDeclaration;
    ctxt->sax->getEntity = noteEntityLookUp;
    ctxt->sax->externalSubset = noteEndOfDeclarations;
    NoteTaking* const outer = noteTaking;
    noteTaking = &taking;
    struct Restore {
        NoteTaking* outer;
        ~Restore() { noteTaking = outer; }
    } restore{outer};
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
            if (log.code == XML_ERR_ENTITY_LOOP) throwEntityRefusal(source.entityNotes(), log, source.size());
            const XmlFault fault = faultOf(log.code, source.bytes(), log);
            const int number = fault == XmlFault::ValueTooLong || fault == XmlFault::LineTooLong
                                   ? XML_MAX_TEXT_LENGTH
                                   : log.number;
            throw XmlParseError(fault, log.line, log.column, log.message, log.text1, log.text2, number,
                                log.code);
        }
        throw XmlParseError(faultOf(XML_ERR_DOCUMENT_EMPTY, source.bytes(), log),
                            ctxt->input ? ctxt->input->line : 1, "Document is empty");
    }
    // The parser takes UTF-8 declared as ISO-8859-1 without a word. Only
    // a document that declares such an encoding is looked at for it, up to
    // its first byte that is not UTF-8, and read whole only to be refused.
    const std::optional<std::string> declared = source.declaredEncoding();
    if (declared && isEightBitWestern(*declared) && source.holdsUtf8Characters())
        if (auto fault = utf8UnderEightBitDeclaration(source.bytes())) throw std::move(*fault);
}

}  // namespace lantrevo
