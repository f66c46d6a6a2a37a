#include "exchange/ReplacementRecord.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/Table.h"
#include "formats/AtomicFile.h"
#include "formats/FileIdentity.h"
#include "formats/FileLock.h"
#include "formats/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

// The record's text: a first line that says what it is and which version of
// it, a line per rename (temporary, tab, table, tab, what the table was) and
// a last line that shows it is whole. What the table was is "ninguna" or
// its device, inode, size and modification time (in nanoseconds),
// separated by spaces.
constexpr std::string_view kFirstLine = "lantrevo: sustitucion de tablas 2";
// An earlier version's record, whose lines have no third field: it does not
// say what the tables were.
constexpr std::string_view kFirstLineWithoutTables = "lantrevo: sustitucion de tablas 1";
constexpr std::string_view kLastLine = "fin";
constexpr std::string_view kNoTable = "ninguna";

std::string identityText(const std::optional<FileIdentity>& identity) {
    if (!identity) return std::string(kNoTable);
    return std::to_string(identity->device) + ' ' + std::to_string(identity->inode) + ' ' +
           std::to_string(identity->size) + ' ' + std::to_string(identity->modifiedNs);
}

std::string recordText(const std::vector<PendingRename>& renames) {
    std::string text(kFirstLine);
    text += '\n';
    for (const PendingRename& rename : renames)
        text += rename.temporary + '\t' + rename.table + '\t' + identityText(rename.replaced) + '\n';
    text += kLastLine;
    text += '\n';
    return text;
}

// The fields of text between separators; an empty field counts.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t end = text.find(separator);
        fields.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return fields;
        text.remove_prefix(end + 1);
    }
}

// A whole decimal number, digits only (and a sign where T has one).
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// What a record says a table was: nothing for a field that is neither
// "ninguna" nor four numbers.
std::optional<std::optional<FileIdentity>> parseIdentity(std::string_view text) {
    if (text == kNoTable) return std::optional<FileIdentity>();
    const std::vector<std::string_view> fields = split(text, ' ');
    if (fields.size() != 4) return std::nullopt;
    const auto device = wholeNumber<std::uint64_t>(fields[0]);
    const auto inode = wholeNumber<std::uint64_t>(fields[1]);
    const auto size = wholeNumber<std::int64_t>(fields[2]);
    const auto modifiedNs = wholeNumber<std::int64_t>(fields[3]);
    if (!device || !inode || !size || !modifiedNs || *size < 0) return std::nullopt;
    return std::optional<FileIdentity>(FileIdentity{*device, *inode, *size, *modifiedNs});
}

// The exchange table whose file fileName is, in any letter case; none when
// it is no exchange table's.
const TableDef* exchangeTable(std::string_view fileName) {
    const auto names = [&](const TableDef* def) {
        return equalsIgnoringCase(fileName, std::string(def->name) + std::string(kTableExtension));
    };
    if (names(&kSolution)) return &kSolution;
    const auto found = std::ranges::find_if(kExportedTables, names);
    return found == std::end(kExportedTables) ? nullptr : *found;
}

// Whether name is a temporary the export makes for table: a save's
// temporary of exactly that name, whose random part is made of letters and
// digits as every other part of it is (bar the dots and hyphens between).
bool isTemporaryOfTable(std::string_view name, std::string_view table) {
    const auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-';
    };
    return isTemporaryOf(name, table) && std::ranges::all_of(name, plain);
}

struct Record {
    std::vector<PendingRename> renames;
    // An earlier version's record: no rename says what its table was.
    bool tablesUnknown = false;
};

// The renames of a record's text; nothing when it is not a whole record, or
// names anything but the exchange tables (each once) and their own
// temporaries: a record is never trusted to rename or remove other files.
std::optional<Record> parseRecord(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.back() != kLastLine) return std::nullopt;
    Record record;
    if (lines.front() == kFirstLineWithoutTables)
        record.tablesUnknown = true;
    else if (lines.front() != kFirstLine)
        return std::nullopt;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        if (fields.size() != (record.tablesUnknown ? 2u : 3u)) return std::nullopt;
        PendingRename rename{std::string(fields[0]), std::string(fields[1]), std::nullopt};
        if (!exchangeTable(rename.table) || !isTemporaryOfTable(rename.temporary, rename.table))
            return std::nullopt;
        for (const PendingRename& earlier : record.renames)
            if (equalsIgnoringCase(earlier.table, rename.table)) return std::nullopt;
        if (!record.tablesUnknown) {
            auto replaced = parseIdentity(fields[2]);
            if (!replaced) return std::nullopt;
            rename.replaced = *replaced;
        }
        record.renames.push_back(std::move(rename));
    }
    return record;
}

std::string readAll(int fd, const fs::path& path) {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(readFailure(errno, path));
        if (n == 0) return text;
        text.append(buffer, std::size_t(n));
        at += n;
        // A record lists seven renames at most; anything this large is not one.
        if (text.size() > 64 * 1024) return {};
    }
}

bool isThere(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string indexOf(const std::string& table) {
    const std::size_t dot = table.rfind('.');
    return table.substr(0, dot) + std::string(kIndexExtension);
}

// The name of a table a valid record names, in messages, however the record
// spells it.
std::string tableNameOf(const std::string& table) { return std::string(exchangeTable(table)->name); }

// Whether the table that rename would replace was saved after the record
// was written: it is there, and is not the file the record found there (or
// the record found none). A table that is gone has nothing to lose; one
// whose name is there but cannot be looked at is taken for saved.
//
// A record of an earlier version does not say what the tables were. The
// export wrote its temporaries before the record, and the tables they
// replace are older still, so a table modified after the record was saved
// by somebody else since.
bool savedSinceRecord(const fs::path& directory, const PendingRename& rename, const Record& record,
                      const FileIdentity& recordFile) {
    const std::optional<fs::path> table = findIgnoringCase(directory, rename.table);
    if (!table) return false;
    const std::optional<FileIdentity> now = identityAt(*table);
    if (!now) return true;
    if (record.tablesUnknown) return now->modifiedNs > recordFile.modifiedNs;
    return !rename.replaced || *now != *rename.replaced;
}

// Files a finished replacement removes, each taken for exclusive use first
// as every removal of the tool does: one that another program holds stops
// the run, naming its table.
class FilesToRemove {
public:
    // Every spelling of fileName in directory but except; table names them
    // in messages.
    void take(const fs::path& directory, std::string_view fileName, std::string_view table,
              std::string_view except = {}) {
        std::error_code ec;
        const FileNameMatcher sameName(fileName);
        for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name == except || !sameName.matches(name)) continue;
            // A folder is no file of the table, and unlink would not take it.
            if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
            // A symbolic link is only a name: removing it loses no file.
            if (it->is_symlink(ec)) {
                files_.push_back({it->path(), UniqueFd()});
                continue;
            }
            UniqueFd lock;
            try {
                lock = openLocked(it->path(), LockMode::Exclusive, O_NOFOLLOW);
            } catch (const std::system_error& e) {
                if (e.code().value() == ENOENT) continue;  // gone meanwhile
                throw Error(openFailure(e.code().value(), it->path()));
            } catch (const NotARegularFile& e) {
                throw Error(notARegularFile(e));
            }
            if (!lock) throw Error(tableInUse(table));
            files_.push_back({it->path(), std::move(lock)});
        }
    }

    // Removes each file that is still the one taken.
    void remove() {
        for (const File& file : files_)
            if (!file.lock || isFileAt(file.lock.get(), file.path)) ::unlink(file.path.c_str());
    }

private:
    struct File {
        fs::path path;
        UniqueFd lock;  // none for a symbolic link
    };
    std::vector<File> files_;
};

// Refuses to put a new table over one that another program is writing
// (holds a lock that keeps readers out). A reader's lock does not stop it:
// this run's own import holds its tables so while it finishes a replacement
// that another run cut short, and a rename leaves a reader the file it has.
void refuseWrittenElsewhere(const fs::path& directory, const std::string& table) {
    const fs::path path = directory / table;
    UniqueFd probe;
    try {
        probe = openLocked(path, LockMode::Shared, O_NOFOLLOW);
    } catch (const std::system_error&) {
        return;  // not there, or not a file a lock can be tested on: the rename tells
    } catch (const NotARegularFile&) {
        return;
    }
    if (!probe) throw Error(tableInUse(tableNameOf(table)));
}

}  // namespace

ReplacementRecord::ReplacementRecord(const fs::path& directory, const std::vector<PendingRename>& renames)
    : directory_(directory) {
    const fs::path path = directory / kReplacementRecordName;
    try {
        AtomicFile file(path);
        file.write(recordText(renames));
        held_ = file.commit(AtomicFile::DirectorySync::Now);
    } catch (const std::system_error& e) {
        throw Error(cannotReplaceTables(writeFailure(e.code().value(), path)));
    }
}

void ReplacementRecord::done() {
    ::unlink((directory_ / kReplacementRecordName).c_str());
    syncDirectory(directory_);
    held_ = UniqueFd();
}

FinishedReplacement finishInterruptedReplacement(const fs::path& directory) {
    const fs::path path = directory / kReplacementRecordName;
    FinishedReplacement finished;
    UniqueFd recordFile;
    try {
        recordFile = openLocked(path, LockMode::Exclusive, O_NOFOLLOW);
    } catch (const std::system_error& e) {
        if (e.code().value() == ENOENT) return finished;
        throw Error(openFailure(e.code().value(), path));
    } catch (const NotARegularFile& e) {
        throw Error(notARegularFile(e));
    }
    if (!recordFile) throw Error(tablesBeingReplaced(directory));
    // Another run finished it while this one waited for the lock.
    if (!isFileAt(recordFile.get(), path)) return finished;
    const std::optional<FileIdentity> recordIdentity = identityOf(recordFile.get());
    if (!recordIdentity) throw Error(readFailure(errno, path));

    const std::optional<Record> record = parseRecord(readAll(recordFile.get(), path));
    if (!record) throw Error(invalidReplacementRecord(path));

    // What to do with each rename, decided and checked before anything is done.
    enum class Step { AlreadyDone, Place, Keep };
    std::vector<Step> steps;
    for (const PendingRename& rename : record->renames) {
        struct stat temporary {};
        if (::lstat((directory / rename.temporary).c_str(), &temporary) != 0) {
            steps.push_back(Step::AlreadyDone);  // renamed before the crash
            continue;
        }
        // The export's temporaries are plain files: anything else there is
        // not what the record speaks of.
        if (!S_ISREG(temporary.st_mode)) throw Error(invalidReplacementRecord(path));
        steps.push_back(savedSinceRecord(directory, rename, *record, *recordIdentity) ? Step::Keep
                                                                                      : Step::Place);
    }
    // The old files of the tables under other letter cases, which the
    // renames do not replace, and their indexes, which no longer fit them.
    FilesToRemove otherSpellings, indexes;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == Step::Keep) continue;
        const std::string& table = record->renames[i].table;
        const std::string name = tableNameOf(table);
        requireReplaceable(directory, table);
        requireReplaceable(directory, indexOf(table));
        if (steps[i] == Step::Place) refuseWrittenElsewhere(directory, table);
        otherSpellings.take(directory, table, name, table);
        indexes.take(directory, indexOf(table), name);
    }

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PendingRename& rename = record->renames[i];
        if (steps[i] != Step::Place) continue;
        if (::rename((directory / rename.temporary).c_str(), (directory / rename.table).c_str()) != 0)
            throw Error(cannotFinishReplacing(rename.table, writeFailure(errno, directory / rename.table)));
        finished.placed.push_back(rename.table);
    }
    otherSpellings.remove();
    syncDirectory(directory);
    indexes.remove();
    ::unlink(path.c_str());
    // After the record: a crash before they go leaves temporaries that the
    // next save of their tables removes, and never a record that would take
    // a kept table for one put in place.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] != Step::Keep) continue;
        ::unlink((directory / record->renames[i].temporary).c_str());
        finished.kept.push_back(record->renames[i].table);
    }
    syncDirectory(directory);
    finished.found = true;
    return finished;
}

bool replacementPending(const fs::path& directory) { return isThere(directory / kReplacementRecordName); }

}  // namespace lantrevo
