#include "formats/XmlRootChildSplice.h"

#include "formats/FormatError.h"
#include "formats/TextEncoding.h"
#include "formats/UniqueFd.h"
#include "formats/XmlElementReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace {

// How the document's characters sit in its bytes, as far as markup and
// blanks are concerned: one byte each (UTF-8 and the 8-bit encodings), or a
// unit of two or four bytes of which one holds the ASCII character.
struct Units {
    std::size_t width = 1;
    std::size_t asciiAt = 0;  // the byte within a unit that holds an ASCII character
    std::string writerEncoding;
};

Units unitsOf(std::string_view head, const std::optional<std::string>& declared) {
    const auto starts = [&](std::string_view prefix) { return head.substr(0, prefix.size()) == prefix; };
    if (starts(std::string_view("\0\0\xFE\xFF", 4)) || starts(std::string_view("\0\0\0<", 4)))
        return {4, 3, "UTF-32BE"};
    if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("<\0\0\0", 4)))
        return {4, 0, "UTF-32LE"};
    if (starts("\xFF\xFE") || starts(std::string_view("<\0?\0", 4))) return {2, 0, "UTF-16LE"};
    if (starts("\xFE\xFF") || starts(std::string_view("\0<\0?", 4))) return {2, 1, "UTF-16BE"};
    return {1, 0, declared.value_or("")};
}

// Random access to the document's bytes, a unit at a time, for the short
// walks back from a tag to the blanks before it.
class UnitReader {
public:
    UnitReader(const ByteReader& readAt, std::uint64_t size, Units units)
        : readAt_(readAt), size_(size), units_(std::move(units)) {}

    // The ASCII character of the unit at offset, or 0 for any other.
    char at(std::uint64_t offset) {
        if (offset < windowStart_ || offset + units_.width > windowStart_ + window_.size()) load(offset);
        const std::size_t i = static_cast<std::size_t>(offset - windowStart_);
        for (std::size_t b = 0; b < units_.width; ++b)
            if (b != units_.asciiAt && window_[i + b] != 0) return 0;
        const auto c = static_cast<unsigned char>(window_[i + units_.asciiAt]);
        return c < 0x80 ? static_cast<char>(c) : 0;
    }

    std::size_t width() const { return units_.width; }

private:
    void load(std::uint64_t offset) {
        constexpr std::uint64_t kWindow = 4096;
        windowStart_ = offset >= kWindow - units_.width ? offset - (kWindow - units_.width) : 0;
        window_.assign(static_cast<std::size_t>(std::min(kWindow + units_.width, size_ - windowStart_)),
                       '\0');
        const std::size_t got = readAt_(windowStart_, window_.data(), window_.size());
        window_.resize(got);
        if (offset + units_.width > windowStart_ + window_.size())
            throw FormatError("document shorter than read");
    }

    const ByteReader& readAt_;
    std::uint64_t size_;
    Units units_;
    std::uint64_t windowStart_ = 0;
    std::string window_;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether encoding writes markup and blanks as their ASCII bytes, as the
// 8-bit encodings do; UTF-7, which writes "<" as "+ADw-" and keeps a state
// across characters, and EBCDIC do not, and their bytes are not spliced.
bool writesAsciiAsItself(const std::string& encoding) {
    const iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    static constexpr std::string_view kMarkup = "<a b=\"c\" d='e'>&#9;\r\n\t </a><!-- ?> ]]> -->";
    char buffer[2 * kMarkup.size()];
    char* in = const_cast<char*>(kMarkup.data());
    std::size_t inLeft = kMarkup.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const bool converted = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
                           iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return converted && std::string_view(buffer, static_cast<std::size_t>(out - buffer)) == kMarkup;
}

// Which bytes of an encoding are characters of their own and which start a
// longer sequence, found by converting them to UTF-8 alone.
class ByteSequences {
public:
    enum class Kind { Character, Incomplete, Invalid };

    explicit ByteSequences(const std::string& encoding) : cd_(iconv_open("UTF-8", encoding.c_str())) {}
    ~ByteSequences() {
        if (opened()) iconv_close(cd_);
    }
    ByteSequences(const ByteSequences&) = delete;
    ByteSequences& operator=(const ByteSequences&) = delete;

    bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // What bytes are, read from the initial shift state; for a character,
    // out gets what it converts to, its shift state ended.
    Kind convert(std::string_view bytes, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* to = buffer;
        std::size_t room = sizeof buffer;
        if (iconv(cd_, &in, &inLeft, &to, &room) == static_cast<std::size_t>(-1))
            return errno == EINVAL ? Kind::Incomplete : Kind::Invalid;
        if (iconv(cd_, nullptr, nullptr, &to, &room) == static_cast<std::size_t>(-1)) return Kind::Invalid;
        out.assign(buffer, static_cast<std::size_t>(to - buffer));
        return Kind::Character;
    }

private:
    iconv_t cd_;
};

// Whether every byte below 0x80 of a sequence that starts with prefix (and
// of every longer sequence it starts) is refused: then no byte of a
// character of several bytes is ever taken for markup or a blank.
bool continuesWithoutAscii(ByteSequences& sequences, std::string& prefix, int& budget) {
    std::string out;
    for (int byte = 0; byte < 0x100; ++byte) {
        if (--budget < 0) return false;
        prefix.push_back(static_cast<char>(byte));
        const ByteSequences::Kind kind = sequences.convert(prefix, out);
        bool fine = byte < 0x80 ? kind == ByteSequences::Kind::Invalid
                                : kind != ByteSequences::Kind::Incomplete || prefix.size() < 4;
        if (fine && byte >= 0x80 && kind == ByteSequences::Kind::Incomplete)
            fine = continuesWithoutAscii(sequences, prefix, budget);
        prefix.pop_back();
        if (!fine) return false;
    }
    return true;
}

// Whether the document's bytes may be spliced as they are: markup and
// blanks are their ASCII bytes wherever they stand, and no byte of another
// character is an ASCII byte, nor changes how the bytes after it read. So
// are UTF-8 (a document that declares no encoding), the ISO-8859 and
// Windows code pages, the other single-byte ones that extend ASCII, and
// EUC-JP and EUC-KR, whose characters of two or three bytes have every
// byte above 0x7F. Not so ISO-2022-JP, UTF-7 and HZ, which shift between
// character sets with ASCII bytes; EBCDIC; nor Shift_JIS, Big5, GBK and
// GB18030, where a byte after the first of a character may be ']', a
// backslash or a digit. Told from what iconv makes of the bytes, not from
// the encoding's name, which has many aliases.
bool keepsAsciiApart(const std::string& encoding) {
    if (encoding.empty() || isUtf8(encoding)) return true;
    ByteSequences sequences(encoding);
    if (!sequences.opened()) return false;
    std::string out;
    // ASCII is itself, each byte alone: no byte of it shifts to another set.
    for (int byte = 1; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        if (sequences.convert(std::string_view(&c, 1), out) != ByteSequences::Kind::Character ||
            out != std::string_view(&c, 1))
            return false;
    }
    // The conversions it takes to look at every sequence of a multi-byte
    // encoding of the EUC kind; one that needs more is not one of them.
    int budget = 1 << 20;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        std::string prefix(1, static_cast<char>(byte));
        switch (sequences.convert(prefix, out)) {
        case ByteSequences::Kind::Character:
            if (std::any_of(out.begin(), out.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                return false;
            break;
        case ByteSequences::Kind::Incomplete:
            if (!continuesWithoutAscii(sequences, prefix, budget)) return false;
            break;
        case ByteSequences::Kind::Invalid:
            break;
        }
    }
    return true;
}

// Whether the document's own bytes can be kept around a new child; the
// answer for each encoding is worked out once.
bool spliceable(const std::string& encoding) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(encoding);
    if (found != known.end()) return found->second;
    const bool answer = keepsAsciiApart(encoding) && (encoding.empty() || writesAsciiAsItself(encoding));
    known.emplace(encoding, answer);
    return answer;
}

// Finds, as the reader goes, the root's children of one name and the blanks
// around the root's content.
class SplicePlanner : public XmlElementVisitor {
public:
    SplicePlanner(std::string_view childName, UnitReader& units, XmlElementVisitor* alsoShow)
        : childName_(childName), units_(units), alsoShow_(alsoShow) {}

    // A place the bytes do not show stops the planning, not the reading:
    // a document that is not well-formed is refused as such all the same.
    bool startElement(int depth, std::string_view name, XmlNode element) override {
        if (!unplannable) unplannable = !tried([&] { start(depth, name); });
        if (alsoShow_) alsoShow_->startElement(depth, name, element);
        return false;
    }

    void endElement(int depth, std::string_view name, XmlNode element) override {
        if (!unplannable) unplannable = !tried([&] { end(depth); });
        if (alsoShow_) alsoShow_->endElement(depth, name, element);
    }

    void entityReference(int depth, std::string_view name) override {
        if (depth == 0 && !rootEntityReference) rootEntityReference = name;
        if (alsoShow_) alsoShow_->entityReference(depth, name);
    }

    template <typename Step>
    static bool tried(Step step) {
        try {
            step();
            return true;
        } catch (const FormatError&) {
            return false;
        }
    }

    // Only the root and its children need their place: asking libxml2 for
    // an offset converts what it has read ahead back to the document's
    // encoding, which for every element of a large 8-bit document costs
    // more than the whole reading.
    void start(int depth, std::string_view name) {
        if (depth > 1) return;
        const std::uint64_t tagEnd = tagEndOffset();
        if (depth == 0) {
            rootName = name;
            rootTagEnd = tagEnd;
        } else if (depth == 1) {
            const std::uint64_t tagStart = backTo('<', tagEnd);
            const std::uint64_t blanks = blanksBefore(tagStart);
            auto& firstBlanks = name == childName_ ? firstRemovedBlanks : firstKeptBlanks;
            if (!firstBlanks) firstBlanks = blanksText(blanks, tagStart);
            if (name == childName_) removing_ = blanks;
        }
    }

    void end(int depth) {
        if (depth > 1) return;
        const std::uint64_t end = tagEndOffset();
        if (depth == 1 && removing_) {
            removed.emplace_back(*removing_, end);
            removing_.reset();
        } else if (depth == 0) {
            rootEnd = end;
        }
    }

    // The offset of the last unit before from holding c.
    std::uint64_t backTo(char c, std::uint64_t from) {
        for (std::uint64_t at = from; at >= units_.width();) {
            at -= units_.width();
            if (units_.at(at) == c) return at;
        }
        throw FormatError("XML tag start not found");
    }

    // The start of the run of blanks that ends at offset.
    std::uint64_t blanksBefore(std::uint64_t offset) {
        while (offset >= units_.width() && isBlank(units_.at(offset - units_.width())))
            offset -= units_.width();
        return offset;
    }

    std::string blanksText(std::uint64_t from, std::uint64_t to) {
        std::string text;
        for (std::uint64_t at = from; at < to; at += units_.width()) text += units_.at(at);
        return text;
    }

    std::string rootName;
    std::uint64_t rootTagEnd = 0;
    std::uint64_t rootEnd = 0;
    // The blanks before the first child kept, and before the first one left
    // out: the layout the new child follows.
    std::optional<std::string> firstKeptBlanks;
    std::optional<std::string> firstRemovedBlanks;
    // The first entity reference among the root's children, if any.
    std::optional<std::string> rootEntityReference;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> removed;
    bool unplannable = false;

private:
    std::string_view childName_;
    UnitReader& units_;
    XmlElementVisitor* alsoShow_;
    std::optional<std::uint64_t> removing_;
};

// "\r\n" when the document's first line ends so, "\n" otherwise.
std::string lineEndOf(UnitReader& units, std::uint64_t size) {
    for (std::uint64_t at = 0; at + units.width() <= size; at += units.width())
        if (units.at(at) == '\n')
            return at >= units.width() && units.at(at - units.width()) == '\r' ? "\r\n" : "\n";
    return "\n";
}

// Where the new child goes and how it is laid out: its line end, the
// children's indentation, and the root's end tag (one that a root written
// "<root/>" gets). Throws FormatError where the bytes do not show a tag.
void placeNewChild(RootChildSplice& splice, SplicePlanner& planner, UnitReader& reader, std::uint64_t size) {
    const std::size_t width = reader.width();
    const std::string lineEnd = lineEndOf(reader, size);
    // The children's indentation: what follows the last line end of the
    // blanks before the first child that stays; when none stays, before the
    // first one left out, whose place the new child takes; when there was
    // none, before the root's end tag. While a child stays, none left out
    // is the model: the next import finds only those that stay and the new
    // child, and must lay it out the same.
    const bool selfClosing = reader.at(planner.rootTagEnd) == '/';
    const std::uint64_t endTag = selfClosing ? 0 : planner.backTo('<', planner.rootEnd);
    const std::optional<std::string>& model =
        planner.firstKeptBlanks ? planner.firstKeptBlanks : planner.firstRemovedBlanks;
    std::string blanks = model.value_or("");
    if (!model && !selfClosing) {
        blanks = planner.blanksText(planner.blanksBefore(endTag), endTag);
        if (blanks.find('\n') != std::string::npos) blanks += "  ";
    }
    const std::size_t lastLineEnd = blanks.rfind('\n');
    splice.layout.indented = lastLineEnd != std::string::npos || selfClosing;
    splice.layout.lineEnd = lineEnd;
    splice.layout.indentStep = lastLineEnd == std::string::npos ? "  " : blanks.substr(lastLineEnd + 1);
    if (splice.layout.indentStep.empty()) splice.layout.indentStep = "  ";
    splice.layout.depth = 1;
    if (selfClosing) {
        // "<root/>" becomes "<root>", the child, and "</root>".
        splice.removed.emplace_back(planner.rootTagEnd, planner.rootTagEnd + width);
        splice.insertAt = planner.rootTagEnd + 2 * width;
        splice.leadIn = lineEnd + splice.layout.indentStep;
        splice.leadOut = lineEnd + "</" + splice.rootName + ">";
    } else {
        splice.insertAt = planner.blanksBefore(endTag);
        // Blanks that a removed child took with it are not there to end at.
        for (const auto& [from, to] : splice.removed)
            if (to >= splice.insertAt && from <= splice.insertAt) splice.insertAt = to;
        if (splice.layout.indented) splice.leadIn = lineEnd + splice.layout.indentStep;
    }
}

template <typename ReadDocument>
RootChildSplice plan(const ByteReader& readAt, std::uint64_t size, std::string_view childName,
                     XmlElementVisitor* alsoShow, ReadDocument readDocument) {
    char head[4096];
    const std::size_t headSize = readAt(0, head, std::min<std::uint64_t>(sizeof head, size));
    const std::string_view start(head, headSize);
    const Units units = unitsOf(start, declaredXmlEncoding(start));
    UnitReader reader(readAt, size, units);
    SplicePlanner planner(childName, reader, alsoShow);
    readDocument(planner);
    const auto refuse = [&] {
        throw XmlSpliceError(declaredXmlEncoding(start).value_or(""), planner.rootName);
    };
    if (planner.unplannable) refuse();
    if (units.width == 1 && !spliceable(units.writerEncoding)) refuse();
    if (planner.rootEntityReference)
        throw XmlSpliceError(declaredXmlEncoding(start).value_or(""), planner.rootName,
                             *planner.rootEntityReference);

    RootChildSplice splice;
    splice.rootName = planner.rootName;
    splice.size = size;
    splice.removed = std::move(planner.removed);
    splice.encoding = units.writerEncoding;
    try {
        placeNewChild(splice, planner, reader, size);
    } catch (const FormatError&) {
        refuse();
    }
    return splice;
}

}  // namespace

ByteReader bytesOfMemory(std::string_view bytes) {
    return [bytes](std::uint64_t offset, char* buffer, std::size_t count) {
        if (offset >= bytes.size()) return std::size_t{0};
        const std::size_t n = std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    };
}

ByteReader bytesOfFile(int fd, const std::filesystem::path& path) {
    return [fd, path](std::uint64_t offset, char* buffer, std::size_t count) {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::system_error(errno, std::generic_category(), path.string());
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
}

RootChildSplice planRootChildReplacement(const std::filesystem::path& document, std::string_view childName,
                                         XmlElementVisitor* alsoShow) {
    const UniqueFd file(::open(document.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) throw std::system_error(errno, std::generic_category(), document.string());
    return planRootChildReplacement(file.get(), document, childName, alsoShow);
}

RootChildSplice planRootChildReplacement(int fd, const std::filesystem::path& name,
                                         std::string_view childName, XmlElementVisitor* alsoShow) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), name.string());
    if (S_ISDIR(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), name.string());
    const ByteReader readAt = bytesOfFile(fd, name);
    return plan(readAt, static_cast<std::uint64_t>(info.st_size), childName, alsoShow,
                [&](XmlElementVisitor& visitor) { readXmlElements(fd, name, visitor); });
}

RootChildSplice planRootChildReplacement(std::string_view xml, const std::string& name,
                                         std::string_view childName, XmlElementVisitor* alsoShow) {
    const ByteReader readAt = bytesOfMemory(xml);
    return plan(readAt, xml.size(), childName, alsoShow,
                [&](XmlElementVisitor& visitor) { readXmlElements(xml, name, visitor); });
}

void writeSplicedDocument(const RootChildSplice& plan, const ByteReader& readAt,
                          const std::function<void(std::string_view)>& out,
                          const std::function<void(XmlWriter&)>& writeChild) {
    std::string buffer(1 << 16, '\0');
    const auto copy = [&](std::uint64_t from, std::uint64_t to) {
        while (from < to) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - from));
            const std::size_t got = readAt(from, buffer.data(), want);
            if (got == 0) throw FormatError("document shorter than planned");
            out(std::string_view(buffer.data(), got));
            from += got;
        }
    };
    std::uint64_t at = 0;
    const auto copyUpTo = [&](std::uint64_t end) {
        for (const auto& [from, to] : plan.removed) {
            if (from >= end || to <= at) continue;
            copy(at, std::max(at, from));
            at = std::max(at, to);
        }
        if (at < end) copy(at, end);
        at = std::max(at, end);
    };
    copyUpTo(plan.insertAt);
    XmlWriter writer(out, plan.layout, plan.encoding);
    writer.raw(plan.leadIn);
    writeChild(writer);
    writer.finish();
    writer.raw(plan.leadOut);
    writer.finish();
    copyUpTo(plan.size);
}

}  // namespace lantrevo
