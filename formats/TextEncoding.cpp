/*
 * Detects encodings from raw bytes and from encoding names. namesEncoding reduces spelled names
 * ("UTF_8", "ISO-8859-1") to fixed normalised forms and backs the isUtf8/isLatin1 family.
 * utf8SequenceLength is the strict UTF-8 check under firstInvalidUtf8, firstByteNotIn,
 * firstUtf8Character and likelyEncoding. Utf8Evidence gives the same answer for chunked input by
 * carrying a cut sequence over to the next chunk. utf8UnderEightBitDeclaration combines
 * declaredXmlEncoding, firstUtf8Character, lineOfOffset and bytesAt into one error report.
 */
#include "formats/TextEncoding.h"

#include "formats/Text.h"

#include <algorithm>
#include <cstdio>

namespace lantrevo {

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view withoutByteOrderMark(std::string_view bytes) {
    // Only one UTF-8 mark is removed; later copies stay as data.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 when none
// starts there: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view bytes) {
    // Precondition: bytes is non-empty, which each caller ensures by slicing at an index below the
    // size.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 fall to the else branch because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte's range rejects what the continuation-bit test alone would
        // accept. For example, ED A0 fails because 0xA0 is above 0x9F. Later bytes only need the
        // 10xxxxxx pattern.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut by the end of bytes counts as invalid here. Utf8Evidence avoids this case by
    // waiting for the full length first.
    if (bytes.size() < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    return length;
}

// The length of the sequence a UTF-8 lead byte starts; 0 for a byte that
// starts none.
std::size_t utf8LengthAnnounced(unsigned char lead) {
    // Looks only at the lead byte, so Utf8Evidence can tell how many bytes to collect before
    // running the full check.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Most of a document is ASCII, a sequence of its own.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes.substr(i));
        // The offset returned is where the bad sequence starts, not where its bad byte is.
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

bool isUndefinedInWindows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Encoding names compared as a person would write them: "ISO_8859-1",
// "iso8859-1" and "ISO-8859-1" are one name. name is written as
// normalised here: small letters and digits only.
bool namesEncoding(std::string_view encoding, std::string_view name) {
    std::size_t at = 0;
    for (const char c : encoding) {
        // Separators are skipped on the encoding side only, so "UTF_8", "utf 8" and "Utf-8" all
        // walk u,t,f,8 and match "utf8". "utf-16" fails when the extra character finds name
        // exhausted.
        if (c == '-' || c == '_' || c == ' ') continue;
        if (at == name.size() || foldCase(c) != name[at]) return false;
        ++at;
    }
    return at == name.size();
}

bool isAscii(std::string_view encoding) {
    return namesEncoding(encoding, "usascii") || namesEncoding(encoding, "ascii");
}

}  // namespace

bool isUtf8(std::string_view encoding) { return namesEncoding(encoding, "utf8"); }

bool isWindows1252(std::string_view encoding) {
    return namesEncoding(encoding, "windows1252") || namesEncoding(encoding, "cp1252");
}

bool isLatin1(std::string_view encoding) {
    return namesEncoding(encoding, "iso88591") || namesEncoding(encoding, "latin1") ||
           namesEncoding(encoding, "l1");
}

std::optional<std::string> declaredXmlEncoding(std::string_view bytes) {
    bytes = withoutByteOrderMark(bytes);
    // The space after "<?xml" rejects other processing instructions such as "<?xml-stylesheet".
    // Without a closing "?>", find gives npos and the rest of the bytes are searched.
    if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !isAsciiSpace(bytes[5])) return std::nullopt;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = 0;
    while ((at = declaration.find("encoding", at)) != std::string_view::npos) {
        at += 8;
        std::size_t i = at;
        while (i < declaration.size() && isAsciiSpace(declaration[i])) ++i;
        // A match with no '=' and quote after it, for example inside another value, is skipped and
        // the search resumes past it. For encoding = 'cp1252' the result is cp1252.
        if (i >= declaration.size() || declaration[i] != '=') continue;
        ++i;
        while (i < declaration.size() && isAsciiSpace(declaration[i])) ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) continue;
        const char quote = declaration[i];
        const std::size_t close = declaration.find(quote, i + 1);
        // An opening quote with no closing one ends the search with nothing.
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(declaration.substr(i + 1, close - i - 1));
    }
    return std::nullopt;
}

std::optional<std::size_t> firstByteNotIn(std::string_view bytes, std::string_view encoding) {
    if (isUtf8(encoding)) {
        // The mark is skipped for validation but its length is added back, so a bad byte right
        // after a mark is reported at offset 3 of the original bytes.
        const std::size_t bom = bytes.size() - withoutByteOrderMark(bytes).size();
        const auto invalid = firstInvalidUtf8(bytes.substr(bom));
        return invalid ? std::optional<std::size_t>(*invalid + bom) : std::nullopt;
    }
    const auto firstWhere = [&](auto test) -> std::optional<std::size_t> {
        const auto it = std::find_if(bytes.begin(), bytes.end(),
                                     [&](char c) { return test(static_cast<unsigned char>(c)); });
        if (it == bytes.end()) return std::nullopt;
        return static_cast<std::size_t>(it - bytes.begin());
    };
    // Names not recognised, including the ISO-8859 family, reach the final nullopt as "all fit".
    if (isAscii(encoding)) return firstWhere([](unsigned char b) { return b >= 0x80; });
    if (isWindows1252(encoding)) return firstWhere(isUndefinedInWindows1252);
    return std::nullopt;
}

bool isEightBitWestern(std::string_view encoding) {
    if (isWindows1252(encoding)) return true;
    // These strings are already normalised for namesEncoding, so "ISO-8859-15" and "latin-9"
    // match.
    for (const std::string_view name : {"iso88591", "iso885915", "latin1", "latin9", "l1", "l9"})
        if (namesEncoding(encoding, name)) return true;
    return false;
}

std::optional<std::size_t> firstUtf8Character(std::string_view bytes) {
    const auto nonAscii = std::find_if(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // A lone invalid byte anywhere voids the answer, even after valid non-ASCII. A leading
    // byte-order mark is itself the first non-ASCII byte, at offset 0.
    if (nonAscii == bytes.end() || firstInvalidUtf8(bytes)) return std::nullopt;
    return static_cast<std::size_t>(nonAscii - bytes.begin());
}

bool Utf8Evidence::add(std::string_view chunk) {
    // invalid_ is sticky: after one failure every later chunk is ignored and false is returned.
    if (invalid_) return false;
    const auto fail = [&] {
        invalid_ = true;
        return false;
    };
    if (!pending_.empty()) {
        // The bytes the sequence cut at the end of the last chunk lacks.
        const std::size_t length = utf8LengthAnnounced(static_cast<unsigned char>(pending_[0]));
        // pending_ always starts with a lead that announced a length, so length exceeds
        // pending_.size(). For example, E2 82 held over needs one more byte. A chunk shorter than
        // that is absorbed whole and the sequence keeps waiting.
        const std::size_t taken = std::min(length - pending_.size(), chunk.size());
        pending_.append(chunk.substr(0, taken));
        chunk.remove_prefix(taken);
        if (pending_.size() < length) return true;
        if (utf8SequenceLength(pending_) != length) return fail();
        pending_.clear();
    }
    std::size_t i = 0;
    while (i < chunk.size()) {
        if (static_cast<unsigned char>(chunk[i]) < 0x80) {
            ++i;
            continue;
        }
        nonAscii_ = true;
        const std::size_t length = utf8LengthAnnounced(static_cast<unsigned char>(chunk[i]));
        if (length == 0) return fail();
        // A sequence cut by the chunk's end is held back instead of failing. holdsUtf8 stays false
        // until a later chunk completes it.
        if (i + length > chunk.size()) {
            pending_ = std::string(chunk.substr(i));
            return true;
        }
        // Only the announced length is passed, so a lead followed by ASCII fails here rather than
        // being skipped.
        if (utf8SequenceLength(chunk.substr(i, length)) != length) return fail();
        i += length;
    }
    return true;
}

std::string likelyEncoding(std::string_view bytes) {
    // Any of the five undefined bytes rules out Windows-1252 at once, even after C1-range bytes
    // were seen.
    if (!firstInvalidUtf8(withoutByteOrderMark(bytes))) return "UTF-8";
    bool usesC1Range = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUndefinedInWindows1252(byte)) return "ISO-8859-1";
        if (byte >= 0x80 && byte <= 0x9F) usesC1Range = true;
    }
    return usesC1Range ? "windows-1252" : "ISO-8859-1";
}

int lineOfOffset(std::string_view bytes, std::size_t offset) {
    const std::string_view before = bytes.substr(0, std::min(offset, bytes.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

std::optional<XmlEncodingError> utf8UnderEightBitDeclaration(std::string_view xmlText) {
    const std::optional<std::string> declared = declaredXmlEncoding(xmlText);
    if (!declared || !isEightBitWestern(*declared)) return std::nullopt;
    const std::optional<std::size_t> at = firstUtf8Character(xmlText);
    if (!at) return std::nullopt;
    const auto lead = static_cast<unsigned char>(xmlText[*at]);
    // The bytes are known valid UTF-8 here, so the lead fixes the sequence length: 0xC3 gives 2
    // and 0xF0 gives 4.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string bytes = bytesAt(xmlText, *at, length);
    return XmlEncodingError(lineOfOffset(xmlText, *at), "bytes " + bytes + " form a UTF-8 character",
                            declared, "UTF-8", true, bytes, true);
}

std::string bytesAt(std::string_view bytes, std::size_t offset, std::size_t count) {
    std::string text;
    // Stops at the end of bytes, so an offset past the end gives an empty string. Each byte needs
    // five characters ("0xF3" and its terminator), which fits the 8-byte buffer.
    for (std::size_t i = offset; i < bytes.size() && i < offset + count; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[i]));
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}

}  // namespace lantrevo
