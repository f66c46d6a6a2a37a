// Replacing a file all at once: the new content goes to a temporary file
// beside it, which is flushed to disk and renamed over the file. A reader sees
// the old file or the new one, never a mix, and a crash leaves the old one.
//
// Every save of the tool goes through here. A temporary file is named
// ".<target name>.lantrevo-tmp-XXXXXX" and is locked by its save for as long
// as the save runs, so a later save can tell one that a crash abandoned from
// one still being written.
#pragma once

#include "UniqueFd.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace lantrevo {

class AtomicFile {
public:
    // Removes the temporaries that abandoned saves of target left, then
    // creates and locks a new one. Throws std::system_error.
    explicit AtomicFile(const std::filesystem::path& target);
    // Removes the temporary file unless commit() put it in place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Appends bytes. Throws std::system_error.
    void write(std::string_view bytes);

    // Gives the file mode (when set; otherwise the mode a new file gets),
    // flushes it to disk and renames it over the target. Returns the
    // descriptor of what is now the target, still locked exclusively. Throws
    // std::system_error; the target is then untouched.
    UniqueFd commit(std::optional<mode_t> mode);

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    UniqueFd fd_;
    bool committed_ = false;
};

// Deletes the temporary files that saves cut short by a crash left in
// directory: those of the file named targetName, or of every file when it is
// empty. Those of saves still running are locked and left alone.
void removeAbandonedTemporaries(const std::filesystem::path& directory,
                                std::string_view targetName = {});

// The file a save of path writes: path itself, or the file that a symbolic
// link at path points to (the link stays).
std::filesystem::path resolveSymlink(const std::filesystem::path& path);

// Throws std::system_error unless the existing file at path may be written:
// read_only_file_system when it has no write permission bit (refused even
// for the superuser, as renaming over it would not notice), otherwise the
// error of the access test.
void requireWritable(const std::filesystem::path& path);

}  // namespace lantrevo
