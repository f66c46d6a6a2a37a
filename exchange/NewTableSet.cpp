#include "exchange/NewTableSet.h"

#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/TablesHeldElsewhere.h"

#include <system_error>
#include <utility>

#include <unistd.h>

namespace lantrevo {
namespace fs = std::filesystem;

namespace {

RenameFaultHook renameFaultHook = nullptr;

void atRename(std::size_t index) {
    if (renameFaultHook) renameFaultHook(index);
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
    return finished;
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
    std::vector<PendingRename> renames;
    for (const NewTable& t : tables_) {
        if (!held_.contains(t.name)) heldNow.emplace(t.name, holdTableFiles(directory_, t.fileName));
        renames.push_back({t.file->temporaryPath().filename().string(), t.fileName});
    }
    held_.merge(heldNow);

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
}

}  // namespace lantrevo
