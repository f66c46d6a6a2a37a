#include "FormatError.h"

namespace lantrevo {
namespace {

std::string dbfNote(DbfFormatError::Kind kind, const std::string& field, std::int64_t value,
                    std::int64_t bound) {
    using Kind = DbfFormatError::Kind;
    const std::string v = std::to_string(value);
    const std::string b = std::to_string(bound);
    switch (kind) {
    case Kind::ShorterThanHeader: return "dBase: " + v + " bytes, shorter than a header";
    case Kind::UnknownVersion: return "dBase: unknown version byte " + v;
    case Kind::ImpossibleHeaderLength: return "dBase: impossible header length " + v;
    case Kind::HeaderPastEnd: return "dBase: header of " + v + " bytes in a file of " + b;
    case Kind::DescriptorsPastHeader: return "dBase: field descriptors past the header of " + v + " bytes";
    case Kind::UnnamedField: return "dBase: field " + v + " has no name";
    case Kind::EmptyField: return "dBase: field '" + field + "' has length 0";
    case Kind::NoFields: return "dBase: no fields";
    case Kind::RecordLengthMismatch: return "dBase: record length " + v + ", fields add up to " + b;
    case Kind::Truncated: return "dBase: " + v + " records announced, " + b + " fit";
    case Kind::NotAFile: return "dBase: not a regular file";
    case Kind::InvalidFieldName: return "dBase: invalid field name '" + field + "'";
    case Kind::UnsupportedFieldType: return "dBase: field '" + field + "' of unsupported type " + v;
    case Kind::InvalidFieldLength: return "dBase: field '" + field + "' of invalid length " + v;
    case Kind::InvalidDecimals: return "dBase: field '" + field + "' with invalid decimals " + v;
    case Kind::TooWide: return "dBase: too many or too long fields";
    case Kind::NotBinaryNumber: return "dBase: field '" + field + "' is no binary number";
    }
    return "dBase: invalid table";
}

}  // namespace

DbfFormatError::DbfFormatError(Kind kind, std::string field, std::int64_t value, std::int64_t bound)
    : FormatError(dbfNote(kind, field, value, bound)),
      kind_(kind),
      field_(std::move(field)),
      value_(value),
      bound_(bound) {}

CodePageError::CodePageError(Kind kind, std::string from, std::string to)
    : FormatError((kind == Kind::Unavailable ? "iconv cannot convert " : "iconv failed converting ") + from +
                  " to " + to),
      kind_(kind),
      from_(std::move(from)),
      to_(std::move(to)) {}

}  // namespace lantrevo
