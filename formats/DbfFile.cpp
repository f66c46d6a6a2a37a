/*
 * Reads a dBase table from a descriptor or a byte buffer, checks every header length and count
 * against the bytes, and keeps the records as one flat string. A field's bytes are found at the
 * record number times the record length, plus the field's offset. tryParse does the checking and
 * parse throws what it returns. read also keeps the descriptor and lock mode, which save uses
 * later to keep permissions and relock the committed file. create builds a header with no records;
 * header() stamps the date and count only when the table is written, so appendBlank and
 * removeLastRecord change just records_ and the count.
 */
#include "formats/DbfFile.h"

#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "formats/FormatError.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <ctime>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace {

// Byte that ends the field descriptors in the header; both descriptor loops stop on it.
constexpr unsigned char kDescriptorEnd = 0x0D;
// Written after the last record; parsing drops it along with any other bytes past the counted
// records.
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kHeaderSize = 32;  // dBase III/IV and FoxPro
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kLevel7HeaderSize = 68;  // level 7 adds a driver name
constexpr std::size_t kLevel7DescriptorSize = 48;

using Fault = DbfFormatError::Kind;

// Both throw helpers never return, so a switch default that calls one needs no return after it.
[[noreturn]] void invalid(Fault kind, std::int64_t value = 0, std::int64_t bound = 0) {
    throw DbfFormatError(kind, {}, value, bound);
}
[[noreturn]] void invalidField(Fault kind, std::string field, std::int64_t value = 0) {
    throw DbfFormatError(kind, std::move(field), value);
}

// Assembles bytes least significant first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint64_t le64(const unsigned char* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }
// Most significant first: bytes 01 02 03 04 give 0x01020304, the order level-7 binary fields use.
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
           std::uint32_t(p[0]) << 24;
}
std::uint64_t be64(const unsigned char* p) { return std::uint64_t(be32(p)) << 32 | be32(p + 4); }

// Writes only the low 16 bits of v, low byte first; higher bits are dropped, which is why create
// rejects lengths above 0xFFFF.
void putLe16(std::string& s, std::size_t at, std::size_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8 & 0xFF);
}
void putLe32(std::string& s, std::size_t at, std::size_t v) {
    putLe16(s, at, v & 0xFFFF);
    putLe16(s, at + 2, v >> 16 & 0xFFFF);
}

// The version bytes of the tables this engine reads: dBase III and IV with
// or without memo (the low three bits give the level), dBase level 7 (4), and
// the FoxBASE+/FoxPro variants.
bool knownVersion(unsigned char v) {
    switch (v) {
    case 0x03:
    case 0x83:
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x8B:
    case 0x8E:
    case 0xB3:
    case 0xCB:
    case 0xFB:
    case 0x04:
    case 0x8C:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0xF5:
        return true;
    default:
        return false;
    }
}

// Only these three versions decode B and Y as binary numbers.
bool isFoxPro(unsigned char v) { return v == 0x30 || v == 0x31 || v == 0x32; }

FieldKind kindOf(char type, std::size_t length, unsigned char version, bool level7) {
    switch (type) {
    case 'N':
    case 'F':
        return FieldKind::Number;
    case 'L':
        return FieldKind::Logical;
    case 'D':
        return FieldKind::Date;
    case 'I':
        if (length != 4) break;
        return level7 ? FieldKind::Int32Dbase7 : FieldKind::Int32LE;
    case '+':
        if (length == 4 && level7) return FieldKind::Int32Dbase7;
        break;
    case 'O':
        if (length == 8 && level7) return FieldKind::DoubleDbase7;
        break;
    case 'B':  // a double only in FoxPro; dBase's B is a 10-byte memo pointer
        if (length == 8 && isFoxPro(version)) return FieldKind::DoubleLE;
        break;
    case 'Y':
        if (length == 8 && isFoxPro(version)) return FieldKind::CurrencyLE;
        break;
    default:
        break;
    }
    return FieldKind::Text;
}

// Gives three bytes, year, month and day, for the header's last-update date. The year counts from
// 1900 and is kept to one byte, and tm_mon counts from 0, so one is added.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {char(local.tm_year & 0xFF), char(local.tm_mon + 1), char(local.tm_mday)};
}

}  // namespace

// Throws the very fault tryParse returns, so both report a bad table the same way.
DbfFile DbfFile::parse(std::string bytes, const std::filesystem::path& source) {
    std::variant<DbfFile, DbfFormatError> parsed = tryParse(std::move(bytes), source);
    if (auto* fault = std::get_if<DbfFormatError>(&parsed)) throw std::move(*fault);
    return std::get<DbfFile>(std::move(parsed));
}

std::variant<DbfFile, DbfFormatError> DbfFile::tryParse(std::string bytes,
                                                        const std::filesystem::path& source) {
    const auto fault = [](Fault kind, std::int64_t value = 0, std::int64_t bound = 0) {
        return DbfFormatError(kind, {}, value, bound);
    };
    const std::size_t size = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (size < kHeaderSize) return fault(Fault::ShorterThanHeader, std::int64_t(size));
    const unsigned char version = b[0];
    if (!knownVersion(version)) return fault(Fault::UnknownVersion, version);
    // Of the known versions, only 0x04 and 0x8C have 4 in their low three bits.
    const bool level7 = (version & 0x07) == 4;
    const std::size_t fixedHeader = level7 ? kLevel7HeaderSize : kHeaderSize;
    const std::size_t descriptorSize = level7 ? kLevel7DescriptorSize : kDescriptorSize;
    // Where a descriptor keeps the field's name, type, length and decimal
    // count: dBase III/IV and FoxPro name in bytes 0-10, type at 11, length
    // at 16; level 7 names in bytes 0-31 and puts type, length and decimals
    // right after, at 32, 33 and 34.
    const std::size_t nameSize = level7 ? 32 : 11;
    const std::size_t lengthAt = level7 ? 33 : 16;
    const std::size_t decimalsAt = lengthAt + 1;

    // Bytes 4-7 hold the record count, 8-9 the header length and 10-11 the record length, all
    // little-endian.
    const std::size_t recordCount = le32(b + 4);
    const std::size_t headerLength = std::size_t(b[8]) | std::size_t(b[9]) << 8;
    const std::size_t recordLength = std::size_t(b[10]) | std::size_t(b[11]) << 8;
    // A header no longer than its fixed part has no room even for the descriptor end byte.
    if (headerLength <= fixedHeader) return fault(Fault::ImpossibleHeaderLength, std::int64_t(headerLength));
    if (headerLength > size)
        return fault(Fault::HeaderPastEnd, std::int64_t(headerLength), std::int64_t(size));

    DbfFile file;
    file.path_ = source;
    std::size_t descriptors = 0;
    // Counts descriptors ahead only to reserve the vector; the loop below does the checking.
    for (std::size_t at = fixedHeader; at < headerLength && b[at] != kDescriptorEnd; at += descriptorSize)
        ++descriptors;
    file.fields_.reserve(descriptors);
    std::size_t pos = fixedHeader;
    // Offsets start at 1 because byte 0 of each record is the deletion flag. For example, fields
    // C(10) and N(5) get offsets 1 and 11 and need a record length of 16.
    std::size_t sum = 1;
    while (pos < headerLength && b[pos] != kDescriptorEnd) {
        // A descriptor cut off by the header's end is refused rather than read past headerLength.
        if (pos + descriptorSize > headerLength)
            return fault(Fault::DescriptorsPastHeader, std::int64_t(headerLength));
        const auto* d = b + pos;
        DbfField f;
        // The name ends at its first zero byte or at nameSize, whichever comes first.
        f.name.assign(reinterpret_cast<const char*>(d), std::find(d, d + nameSize, 0) - d);
        f.type = char(d[nameSize]);
        f.length = d[lengthAt];
        f.decimals = d[decimalsAt];
        if (f.name.empty()) return fault(Fault::UnnamedField, std::int64_t(file.fields_.size() + 1));
        // A zero-length field would share its offset with the next field and have nothing to read.
        if (f.length == 0) return DbfFormatError(Fault::EmptyField, f.name);
        f.offset = sum;
        f.kind = kindOf(f.type, f.length, version, level7);
        sum += f.length;
        file.fields_.push_back(std::move(f));
        pos += descriptorSize;
    }
    if (file.fields_.empty()) return fault(Fault::NoFields);
    // The header's record length must equal the deletion byte plus every field length, or the
    // offsets would not fit the records.
    if (sum != recordLength)
        return fault(Fault::RecordLengthMismatch, std::int64_t(recordLength), std::int64_t(sum));
    // Compared by division so that no product can overflow.
    if ((size - headerLength) / recordLength < recordCount)
        return fault(Fault::Truncated, std::int64_t(recordCount),
                     std::int64_t((size - headerLength) / recordLength));

    // At least recordCount whole records are known to follow the header here. With 1000 bytes, a
    // header of 97 and records of 16, only 56 fit, so a count of 60 was refused above.
    file.recordLength_ = recordLength;
    file.recordCount_ = recordCount;
    // The records stay in the buffer they came in: a large table is never
    // held twice.
    file.header_ = bytes.substr(0, headerLength);
    // Erasing the header and cutting to recordCount records drops the end-of-file marker and any
    // trailing bytes, so records_ holds exactly recordCount times recordLength bytes.
    bytes.erase(0, headerLength);
    bytes.resize(recordCount * recordLength);
    file.records_ = std::move(bytes);
    return file;
}

// The buffer is sized from fstat, so bytes added to the file after that call are not read, and a
// short read keeps only what arrived.
std::string DbfFile::readBytes(int fd, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), path.string());
    if (!S_ISREG(st.st_mode)) invalid(Fault::NotAFile);
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread reads at an explicit offset, so the descriptor's file position is left untouched.
        ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        // A read interrupted by a signal is retried at the same offset.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), path.string());
        if (n == 0) break;  // shrunk meanwhile; parse judges what is there
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

// fd and mode are stored only after parse succeeds; save later uses them for permissions and
// relocking.
DbfFile DbfFile::read(UniqueFd fd, const std::filesystem::path& path, LockMode mode) {
    DbfFile file = parse(readBytes(fd.get(), path), path);
    file.fd_ = std::move(fd);
    file.lockMode_ = mode;
    return file;
}

// Fields are validated, upper-cased and given offsets in place before being moved into the table;
// the first bad field throws and no table results.
DbfFile DbfFile::create(std::vector<DbfField> fields, const std::filesystem::path& path) {
    if (fields.empty()) invalid(Fault::NoFields);
    DbfFile file;
    file.path_ = path;
    std::size_t sum = 1;
    for (DbfField& f : fields) {
        if (f.name.empty() || f.name.size() > 10 || f.name.find('\0') != std::string::npos)
            invalidField(Fault::InvalidFieldName, f.name);
        // Only ASCII a-z are raised; other bytes are stored as given.
        for (char& c : f.name)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        std::size_t minLength = 1, maxLength = 0;
        switch (f.type) {
        case 'C':
            maxLength = 254;
            f.kind = FieldKind::Text;
            break;
        case 'N':
        case 'F':
            maxLength = 20;
            f.kind = FieldKind::Number;
            break;
        case 'L':
            minLength = maxLength = 1;
            f.kind = FieldKind::Logical;
            break;
        case 'D':
            minLength = maxLength = 8;
            f.kind = FieldKind::Date;
            break;
        default:
            invalidField(Fault::UnsupportedFieldType, f.name, static_cast<unsigned char>(f.type));
        }
        if (f.length < minLength || f.length > maxLength)
            invalidField(Fault::InvalidFieldLength, f.name, std::int64_t(f.length));
        if (f.kind != FieldKind::Number) f.decimals = 0;
        // A number with decimals needs room for at least one digit and the point. N(5,3) passes,
        // and N(4,3) throws because 3 + 2 > 4.
        if (f.decimals < 0 || (f.decimals > 0 && std::size_t(f.decimals) + 2 > f.length))
            invalidField(Fault::InvalidDecimals, f.name, f.decimals);
        f.offset = sum;
        sum += f.length;
    }
    // The fixed header, one descriptor per field and the end byte: two fields give 32 + 64 + 1 =
    // 97.
    const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 1;
    // Both lengths are stored in 16 bits by putLe16.
    if (sum > 0xFFFF || headerLength > 0xFFFF) invalid(Fault::TooWide);

    // dBase III+: version 3, no production index, language driver 0x57 (ANSI).
    std::string h(headerLength, '\0');
    h[0] = 0x03;
    putLe16(h, 8, headerLength);
    putLe16(h, 10, sum);
    h[29] = 0x57;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t at = kHeaderSize + i * kDescriptorSize;
        // The header starts all zero, so a name of at most ten bytes stays zero-terminated within
        // its eleven-byte slot.
        h.replace(at, fields[i].name.size(), fields[i].name);
        h[at + 11] = fields[i].type;
        h[at + 16] = char(fields[i].length);
        h[at + 17] = char(fields[i].decimals);
    }
    h[headerLength - 1] = char(kDescriptorEnd);

    file.header_ = std::move(h);
    file.fields_ = std::move(fields);
    // The record count stays zero in header_; header() writes the real count when the table is
    // written.
    file.recordLength_ = sum;
    return file;
}

// Any byte but '*' in the flag position counts as a live record, including the blank that
// appendBlank writes.
bool DbfFile::isDeleted(std::size_t record) const { return records_[record * recordLength_] == '*'; }

std::string_view DbfFile::value(std::size_t record, std::size_t field) const {
    const DbfField& f = fields_.at(field);
    // The field's bytes start at the record number times recordLength plus the field's offset,
    // which already skips the deletion byte.
    return std::string_view(records_).substr(record * recordLength_ + f.offset, f.length);
}

void DbfFile::setValue(std::size_t record, std::size_t field, std::string_view bytes) {
    const DbfField& f = fields_.at(field);
    char* at = records_.data() + record * recordLength_ + f.offset;
    // Longer input is cut to the field's width and shorter input is padded with blanks, so the
    // record never changes size.
    const std::size_t n = std::min(bytes.size(), f.length);
    std::copy_n(bytes.data(), n, at);
    std::fill(at + n, at + f.length, ' ');
}

bool DbfFile::isBlank(std::size_t record, std::size_t field) const {
    const std::string_view v = value(record, field);
    return v.find_first_not_of(' ') == std::string_view::npos;
}

double DbfFile::binaryNumber(std::size_t record, std::size_t field) const {
    const std::string_view v = value(record, field);
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    switch (fields_[field].kind) {
    case FieldKind::Int32LE:
        // The cast reads the unsigned value as two's complement, so 0xFFFFFFFF gives -1.
        return std::int32_t(le32(p));
    case FieldKind::DoubleLE:
        return std::bit_cast<double>(le64(p));
    case FieldKind::CurrencyLE:
        // The integer counts ten-thousandths: 12345 gives 1.2345.
        return double(std::int64_t(le64(p))) / 10000.0;
    case FieldKind::Int32Dbase7:
        // Flipping the sign bit back turns stored 0x80000001 into 1 and 0x7FFFFFFF into -1.
        return std::int32_t(be32(p) ^ 0x80000000u);
    case FieldKind::DoubleDbase7: {
        std::uint64_t bits = be64(p);
        // A set high bit marks a positive value, whose sign bit is cleared. Otherwise the value
        // was negative and every bit was inverted, so inverting again restores the double.
        bits = (bits & 0x8000000000000000u) ? bits ^ 0x8000000000000000u : ~bits;
        return std::bit_cast<double>(bits);
    }
    default:
        invalidField(Fault::NotBinaryNumber, fields_[field].name);
    }
}

std::size_t DbfFile::appendBlank() {
    records_.append(recordLength_, ' ');
    // Returns the new record's index, which is the count before it grew.
    return recordCount_++;
}

void DbfFile::removeLastRecord() {
    // An empty table stays as it is.
    if (recordCount_ == 0) return;
    --recordCount_;
    records_.resize(recordCount_ * recordLength_);
}

// Takes a count of records and scales it by recordLength into bytes.
void DbfFile::reserve(std::size_t records) { records_.reserve(records * recordLength_); }

std::string DbfFile::header() const {
    std::string out = header_;
    // Bytes 1-3 get the current date and bytes 4-7 the count, in a copy; header_ itself keeps
    // zero.
    out.replace(1, 3, today());
    putLe32(out, 4, recordCount_);
    return out;
}

// Builds the whole file as one string, which copies the records; writeTo avoids that copy.
std::string DbfFile::bytes() const { return header() + records_ + kEndOfFile; }

void DbfFile::writeTo(AtomicFile& out) const {
    // The records go out as they are held: a district's table is not copied.
    out.write(header());
    out.write(records_);
    out.write(std::string_view(&kEndOfFile, 1));
}

void DbfFile::save() {
    // A rewritten table keeps the permissions it had; a new one gets the
    // ordinary ones.
    std::optional<mode_t> mode;
    struct stat st {};
    // Only a table opened through read holds fd_; a created table, or a failed fstat, leaves mode
    // empty.
    if (fd_ && ::fstat(fd_.get(), &st) == 0) mode = st.st_mode & 07777;
    AtomicFile out(path_, mode);
    writeTo(out);
    // The new table is locked exclusively from before the rename; it keeps
    // the lock of the mode it was read in.
    UniqueFd saved = out.commit();
    // Only a shared mode needs a call: setting a read lock on the same open converts the exclusive
    // lock that commit left into a shared one.
    if (lockMode_ == LockMode::Shared) tryLock(saved.get(), LockMode::Shared);
    fd_ = std::move(saved);
}

}  // namespace lantrevo
