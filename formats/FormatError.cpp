/*
 * Builds the developer notes that what() returns for the two format errors whose constructors are
 * defined here: a dBase error gets a fixed note chosen by its kind, and a code page error gets a
 * note that names both encodings.
 */
#include "formats/FormatError.h"

namespace lantrevo {
namespace {

// A fixed note per kind: refusing a table is frequent where bytes of all
// kinds are tried, and the values are in the error's accessors.
const char* dbfNote(DbfFormatError::Kind kind) {
    using Kind = DbfFormatError::Kind;
    // Every Kind has a case that returns, so only a value outside the enumerators, such as one
    // cast from a number, falls through the switch.
    switch (kind) {
    case Kind::ShorterThanHeader:
        return "dBase: shorter than a header";
    case Kind::UnknownVersion:
        return "dBase: unknown version byte";
    case Kind::ImpossibleHeaderLength:
        return "dBase: impossible header length";
    case Kind::HeaderPastEnd:
        return "dBase: header past the end of the file";
    case Kind::DescriptorsPastHeader:
        return "dBase: field descriptors past the header";
    case Kind::UnnamedField:
        return "dBase: a field without a name";
    case Kind::EmptyField:
        return "dBase: a field of length 0";
    case Kind::NoFields:
        return "dBase: no fields";
    case Kind::RecordLengthMismatch:
        return "dBase: record length unlike its fields' sum";
    case Kind::Truncated:
        return "dBase: fewer records than announced";
    case Kind::NotAFile:
        return "dBase: not a regular file";
    case Kind::InvalidFieldName:
        return "dBase: invalid field name";
    case Kind::UnsupportedFieldType:
        return "dBase: unsupported field type";
    case Kind::InvalidFieldLength:
        return "dBase: invalid field length";
    case Kind::InvalidDecimals:
        return "dBase: invalid decimal count";
    case Kind::TooWide:
        return "dBase: too many or too long fields";
    case Kind::NotBinaryNumber:
        return "dBase: not a binary number field";
    }
    // Fallback for a kind that matches none of the cases above.
    return "dBase: invalid table";
}

}  // namespace

// The note depends only on kind; field, value and bound are kept for the accessors and never enter
// what().
DbfFormatError::DbfFormatError(Kind kind, std::string field, std::int64_t value, std::int64_t bound)
    : FormatError(dbfNote(kind)), kind_(kind), field_(std::move(field)), value_(value), bound_(bound) {}

// The base is built before the members, so from and to are still whole when they are joined into
// the note; for example, Unavailable from "UTF-8" to "CP1252" gives "iconv cannot convert UTF-8 to
// CP1252".
CodePageError::CodePageError(Kind kind, std::string from, std::string to)
    : FormatError((kind == Kind::Unavailable ? "iconv cannot convert " : "iconv failed converting ") + from +
                  " to " + to),
      kind_(kind),
      from_(std::move(from)),
      to_(std::move(to)) {}

}  // namespace lantrevo
