// HTML written in large pieces to wherever it goes, with every text that
// comes from a document escaped, so that no value can become markup.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lantrevo {

class HtmlOutput {
public:
    // sink takes each piece in turn; its exceptions come out of the call
    // that filled the buffer, or of flush().
    using Sink = std::function<void(std::string_view)>;
    explicit HtmlOutput(Sink sink);
    HtmlOutput(const HtmlOutput&) = delete;
    HtmlOutput& operator=(const HtmlOutput&) = delete;

    // The page's own markup, as it is.
    HtmlOutput& markup(std::string_view html);
    // A text, escaped for element content and for quoted attribute values
    // alike: & < > " ' become references.
    HtmlOutput& text(std::string_view text);
    HtmlOutput& number(std::size_t value);

    // Hands what is buffered to the sink.
    void flush();

private:
    void drainWhenFull();

    Sink sink_;
    std::string buffer_;
};

}  // namespace lantrevo
