// The errors of the file formats: plain facts about a file or a value ("el
// campo 'X' tiene longitud 0"), without the file's role or what the user is
// to do. The layer above puts them in the user's words.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace lantrevo
