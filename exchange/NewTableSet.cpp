#include "exchange/NewTableSet.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/TablesHeldElsewhere.h"
#include "formats/DbfFile.h"
#include "formats/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

RenameFaultHook renameFaultHook = nullptr;

void atRename(std::size_t index) {
    if (renameFaultHook) renameFaultHook(index);
}

// The descriptor through which held locks the file at path; -1 for a file
// it does not hold.
int heldDescriptor(const HeldTableFiles& held, const fs::path& path) {
    for (std::size_t i = 0; i < held.paths.size() && i < held.locks.size(); ++i)
        if (held.paths[i] == path) return held.locks[i].get();
    return -1;
}

// What the record keeps of the table that fileName's new one replaces: the
// file a later run finds first under that name, looked at through the lock
// held on it, so that nobody can save it in between unseen.
std::optional<FileIdentity> replacedTable(const fs::path& directory, const std::string& fileName,
                                          const HeldTableFiles& held) {
    const std::optional<fs::path> found = findIgnoringCase(directory, fileName);
    if (!found) return std::nullopt;
    const int fd = heldDescriptor(held, *found);
    // Else a spelling that came after the tables were held.
    std::optional<FileIdentity> identity = fd >= 0 ? identityOf(fd) : identityAt(*found);
    if (!identity && errno != ENOENT) throw Error(cannotReplaceTables(readFailure(errno, *found)));
    return identity;
}

}  // namespace

void setRenameFaultHook(RenameFaultHook hook) { renameFaultHook = hook; }

NewTableSet::NewTableSet(fs::path directory) : directory_(std::move(directory)) {}

NewTableSet::NewTableSet() : inMemory_(true) {}

// Each uncommitted AtomicFile removes its temporary file.
NewTableSet::~NewTableSet() = default;

NewTableSet::NewTable& NewTableSet::find(const TableDef& def) {
    for (NewTable& t : tables_)
        if (t.name == def.name) return t;
    throw Error(misuse::tableNotCreated(def.name));
}

void NewTableSet::leaseHeldFiles() {
    leases_.clear();
    allLeased_ = true;
    for (const auto& [name, files] : held_) {
        for (std::size_t i = 0; i < files.locks.size() && i < files.paths.size(); ++i) {
            heldAs_.try_emplace(files.paths[i], identityOf(files.locks[i].get()));
            if (std::optional<WriteLease> lease = WriteLease::take(files.locks[i].get()))
                leases_.push_back({files.paths[i], std::move(*lease)});
            else
                allLeased_ = false;
        }
    }
}

void NewTableSet::refuseTablesOpenedMeanwhile() {
    std::vector<fs::path> files;
    for (const auto& [name, held] : held_) files.insert(files.end(), held.paths.begin(), held.paths.end());
    for (int round = 0;; ++round) {
        const auto broken = std::find_if(leases_.begin(), leases_.end(),
                                         [](const LeasedFile& leased) { return leased.lease.broken(); });
        if (broken == leases_.end()) {
            // Where a file got no lease, a program may have opened it unseen.
            if (!allLeased_) refuseTablesHeldElsewhere(files);
            return;
        }
        const std::string table = broken->file.stem().string();
        if (round == 2) throw Error(tableInUse(table));  // something keeps opening it
        const auto changed = [&] {
            for (const auto& [name, held] : held_)
                for (std::size_t i = 0; i < held.locks.size() && i < held.paths.size(); ++i)
                    if (const auto as = heldAs_.find(held.paths[i]);
                        as != heldAs_.end() && identityOf(held.locks[i].get()) != as->second)
                        return std::optional<std::string>(held.paths[i].stem().string());
            return std::optional<std::string>();
        };
        // A program that broke a lease waits in its open until the lease
        // goes; once it has the file, the look through the open files names
        // it. One that only tried, without waiting (another conversion that
        // found the table in use), never shows: the leases are taken again,
        // and a file open elsewhere by then gets none and is looked for.
        leases_.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do {
            refuseTablesHeldElsewhere(files);
            // One that wrote and closed the file already is gone from the
            // open files, but not from the file.
            if (const std::optional<std::string> written = changed()) {
                refuseTablesHeldElsewhere(files);  // named, while it still has it open
                throw Error(tableInUse(*written));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        leaseHeldFiles();
    }
}

FinishedReplacement NewTableSet::holdOldTables(std::span<const TableDef* const> defs) {
    FinishedReplacement finished;
    held_ = holdWholeSet(directory_, finished, [&] {
        std::vector<fs::path> present;
        for (const TableDef* def : defs)
            if (auto found =
                    findIgnoringCase(directory_, std::string(def->name) + std::string(kTableExtension)))
                present.push_back(std::move(*found));
        const TableHoldersCheck holders(present);
        std::map<std::string, HeldTableFiles> held;
        std::vector<fs::path> files;
        for (const TableDef* def : defs) {
            const std::string name(def->name);
            HeldTableFiles& table =
                held.emplace(name, holdTableFiles(directory_, name + std::string(kTableExtension)))
                    .first->second;
            files.insert(files.end(), table.paths.begin(), table.paths.end());
        }
        // A Windows program under Wine may hold a table with no lock that
        // ours would meet: replaced, its later writes would be lost.
        holders.refuseHeldElsewhere(files);
        return held;
    });
    leaseHeldFiles();
    return finished;
}

std::optional<Table> NewTableSet::readOldTable(const TableDef& def) const {
    const auto held = held_.find(std::string(def.name));
    if (held == held_.end()) return std::nullopt;
    const auto found = findIgnoringCase(directory_, std::string(def.name) + std::string(kTableExtension));
    if (!found) return std::nullopt;
    // Read through the descriptor that holds the lock: a second open would
    // meet our own exclusive lock.
    const int fd = heldDescriptor(held->second, *found);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    try {
        bytes = DbfFile::readBytes(fd, *found);
    } catch (const std::system_error& e) {
        throw Error(readFailure(e.code().value(), *found));
    } catch (const DbfFormatError& e) {
        throw Error(invalidTable(*found, e));
    }
    return Table::fromBytes(found->filename().string(), std::move(bytes));
}

Table& NewTableSet::create(const TableDef& def) {
    for (const NewTable& t : tables_)
        if (t.name == def.name) throw Error(misuse::tableAlreadyCreated(t.name));
    NewTable t;
    t.name = std::string(def.name);
    t.fileName = t.name + std::string(kTableExtension);
    const fs::path path = directory_ / t.fileName;
    // A read-only table is refused, as Windows would refuse to replace it;
    // the rename that puts the new table in place would not notice.
    if (!inMemory_) requireReplaceable(directory_, t.name);
    try {
        if (!inMemory_) t.file = std::make_unique<AtomicFile>(path);
    } catch (const std::system_error& e) {
        throw Error(cannotCreateTable(t.name, writeFailure(e.code().value(), path)));
    }
    t.table = std::make_unique<Table>(directory_, t.fileName, Table::Access::Exclusive);
    t.table->defineColumns({def.columns.begin(), def.columns.end()});
    t.table->createInMemory();
    tables_.push_back(std::move(t));
    return *tables_.back().table;
}

void NewTableSet::save(const TableDef& def) {
    NewTable& t = find(def);
    if (t.saved) throw Error(misuse::tableAlreadySaved(t.name));
    if (inMemory_) {
        t.saved = true;
        return;
    }
    try {
        t.table->writeTo(*t.file);
        t.file->flush();
    } catch (const std::system_error& e) {
        throw Error(cannotSaveTable(t.name, writeFailure(e.code().value(), directory_ / t.fileName)));
    }
    t.saved = true;
}

Table& NewTableSet::table(const TableDef& def) { return *find(def).table; }

void NewTableSet::replaceOldTables() {
    if (inMemory_) throw Error(misuse::checkTablesNotSaved());
    for (const NewTable& t : tables_)
        if (!t.saved || !t.file) throw Error(misuse::tableIncomplete(t.name));

    // Taken all or none: a table in use leaves the others free too.
    std::map<std::string, HeldTableFiles> heldNow;
    for (const NewTable& t : tables_)
        if (!held_.contains(t.name)) heldNow.emplace(t.name, holdTableFiles(directory_, t.fileName));
    held_.merge(heldNow);
    std::vector<PendingRename> renames;
    for (const NewTable& t : tables_)
        renames.push_back({t.file->temporaryPath().filename().string(), t.fileName,
                           replacedTable(directory_, t.fileName, held_.at(t.name))});

    // From the first rename to the last the directory holds a mix of old and
    // new tables; nothing slow may happen in between. The files were flushed
    // when saved, and the directory is synced once at the end. The record
    // lists the renames for the next run, should this one stop half-way.
    ReplacementRecord record(directory_, renames);
    std::vector<UniqueFd> placed;
    placed.reserve(tables_.size());
    std::string replaced;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        NewTable& t = tables_[i];
        atRename(i);
        // The last look before anything is replaced: a program that opened
        // an old table since it was held would write to a file nobody reads.
        if (i == 0) {
            try {
                refuseTablesOpenedMeanwhile();
            } catch (const Error&) {
                record.done();
                throw;
            }
        }
        try {
            placed.push_back(t.file->commit(AtomicFile::DirectorySync::Later));
        } catch (const std::system_error& e) {
            const std::string why = writeFailure(e.code().value(), directory_ / t.fileName);
            if (replaced.empty()) {
                record.done();
                throw Error(cannotSaveTable(t.name, why));
            }
            for (std::size_t rest = i; rest < tables_.size(); ++rest) tables_[rest].file->keepTemporary();
            throw Error(cannotSaveTableAfterReplacing(t.name, why, replaced));
        }
        t.file.reset();
        for (const fs::path& path : held_.at(t.name).paths)
            if (path.filename() != t.fileName) ::unlink(path.c_str());
        replaced += (replaced.empty() ? "" : ", ") + t.name;
    }
    syncDirectory(directory_);
    for (const NewTable& t : tables_) removeTableFile(directory_, t.name + std::string(kIndexExtension));
    atRename(tables_.size());
    record.done();
    leases_.clear();
}

}  // namespace lantrevo
