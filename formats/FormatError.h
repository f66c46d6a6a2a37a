// The errors of the file formats: plain facts about a file or a value ("el
// campo 'X' tiene longitud 0"), without the file's role or what the user is
// to do. The layer above puts them in the user's words.
#pragma once

#include <cstddef>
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

// A document whose entity references stand for far more text than a
// document of its size holds: at line, a reference to entity took the text
// its references stand for past limit characters.
class XmlEntityExpansionError : public XmlParseError {
public:
    XmlEntityExpansionError(int line, std::string entity, std::size_t limit, std::size_t documentBytes)
        : XmlParseError(line, "entity '" + entity + "' takes the expanded text past " +
                                  std::to_string(limit) + " characters"),
          entity_(std::move(entity)),
          limit_(limit),
          documentBytes_(documentBytes) {}
    // The entity's name, without '&' and ';'.
    const std::string& entity() const { return entity_; }
    std::size_t limit() const { return limit_; }
    std::size_t documentBytes() const { return documentBytes_; }

private:
    std::string entity_;
    std::size_t limit_;
    std::size_t documentBytes_;
};

}  // namespace lantrevo
