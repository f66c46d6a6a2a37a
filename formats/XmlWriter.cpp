#include "formats/XmlWriter.h"

#include "formats/FormatError.h"
#include "formats/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace lantrevo {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// The code point of the UTF-8 sequence at text[at] and its length; a byte
// that starts no sequence counts as itself.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) {
        length = 1;
        return lead;
    }
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

// A character an attribute value holds as it is.
bool isPlain(char c, bool asciiOnly) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return false;
    if (byte >= 0x80) return !asciiOnly && byte != 0xEF;
    return c != '<' && c != '>' && c != '&' && c != '"';
}

}  // namespace

// UTF-8 to the document's encoding through iconv; a character the encoding
// lacks goes as "&#N;", itself converted.
struct XmlWriter::Encoder {
    iconv_t cd;
    std::string out;

    explicit Encoder(const std::string& encoding) : cd(iconv_open(encoding.c_str(), "UTF-8")) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw CodePageError(CodePageError::Kind::Unavailable, "UTF-8", encoding);
    }
    ~Encoder() { iconv_close(cd); }

    void convert(std::string_view text) {
        out.clear();
        std::size_t at = 0;
        char buffer[kChunk];
        while (at < text.size()) {
            char* in = const_cast<char*>(text.data() + at);
            std::size_t left = text.size() - at;
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t result = iconv(cd, &in, &left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            at = text.size() - left;
            if (result != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // A character the encoding lacks, or bytes that are not UTF-8.
            std::size_t length = 1;
            const char32_t code = codePointAt(text, at, length);
            const std::string reference = "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
            at += length;
            convertAscii(reference);
        }
        // The shift state back to its start, for encodings that have one.
        char* to = buffer;
        std::size_t room = sizeof buffer;
        iconv(cd, nullptr, nullptr, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
    }

    void convertAscii(std::string_view ascii) {
        char buffer[64];
        char* in = const_cast<char*>(ascii.data());
        std::size_t left = ascii.size();
        char* to = buffer;
        std::size_t room = sizeof buffer;
        if (iconv(cd, &in, &left, &to, &room) == static_cast<std::size_t>(-1))
            throw CodePageError(CodePageError::Kind::Failed, "UTF-8", "?");
        out.append(buffer, static_cast<std::size_t>(to - buffer));
    }
};

XmlWriter::XmlWriter(Sink sink, XmlLayout layout, const std::string& encoding)
    : sink_(std::move(sink)), layout_(std::move(layout)), asciiOnly_(encoding.empty()) {
    if (!encoding.empty() && !isUtf8(encoding)) encoder_ = std::make_unique<Encoder>(encoding);
    buffer_.reserve(kChunk + 4096);
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::newLine(std::size_t depth) {
    if (!layout_.indented) return;
    while (newLines_.size() <= depth)
        newLines_.push_back(newLines_.empty() ? layout_.lineEnd : newLines_.back() + layout_.indentStep);
    buffer_ += newLines_[depth];
}

void XmlWriter::closeStartTag() {
    if (!startTagOpen_) return;
    buffer_ += '>';
    startTagOpen_ = false;
}

void XmlWriter::start(std::string_view name) {
    closeStartTag();
    if (!open_.empty()) {
        hasChildren_.back() = true;
        newLine(static_cast<std::size_t>(layout_.depth) + open_.size());
    }
    buffer_ += '<';
    buffer_ += name;
    open_.push_back(name);
    hasChildren_.push_back(false);
    startTagOpen_ = true;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    for (std::size_t at = 0; at < value.size(); ++at) {
        // Runs of characters written as they are go in at once.
        std::size_t plain = at;
        while (plain < value.size() && isPlain(value[plain], asciiOnly_)) ++plain;
        if (plain > at) {
            buffer_.append(value.data() + at, plain - at);
            at = plain;
            if (at == value.size()) break;
        }
        const char c = value[at];
        switch (c) {
        case '<':
            buffer_ += "&lt;";
            break;
        case '>':
            buffer_ += "&gt;";
            break;
        case '&':
            buffer_ += "&amp;";
            break;
        case '"':
            buffer_ += "&quot;";
            break;
        case '\n':
            buffer_ += "&#10;";
            break;
        case '\r':
            buffer_ += "&#13;";
            break;
        case '\t':
            buffer_ += "&#9;";
            break;
        default:
            // A character XML cannot hold, not even as a reference: a C0
            // control, U+FFFE or U+FFFF (EF BF BE and EF BF BF in UTF-8).
            if (static_cast<unsigned char>(c) < 0x20 ||
                (c == '\xEF' && at + 2 < value.size() && value[at + 1] == '\xBF' &&
                 (value[at + 2] == '\xBE' || value[at + 2] == '\xBF'))) {
                buffer_ += '?';
                if (static_cast<unsigned char>(c) >= 0x20) at += 2;
            } else if (asciiOnly_ && static_cast<unsigned char>(c) >= 0x80) {
                std::size_t length = 1;
                const char32_t code = codePointAt(value, at, length);
                char reference[16];
                std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
                buffer_ += reference;
                at += length - 1;
            } else {
                buffer_ += c;
            }
        }
    }
    buffer_ += '"';
}

void XmlWriter::end() {
    if (open_.empty()) return;
    if (startTagOpen_) {
        buffer_ += "/>";
        startTagOpen_ = false;
    } else {
        if (hasChildren_.back()) newLine(static_cast<std::size_t>(layout_.depth) + open_.size() - 1);
        buffer_ += "</";
        buffer_ += open_.back();
        buffer_ += '>';
    }
    open_.pop_back();
    hasChildren_.pop_back();
    flushIfFull();
}

void XmlWriter::raw(std::string_view ascii) {
    closeStartTag();
    buffer_ += ascii;
}

void XmlWriter::finish() {
    while (!open_.empty()) end();
    flush();
}

void XmlWriter::flushIfFull() {
    if (buffer_.size() >= kChunk) flush();
}

void XmlWriter::flush() {
    if (buffer_.empty()) return;
    if (encoder_) {
        encoder_->convert(buffer_);
        sink_(encoder_->out);
    } else {
        sink_(buffer_);
    }
    buffer_.clear();
}

}  // namespace lantrevo
