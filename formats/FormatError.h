// The errors of the file formats: plain facts about a file or a value (which
// fault, and the values that show it), without the file's role or what the
// user is to do. The layer above puts them in the user's words; what() is a
// short English note for developers and is never shown.
#pragma once

#include <cstddef>
#include <cstdint>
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
    XmlParseError(int line, const std::string& detail) : FormatError(detail), line_(line), detail_(detail) {}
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
        : XmlParseError(line, detail),
          declared_(std::move(declared)),
          likely_(std::move(likely)),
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

// A table file the dBase engine refuses, or a table it is asked to create
// and cannot write. field() is the field's name as the file stores it
// (Windows-1252) for a file read, and as given to create() for a new table.
class DbfFormatError : public FormatError {
public:
    enum class Kind {
        // Reading a table: value() and bound() as noted.
        ShorterThanHeader,       // value: the file's size
        UnknownVersion,          // value: the first byte
        ImpossibleHeaderLength,  // value: the header length it gives
        HeaderPastEnd,           // value: the header length, bound: the file's size
        DescriptorsPastHeader,   // value: the header length
        UnnamedField,            // value: the field's number, from 1
        EmptyField,              // field
        NoFields,
        RecordLengthMismatch,  // value: the record length given, bound: its fields' sum
        Truncated,             // value: the records announced, bound: those that fit
        NotAFile,
        // Creating a table.
        InvalidFieldName,      // field
        UnsupportedFieldType,  // field, value: the type letter
        InvalidFieldLength,    // field, value: the length
        InvalidDecimals,       // field, value: the decimal count
        TooWide,
        // Reading a value.
        NotBinaryNumber,  // field
    };

    explicit DbfFormatError(Kind kind, std::string field = {}, std::int64_t value = 0,
                            std::int64_t bound = 0);
    Kind kind() const { return kind_; }
    const std::string& field() const { return field_; }
    std::int64_t value() const { return value_; }
    std::int64_t bound() const { return bound_; }

private:
    Kind kind_;
    std::string field_;
    std::int64_t value_;
    std::int64_t bound_;
};

// A conversion between UTF-8 and a code page that the system's iconv cannot
// do at all (Unavailable: it cannot convert from one to the other), or that
// failed otherwise than on a character (Failed).
class CodePageError : public FormatError {
public:
    enum class Kind { Unavailable, Failed };
    CodePageError(Kind kind, std::string from, std::string to);
    Kind kind() const { return kind_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }
    // The side of the conversion that is not UTF-8.
    const std::string& codePage() const { return from_ == "UTF-8" ? to_ : from_; }

private:
    Kind kind_;
    std::string from_;
    std::string to_;
};

}  // namespace lantrevo
