// The errors of the file formats: plain facts about a file or a value ("el
// campo 'X' tiene longitud 0"), without the file's role or what the user is
// to do. The layer above puts them in the user's words.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace lantrevo {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document that is not well-formed XML: where, and the parser's words.
class XmlParseError : public FormatError {
public:
    XmlParseError(int line, const std::string& detail)
        : FormatError(detail), line_(line), detail_(detail) {}
    int line() const { return line_; }
    const std::string& detail() const { return detail_; }

private:
    int line_;
    std::string detail_;
};

// A document whose bytes are not in the encoding it declares, or that
// declares one the parser does not know.
class XmlEncodingError : public XmlParseError {
public:
    // declared: as the document names it, nothing when it names none (and so
    // is read as UTF-8). likely: the encoding its bytes probably are in.
    XmlEncodingError(int line, const std::string& detail, std::optional<std::string> declared,
                     std::string likely, bool known)
        : XmlParseError(line, detail), declared_(std::move(declared)), likely_(std::move(likely)),
          known_(known) {}
    const std::optional<std::string>& declared() const { return declared_; }
    const std::string& likely() const { return likely_; }
    // Whether the parser knows the declared encoding at all.
    bool known() const { return known_; }

private:
    std::optional<std::string> declared_;
    std::string likely_;
    bool known_;
};

}  // namespace lantrevo
