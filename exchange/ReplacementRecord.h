// The record of a replacement of exchange tables in progress: which
// temporary file takes which table's place. The export writes and syncs it
// before its first rename and removes it after its last, so that a crash in
// between leaves the list of what remains to be done. The next run, export
// or import, finishes those renames before it reads or writes any table:
// the directory is never left with a set that is half old and half new.
#pragma once

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "formats/FileIdentity.h"
#include "formats/UniqueFd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lantrevo {

// A hidden file, which the timetabler does not list among its tables.
inline constexpr std::string_view kReplacementRecordName = ".lantrevo-sustitucion";

// File names in the exchange directory.
struct PendingRename {
    std::string temporary;
    std::string table;
    // The table the temporary replaces, as it was when the record was
    // written; nothing when there was none.
    std::optional<FileIdentity> replaced;
};

class ReplacementRecord {
public:
    // Writes the record of renames, with what each one replaces, and syncs
    // it to disk. The record stays locked while this object lives, so that a
    // run finds a replacement that is still going on in use rather than
    // abandoned. Throws Error.
    ReplacementRecord(const std::filesystem::path& directory, const std::vector<PendingRename>& renames);
    ReplacementRecord(const ReplacementRecord&) = delete;
    ReplacementRecord& operator=(const ReplacementRecord&) = delete;
    // Without done(), the record stays for the next run to finish.
    ~ReplacementRecord() = default;

    // The renames are done and synced: removes the record.
    void done();

private:
    std::filesystem::path directory_;
    UniqueFd held_;
};

// What a run found of a replacement that a crash cut short.
struct FinishedReplacement {
    bool found = false;               // a record was there, and is now done
    std::vector<std::string> placed;  // the tables this run put in place, in the record's order
    // The tables that somebody saved after the record was written (the
    // timetabler, as a rule): their temporaries were dropped and they stay
    // as they are. In the record's order.
    std::vector<std::string> kept;

    void add(FinishedReplacement other) {
        found = found || other.found;
        placed.insert(placed.end(), other.placed.begin(), other.placed.end());
        kept.insert(kept.end(), other.kept.begin(), other.kept.end());
    }
};

// Finishes the replacement whose record is in directory, if any. Each
// temporary that is still there (one that is gone was put in place before
// the crash) takes its table's place while that table is the one the record
// found, or is gone; a table that is there and is not the one recorded was
// saved after the record, and keeps its content: its temporary is dropped
// and nothing else of it changes. Then the other letter cases of the tables
// not kept, and their ".MDX" indexes, are removed, the directory is synced
// and the record removed. Doing it twice does no harm.
//
// A record may only name the exchange tables and their own temporaries; the
// whole record is checked, and every file it would replace or remove, before
// anything changes. Throws Error when another run is replacing the tables at
// this moment ("en uso"), when the record cannot be read or names anything
// else, and as the rest of the tool does ("La tabla X está en uso por otro
// programa", "... es de solo lectura") when a file it would remove is
// read-only or locked by another program, or a table it would replace is
// read-only or being written by one; nothing changes then.
FinishedReplacement finishInterruptedReplacement(const std::filesystem::path& directory);

// Whether a record of a replacement is in directory.
bool replacementPending(const std::filesystem::path& directory);

// Runs rest(), a part of a run that comes after an interrupted replacement
// may have been finished (holdWholeSet): when finished.found, an Error it
// throws also says that the replacement was finished, for the tables changed
// even though the run failed. Returns what rest() returns.
template <typename Rest>
auto afterFinishedReplacement(const FinishedReplacement& finished, Rest rest) {
    try {
        return rest();
    } catch (const Error& e) {
        if (!finished.found) throw;
        throw Error(failedAfterFinishingReplacement(e.what(), finished.kept));
    }
}

// Takes the tables of directory with hold() once no replacement is pending:
// it finishes one that a crash cut short first, and again when another run
// crashed between that and hold(), which then took a mixed set. hold()
// returns the locks it took, or keeps them itself and returns nothing (and
// then lets go of those of an earlier call first). finished gathers what was
// put in place; an Error of hold() after that says so, as
// afterFinishedReplacement has it.
template <typename Hold>
auto holdWholeSet(const std::filesystem::path& directory, FinishedReplacement& finished, Hold hold) {
    for (int attempt = 0;; ++attempt) {
        finished.add(finishInterruptedReplacement(directory));
        if constexpr (std::is_void_v<decltype(hold())>) {
            afterFinishedReplacement(finished, hold);
            if (!replacementPending(directory)) return;
        } else {
            auto held = afterFinishedReplacement(finished, hold);
            if (!replacementPending(directory)) return held;
        }
        if (attempt == 2) throw Error(replacementKeepsFailing());
    }
}

}  // namespace lantrevo
