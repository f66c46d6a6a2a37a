#include "formats/CodePage.h"

#include "formats/FormatError.h"

#include <iconv.h>
#include <array>
#include <cerrno>

namespace lantrevo {

namespace {

constexpr const char* kAnsiCodePage = "WINDOWS-1252";

// One conversion descriptor per direction and thread: iconv_t carries state
// and must not be shared between threads, and opening one costs far more
// than converting a short value.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)), to_(to), from_(from) {}
    ~IconvHandle() {
        if (valid()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    const char* from() const { return from_; }
    const char* to() const { return to_; }

    // The descriptor with its shift state reset, ready for a new text.
    iconv_t get() {
        if (!valid()) throw CodePageError(CodePageError::Kind::Unavailable, from_, to_);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t cd_;
    const char* to_;
    const char* from_;
};

IconvHandle& toAnsiHandle() {
    thread_local IconvHandle handle(kAnsiCodePage, "UTF-8");
    return handle;
}

IconvHandle& fromAnsiHandle() {
    thread_local IconvHandle handle("UTF-8", kAnsiCodePage);
    return handle;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// cannot start a sequence.
std::size_t continuationCount(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// The five C1 controls whose bytes Windows-1252 leaves undefined convert to
// those bytes in both directions on Windows; glibc refuses them.
bool isUndefinedInAnsi(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Runs iconv over the whole input, calling onFailure(in, inLeft, out) at each
// position it cannot convert; onFailure must consume at least one input byte.
template <typename OnFailure>
std::string convert(IconvHandle& handle, std::string_view input, std::size_t capacity, OnFailure onFailure) {
    const iconv_t cd = handle.get();
    std::string output;
    output.resize(capacity);
    char* in = const_cast<char*>(input.data());  // iconv's signature lacks const
    std::size_t inLeft = input.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        used = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2 + 8);
        } else if (errno == EILSEQ || errno == EINVAL) {
            output.resize(used);
            onFailure(in, inLeft, output);
            used = output.size();
            output.resize(used + inLeft * 3 + 8);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            throw CodePageError(CodePageError::Kind::Failed, handle.from(), handle.to());
        }
    }
    output.resize(used);
    return output;
}

// ASCII is the same in both encodings; most identifiers and codes are ASCII,
// and they need no trip through iconv.
bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string toAnsi(std::string_view utf8, std::size_t* replaced) {
    if (replaced) *replaced = 0;
    if (isAscii(utf8)) return std::string(utf8);
    return convert(
        toAnsiHandle(), utf8, utf8.size(), [replaced](char*& in, std::size_t& inLeft, std::string& out) {
            const auto lead = static_cast<unsigned char>(in[0]);
            if (lead == 0xC2 && inLeft >= 2 && isUndefinedInAnsi(static_cast<unsigned char>(in[1]))) {
                out.push_back(in[1]);
                in += 2;
                inLeft -= 2;
                return;
            }
            // One "?" per character that cannot be converted or is
            // malformed; its bytes never reach the output.
            out.push_back('?');
            if (replaced) ++*replaced;
            std::size_t skip = 1;
            const std::size_t expected = continuationCount(lead);
            while (skip <= expected && skip < inLeft && isContinuation(static_cast<unsigned char>(in[skip])))
                ++skip;
            in += skip;
            inLeft -= skip;
        });
}

namespace {

std::string fromAnsiThroughIconv(std::string_view ansi) {
    return convert(fromAnsiHandle(), ansi, ansi.size() * 3,
                   [](char*& in, std::size_t& inLeft, std::string& out) {
                       // Only the undefined bytes fail; each becomes the code
                       // point of its own value, two bytes in UTF-8.
                       const auto byte = static_cast<unsigned char>(in[0]);
                       if (byte < 0x80) {
                           out.push_back(static_cast<char>(byte));
                       } else {
                           out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                           out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
                       }
                       ++in;
                       --inLeft;
                   });
}

// The UTF-8 of every byte from 0x80 up, as iconv gives it, asked once: the
// code page maps byte by byte, and a report or an import converts tens of
// thousands of short texts, each of which would otherwise be a trip through
// iconv.
const std::array<std::string, 128>& upperHalf() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char byte = static_cast<char>(0x80 + i);
            t[i] = fromAnsiThroughIconv(std::string_view(&byte, 1));
        }
        return t;
    }();
    return table;
}

}  // namespace

std::string fromAnsi(std::string_view ansi) {
    if (isAscii(ansi)) return std::string(ansi);
    const std::array<std::string, 128>& upper = upperHalf();
    std::string utf8;
    utf8.reserve(ansi.size() + ansi.size() / 2);
    for (const char c : ansi) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            utf8 += c;
        else
            utf8 += upper[byte - 0x80];
    }
    return utf8;
}

}  // namespace lantrevo
