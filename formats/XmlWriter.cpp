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

// Whether the UTF-8 sequence at text[at], length bytes long as its lead
// byte says, is one iconv takes: whole, no overlong form, no surrogate,
// nothing past U+10FFFF.
bool isValidUtf8(std::string_view text, std::size_t at, std::size_t length, char32_t code) {
    if (length == 1 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The characters Windows-1252 has between 0x80 and 0x9F, by byte; 0 where
// it has none (0x81, 0x8D, 0x8F, 0x90, 0x9D), as iconv has none there.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of code in Windows-1252 or ISO-8859-1; -1 when it has none.
int eightBitByte(char32_t code, bool windows1252) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    if (!windows1252) return code <= 0xFF ? static_cast<int>(code) : -1;
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == code) return 0x80 + i;
    return -1;
}

}  // namespace

// UTF-8 to the document's encoding through iconv; a character the encoding
// lacks goes as "&#N;", itself converted. Windows-1252 and ISO-8859-1, the
// encodings of most documents that are not in UTF-8, are converted here,
// to the same bytes as iconv's: the import writes far more text than it
// reads, and iconv takes some thirty instructions a byte.
struct XmlWriter::Encoder {
    enum class Table { None, Windows1252, Latin1 };

    iconv_t cd;
    Table table;
    std::string out;

    explicit Encoder(const std::string& encoding)
        : cd(iconv_open(encoding.c_str(), "UTF-8")),
          table(isWindows1252(encoding) ? Table::Windows1252
                : isLatin1(encoding)    ? Table::Latin1
                                        : Table::None) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw CodePageError(CodePageError::Kind::Unavailable, "UTF-8", encoding);
    }
    ~Encoder() { iconv_close(cd); }

    void convert(std::string_view text) {
        if (table != Table::None) return convertByTable(text);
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

    void convertByTable(std::string_view text) {
        out.clear();
        for (std::size_t at = 0; at < text.size();) {
            // Most of the text is markup and ASCII names, copied a run at a time.
            std::size_t ascii = at;
            while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
            out.append(text.data() + at, ascii - at);
            at = ascii;
            if (at == text.size()) break;
            std::size_t length = 1;
            const char32_t code = codePointAt(text, at, length);
            const int byte =
                isValidUtf8(text, at, length, code) ? eightBitByte(code, table == Table::Windows1252) : -1;
            if (byte >= 0)
                out += static_cast<char>(byte);
            else
                out += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
            at += length;
        }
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
