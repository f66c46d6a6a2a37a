// Replacing a file all at once: the new content goes to a temporary file
// beside it, which is flushed to disk and renamed over the file. A reader sees
// the old file or the new one, never a mix, and a crash leaves the old one.
//
// Every save of the tool goes through here. A temporary file is named
// ".<target name>.lantrevo-tmp-XXXXXX" and is locked by its save for as long
// as the save runs, so a later save can tell one that a crash abandoned from
// one still being written.
#pragma once

#include "formats/UniqueFd.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace lantrevo {

class AtomicFile {
public:
    // Removes the temporaries that abandoned saves of target left, then
    // creates and locks a new one. mode: the permissions the file is to have
    // once in place (an old file's, kept); without one, those a new file gets.
    // Throws std::system_error.
    explicit AtomicFile(const std::filesystem::path& target, std::optional<mode_t> mode = std::nullopt);
    // Removes the temporary file unless commit() put it in place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes. Throws std::system_error.
    void write(std::string_view bytes);

    // Gives the file its mode and flushes it to disk: the slow part of
    // commit(). Done ahead for files that are to replace theirs together, it
    // leaves their commits no more than renames. Throws std::system_error.
    void flush();

    // Flushes the file as flush() does unless that was done, and renames it
    // over the target. Returns the descriptor of what is now the target,
    // still locked exclusively. Throws std::system_error; the target is then
    // untouched. With DirectorySync::Later the rename is not yet made durable:
    // the caller calls syncDirectory() once its series of renames is done.
    enum class DirectorySync { Now, Later };
    UniqueFd commit(DirectorySync sync = DirectorySync::Now);

    // The temporary file the content goes to until commit().
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    // Keeps the temporary file when this object goes, uncommitted: for a
    // file that a record of an interrupted replacement names, which a later
    // run puts in place. Its lock goes with this object.
    void keepTemporary() { kept_ = true; }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<mode_t> mode_;
    UniqueFd fd_;
    bool flushed_ = false;
    bool committed_ = false;
    bool kept_ = false;
};

// Flushes directory's entries to disk, so that renames in it survive a
// power cut. Failures are ignored: the renames themselves are done.
void syncDirectory(const std::filesystem::path& directory);

// Whether name is that of a temporary file of a save of the file named
// targetName.
bool isTemporaryOf(std::string_view name, std::string_view targetName);

// Deletes the temporary files that saves cut short by a crash left in
// directory: those of the file named targetName, or of every file when it is
// empty. Those of saves still running are locked and left alone.
void removeAbandonedTemporaries(const std::filesystem::path& directory, std::string_view targetName = {});

// The file a save of path writes: path itself, or the file that a symbolic
// link at path points to (the link stays).
std::filesystem::path resolveSymlink(const std::filesystem::path& path);

// Throws std::system_error unless the existing file at path may be written:
// read_only_file_system when it has no write permission bit (refused even
// for the superuser, as renaming over it would not notice), otherwise the
// error of the access test.
void requireWritable(const std::filesystem::path& path);

// Replaces the file at path (the file a symbolic link there points to) with
// what write writes through the sink it is given, keeping the old file's
// permissions; a file that may not be written is refused (requireWritable).
// Returns the descriptor of the new file, still locked exclusively. Throws
// std::system_error, or what write throws; the old file is then untouched.
// beforeRename, when given, runs once the new file is written and flushed,
// just before it takes the old one's place; what it throws leaves the old
// file as it is.
using ByteSink = std::function<void(std::string_view)>;
UniqueFd replaceFile(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& write,
                     const std::function<void()>& beforeRename = {});

}  // namespace lantrevo
