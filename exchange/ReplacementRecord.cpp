#include "exchange/ReplacementRecord.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/Table.h"
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

// The record's text: a first line that says what it is, a line per rename
// (temporary, tab, table) and a last line that shows it is whole.
constexpr std::string_view kFirstLine = "lantrevo: sustitucion de tablas 1";
constexpr std::string_view kLastLine = "fin";

std::string recordText(const std::vector<PendingRename>& renames) {
    std::string text(kFirstLine);
    text += '\n';
    for (const PendingRename& rename : renames) text += rename.temporary + '\t' + rename.table + '\n';
    text += kLastLine;
    text += '\n';
    return text;
}

// A plain file name of the directory, which a rename may take or replace.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The renames of a record's text; nothing when it is not a whole record, or
// names anything but a table's own temporaries: a record is never trusted
// to rename other files.
std::optional<std::vector<PendingRename>> parseRecord(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine) return std::nullopt;
    std::vector<PendingRename> renames;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::size_t tab = lines[i].find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        PendingRename rename{std::string(lines[i].substr(0, tab)), std::string(lines[i].substr(tab + 1))};
        if (!isPlainName(rename.table) || !isTemporaryOf(rename.temporary, rename.table)) return std::nullopt;
        renames.push_back(std::move(rename));
    }
    return renames;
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
        // A record lists six renames; anything this large is not one.
        if (text.size() > 64 * 1024) return {};
    }
}

bool isThere(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The old files of table under other letter cases, which the rename that
// put the new one in place did not replace.
void removeOtherSpellings(const fs::path& directory, const std::string& table) {
    std::error_code ec;
    const FileNameMatcher sameName(table);
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != table && sameName.matches(name)) ::unlink(it->path().c_str());
    }
}

std::string indexOf(const std::string& table) {
    const std::size_t dot = table.rfind('.');
    return table.substr(0, dot) + std::string(kIndexExtension);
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
    UniqueFd record;
    try {
        record = openLocked(path, LockMode::Exclusive, O_NOFOLLOW);
    } catch (const std::system_error& e) {
        if (e.code().value() == ENOENT) return finished;
        throw Error(openFailure(e.code().value(), path));
    }
    if (!record) throw Error(tablesBeingReplaced(directory));
    // Another run finished it while this one waited for the lock.
    if (!isFileAt(record.get(), path)) return finished;

    const std::optional<std::vector<PendingRename>> renames = parseRecord(readAll(record.get(), path));
    if (!renames) throw Error(invalidReplacementRecord(path));
    for (const PendingRename& rename : *renames) {
        const fs::path temporary = directory / rename.temporary;
        if (!isThere(temporary)) continue;  // renamed before the crash
        if (::rename(temporary.c_str(), (directory / rename.table).c_str()) != 0)
            throw Error(cannotFinishReplacing(rename.table, writeFailure(errno, directory / rename.table)));
        finished.placed.push_back(rename.table);
    }
    for (const PendingRename& rename : *renames) removeOtherSpellings(directory, rename.table);
    syncDirectory(directory);
    for (const PendingRename& rename : *renames) removeTableFile(directory, indexOf(rename.table));
    ::unlink(path.c_str());
    syncDirectory(directory);
    finished.found = true;
    return finished;
}

bool replacementPending(const fs::path& directory) { return isThere(directory / kReplacementRecordName); }

}  // namespace lantrevo
