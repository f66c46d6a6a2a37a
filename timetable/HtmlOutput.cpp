/*
 * Collects HTML in one string and hands it to the sink in large pieces. markup(), text() and
 * number() each append to buffer_ and then call drainWhenFull(), so a piece can exceed
 * kBufferBytes by the size of the last append. No destructor sends the rest, so the caller must
 * call flush() at the end.
 */
#include "timetable/HtmlOutput.h"

#include <charconv>
#include <utility>

namespace lantrevo {
namespace {

// Large enough that a district's page of some hundred megabytes takes few
// writes, small enough to stay out of the way.
constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

// The extra 4096 bytes let an append that crosses the threshold by that much fit without
// reallocation.
HtmlOutput::HtmlOutput(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferBytes + 4096); }

HtmlOutput& HtmlOutput::markup(std::string_view html) {
    buffer_.append(html);
    drainWhenFull();
    return *this;
}

HtmlOutput& HtmlOutput::text(std::string_view text) {
    // plain marks where the run not yet copied begins. For "a<b", i=1 appends "a" and "&lt;" and
    // sets plain to 2, and the tail "b" follows the loop.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view reference;
        switch (text[i]) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '"':
            reference = "&quot;";
            break;
        case '\'':
            reference = "&#39;";
            break;
        default:
            continue;
        }
        buffer_.append(text.substr(plain, i - plain)).append(reference);
        plain = i + 1;
    }
    buffer_.append(text.substr(plain));
    drainWhenFull();
    return *this;
}

HtmlOutput& HtmlOutput::number(std::size_t value) {
    // 24 characters hold any 64-bit value, at most 20 digits, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return markup(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void HtmlOutput::flush() {
    if (buffer_.empty()) return;
    // The buffer is cleared only after the sink returns, so a throwing sink leaves it intact.
    sink_(buffer_);
    buffer_.clear();
}

void HtmlOutput::drainWhenFull() {
    if (buffer_.size() >= kBufferBytes) flush();
}

}  // namespace lantrevo
