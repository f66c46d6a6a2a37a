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

// Why a document is not well-formed XML, as far as a person writing one by
// hand needs to tell: the faults libxml2 reports, by their error codes.
enum class XmlFault {
    Other,     // code: libxml2's error code
    TooLarge,  // more bytes than the parser takes
    OutOfMemory,
    Empty,                      // no bytes but blanks
    RootExpected,               // no element where the root should start
    ContentAfterRoot,           // something after the root's end tag
    TagMismatch,                // text1 opened at line number, text2 closes it
    EndTagExpected,             // '</' missing where the content ends
    StartTagUnfinished,         // text1's start tag has no '>'
    ElementUnfinished,          // the document ends inside text1, opened at line number
    NameExpected,               // an element or attribute name is missing or not valid
    InvalidCharacter,           // number: the character's code, 0 when unknown
    InvalidCharacterReference,  // "&#...;" names no character XML allows
    UndeclaredEntity,           // text1: the entity's name
    EntityReferenceUnfinished,  // ';' missing after an entity's name
    EntityLoop,                 // entities that reference each other without end
    EntityNotBalanced,          // an entity's text opens or closes elements it does not hold
    AttributeValueExpected,     // no quote after '='
    AttributeValueUnfinished,   // the closing quote is missing
    AttributeWithoutValue,      // text1: the attribute
    AttributeRepeated,          // text1: the attribute
    LessThanInAttribute,        // '<' in an attribute's value
    SpaceExpected,              // between attributes, or in a declaration
    EqualsExpected,             // '=' missing after an attribute's name
    CommentUnfinished,
    CDataUnfinished,
    CDataEndInText,  // "]]>" in text
    ProcessingInstructionUnfinished,
    DoctypeUnfinished,
    XmlDeclarationUnfinished,
    XmlDeclarationMisplaced,  // "<?xml" past the start
    ValueTooLong,             // a value past the parser's limit (number, in characters)
    TooDeep,                  // elements nested past the parser's limit (number, in levels)
    PastParserLimits,         // another of the parser's limits
    LineTooLong,              // the line (the error's) holds more characters than the parser reads (number)
    EntityPastParserLimits,   // text1's references nest deeper or stand for more than the parser expands
};

// A document that is not well-formed XML: which fault, where, and the values
// the parser gave with it. detail() is libxml2's English message, for
// developers only.
class XmlParseError : public FormatError {
public:
    XmlParseError(XmlFault fault, int line, const std::string& detail)
        : XmlParseError(fault, line, 0, detail) {}
    XmlParseError(XmlFault fault, int line, int column, const std::string& detail, std::string text1 = {},
                  std::string text2 = {}, int number = 0, int code = 0)
        : FormatError(detail),
          fault_(fault),
          line_(line),
          column_(column),
          detail_(detail),
          text1_(std::move(text1)),
          text2_(std::move(text2)),
          number_(number),
          code_(code) {}
    XmlFault fault() const { return fault_; }
    int line() const { return line_; }
    int column() const { return column_; }  // 0 when not known
    const std::string& detail() const { return detail_; }
    const std::string& text1() const { return text1_; }
    const std::string& text2() const { return text2_; }
    int number() const { return number_; }
    int code() const { return code_; }  // libxml2's, 0 for a fault it did not report

private:
    XmlFault fault_;
    int line_;
    int column_;
    std::string detail_;
    std::string text1_;
    std::string text2_;
    int number_;
    int code_;
};

// A document whose bytes are not in the encoding it declares, or that
// declares one the parser does not know.
class XmlEncodingError : public XmlParseError {
public:
    // declared: as the document names it, nothing when it names none (and so
    // is read as UTF-8). likely: the encoding its bytes probably are in.
    // bytes: the first bytes that do not fit, in hexadecimal ("0xF3 0x6E"),
    // when they are known; formUtf8: they are a UTF-8 character in a document
    // that declares an 8-bit encoding.
    XmlEncodingError(int line, const std::string& detail, std::optional<std::string> declared,
                     std::string likely, bool known, std::string bytes = {}, bool formUtf8 = false)
        : XmlParseError(XmlFault::Other, line, detail),
          declared_(std::move(declared)),
          likely_(std::move(likely)),
          known_(known),
          bytes_(std::move(bytes)),
          formUtf8_(formUtf8) {}
    const std::optional<std::string>& declared() const { return declared_; }
    const std::string& likely() const { return likely_; }
    // Whether the parser knows the declared encoding at all.
    bool known() const { return known_; }
    const std::string& bytes() const { return bytes_; }
    bool formUtf8() const { return formUtf8_; }

private:
    std::optional<std::string> declared_;
    std::string likely_;
    bool known_;
    std::string bytes_;
    bool formUtf8_;
};

// A document whose entity references stand for far more text than a
// document of its size holds: at line, a reference to entity took the text
// its references stand for past limit characters.
class XmlEntityExpansionError : public XmlParseError {
public:
    XmlEntityExpansionError(int line, std::string entity, std::size_t limit, std::size_t documentBytes)
        : XmlParseError(XmlFault::Other, line,
                        "entity '" + entity + "' takes the expanded text past " + std::to_string(limit) +
                            " characters"),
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

// A well-formed document whose own bytes cannot be kept around a new
// element. For its encoding: libxml2 cannot tell where its tags lie in them
// (a stateful encoding such as UTF-7 or ISO-2022-JP), its markup is not in
// ASCII (EBCDIC), or a byte of a character may be an ASCII one (Shift_JIS).
// For an entity reference among the root's children: what the entity
// stands for lies in the document's declarations, out of the splice's
// reach, and may hold the very children to replace. encoding: as the
// document declares it, empty when it declares none; rootName: its root
// element's name; entity: the first such reference's, without '&' and ';'.
class XmlSpliceError : public FormatError {
public:
    enum class Reason { Encoding, EntityReferenceInRoot };

    XmlSpliceError(std::string encoding, std::string rootName)
        : FormatError("document bytes cannot be spliced in encoding " + encoding),
          reason_(Reason::Encoding),
          encoding_(std::move(encoding)),
          rootName_(std::move(rootName)) {}
    XmlSpliceError(std::string encoding, std::string rootName, std::string entity)
        : FormatError("document bytes cannot be spliced around the reference to entity " + entity),
          reason_(Reason::EntityReferenceInRoot),
          encoding_(std::move(encoding)),
          rootName_(std::move(rootName)),
          entity_(std::move(entity)) {}
    Reason reason() const { return reason_; }
    const std::string& encoding() const { return encoding_; }
    const std::string& rootName() const { return rootName_; }
    const std::string& entity() const { return entity_; }

private:
    Reason reason_;
    std::string encoding_;
    std::string rootName_;
    std::string entity_;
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
