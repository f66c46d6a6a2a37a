// Which character encoding a file's bytes fit: what an XML declaration says,
// where bytes stop fitting an encoding, and the encoding they probably are in.
// Only the encodings Western European school data comes in are told apart:
// UTF-8, US-ASCII, Windows-1252 and the ISO-8859 family.
#pragma once

#include "formats/FormatError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lantrevo {

// The encoding named in the XML declaration at the start of bytes (after a
// UTF-8 byte-order mark), as written; nothing when there is no declaration
// or it names none.
std::optional<std::string> declaredXmlEncoding(std::string_view bytes);

// Whether encoding names UTF-8, however it is written ("utf-8", "UTF_8").
bool isUtf8(std::string_view encoding);
// The same for Windows-1252 ("windows-1252", "CP1252") and ISO-8859-1
// ("ISO-8859-1", "latin1", "l1").
bool isWindows1252(std::string_view encoding);
bool isLatin1(std::string_view encoding);

// The offset of the first byte that does not fit encoding (a name as an XML
// declaration gives it, any letter case): a byte that starts no valid UTF-8
// sequence, a byte above 0x7F in US-ASCII, one of the five bytes
// Windows-1252 leaves undefined. Nothing when all fit, and for encodings in
// which every byte is valid (ISO-8859-1 and its family) or that are not told
// apart here.
std::optional<std::size_t> firstByteNotIn(std::string_view bytes, std::string_view encoding);

// Whether encoding is one of the 8-bit Western encodings (ISO-8859-1 and
// -15, Windows-1252, their aliases), in which any text is valid.
bool isEightBitWestern(std::string_view encoding);

// The offset of the first non-ASCII byte when bytes hold some and all of
// them form valid UTF-8: text in UTF-8, which an 8-bit text almost never is
// by chance.
std::optional<std::size_t> firstUtf8Character(std::string_view bytes);

// firstUtf8Character's question for a text read a chunk at a time: whether
// it holds bytes above 0x7F that all form valid UTF-8. Looking stops at the
// first byte that is not UTF-8, which in a text really written in an 8-bit
// encoding is its first accented letter.
class Utf8Evidence {
public:
    // Looks at the next chunk; false once the text cannot be UTF-8, when the
    // rest need not be read.
    bool add(std::string_view chunk);
    // After the last chunk: whether the whole text holds UTF-8 characters.
    bool holdsUtf8() const { return nonAscii_ && !invalid_ && pending_.empty(); }

private:
    // A sequence the last chunk ended inside of, completed by the next one.
    std::string pending_;
    bool nonAscii_ = false;
    bool invalid_ = false;
};

// A document declared in an 8-bit Western encoding whose bytes hold UTF-8:
// the parser would take every accented letter for two. The fault, at the
// first UTF-8 character, or nothing.
std::optional<XmlEncodingError> utf8UnderEightBitDeclaration(std::string_view xmlText);

// The encoding bytes are probably in: "UTF-8" when they are valid UTF-8,
// "windows-1252" when they use its printable characters between 0x80 and
// 0x9F (curly quotes, the euro sign), otherwise "ISO-8859-1".
std::string likelyEncoding(std::string_view bytes);

// The line (from 1) that the byte at offset is on.
int lineOfOffset(std::string_view bytes, std::size_t offset);

// Up to four bytes from offset in hexadecimal: "0xF3 0x6E 0x22 0x2F".
std::string bytesAt(std::string_view bytes, std::size_t offset, std::size_t count = 4);

}  // namespace lantrevo
