/*
 * Classifies the path chosen for the document with stat, turns every result other than a regular
 * file into the message the user sees, and lets the frontend pick the document, accepting only a
 * regular file. chooseExistingDocument ties these together: it asks for a file, records the choice
 * in the session, examines it and shows the message on failure. finishRun shows the end of a run
 * with its report.
 */
#include "exchange/RunSteps.h"

#include "exchange/FileErrors.h"
#include "exchange/Messages.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace lantrevo {

DocumentPath examineDocumentPath(const std::string& path) {
    if (path.empty()) return {DocumentPathKind::Empty};
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as a regular file.
    if (::stat(path.c_str(), &info) != 0) {
        // A dangling link, or a file below something that is no directory, is missing.
        if (errno == ENOENT || errno == ENOTDIR) return {DocumentPathKind::Missing};
        // Any other failure, such as a denied permission, keeps its errno so that openFailure can
        // name the cause.
        return {DocumentPathKind::Unreachable, errno};
    }
    if (S_ISREG(info.st_mode)) return {DocumentPathKind::RegularFile};
    if (S_ISDIR(info.st_mode)) return {DocumentPathKind::Directory};
    if (S_ISFIFO(info.st_mode)) return {DocumentPathKind::Fifo};
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return {DocumentPathKind::Device};
    return {DocumentPathKind::Other};
}

bool isExistingDocument(const std::string& path) {
    return examineDocumentPath(path).kind == DocumentPathKind::RegularFile;
}

std::string noDocumentMessage(const std::string& path, const DocumentPath& found) {
    const std::filesystem::path named(path);
    switch (found.kind) {
    case DocumentPathKind::Missing:
        return documentMissing(named);
    case DocumentPathKind::Directory:
        return documentIsFolder(named);
    case DocumentPathKind::Fifo:
        return documentIsFifo(named);
    case DocumentPathKind::Device:
        return documentIsDevice(named);
    case DocumentPathKind::Other:
        return documentIsSpecialFile(named);
    case DocumentPathKind::Unreachable:
        return openFailure(found.error, named);
    case DocumentPathKind::RegularFile:
    case DocumentPathKind::Empty:
        break;
    }
    // A regular file and an empty path both end here; each gets the no-file-chosen text.
    return noFileChosen();
}

bool chooseExistingDocument(Session& session, Frontend& frontend) {
    // A cancel means "no file", never "the file of the last run": an export
    // of that file again would wipe the timetabler's DIASHORAST.
    const std::optional<std::string> chosen = frontend.chooseXmlFile();
    // The session keeps the chosen path even when the check below rejects it.
    if (chosen) session.documentPath = *chosen;
    const DocumentPath found = chosen ? examineDocumentPath(*chosen) : DocumentPath{DocumentPathKind::Empty};
    if (found.kind == DocumentPathKind::RegularFile) return true;
    frontend.showMessage(noDocumentMessage(chosen.value_or(""), found));
    return false;
}

void finishRun(Frontend& frontend, const ConversionReport& report) {
    frontend.showFinished(runFinished(), report);
}

}  // namespace lantrevo
