/*
 * Holds the SAGA document locked for a run, plans where its time-tables go from a single read, and
 * saves the spliced result without letting the lock lapse. The intended order is DocumentLock
 * first, then planTimeTablesReplacement on lock.fd(), then saveSagaDocumentWithTimeTables with
 * that same lock, which reads through the held file and hands the new file back to the lock. Every
 * failure leaves as Error in the runs' words; a root other than SAGA's is refused before any other
 * complaint about the content.
 */
#include "exchange/SagaDocument.h"

#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/SagaNames.h"
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "formats/FormatError.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lantrevo {
namespace {

// How often a run looks again for a document that a save replaced between
// its open and its lock, before it takes the document for in use.
constexpr int kLockAttempts = 100;

}  // namespace

void requireSagaRoot(const std::filesystem::path& path, std::string_view root) {
    if (root != saga::kDocumentElement) throw Error(notASagaDocument(path, root));
}

DocumentLock::DocumentLock(const std::filesystem::path& path) {
    // Both locking and identity use the symlink's target, so requireUnchanged later compares
    // against the file itself.
    const std::filesystem::path target = resolveSymlink(path);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        UniqueFd file;
        try {
            file = openLocked(target, LockMode::Exclusive);
        } catch (const std::system_error& e) {
            throw Error(unreadableDocument(path, e.code().value()));
        } catch (const NotARegularFile& e) {
            throw Error(notARegularFile(e));
        }
        // An empty descriptor means another holder has the lock: no retry, straight to
        // documentInUse.
        if (!file) break;
        // When a save renamed a new file over the path after our open, the held file is no longer
        // the document, so the loop opens the path again; a hundred such replacements in a row are
        // also reported as in use.
        if (isFileAt(file.get(), target)) {
            const std::optional<FileIdentity> identity = identityOf(file.get());
            if (!identity) throw Error(unreadableDocument(path, errno));
            taken_ = *identity;
            held_ = std::move(file);
            return;
        }
    }
    throw Error(documentInUse(path));
}

void DocumentLock::moveTo(UniqueFd file) {
    held_ = std::move(file);
    // If the new file's identity cannot be read, taken_ keeps the old file's, and a later
    // requireUnchanged then throws.
    if (const std::optional<FileIdentity> identity = identityOf(held_.get())) taken_ = *identity;
}

void DocumentLock::requireUnchanged(const std::filesystem::path& path) const {
    const std::optional<FileIdentity> held = identityOf(held_.get());
    const std::optional<FileIdentity> named = identityAt(resolveSymlink(path));
    // Any unreadable identity counts as changed; the path must still name the taken file, and the
    // held file's identity must equal the one recorded when it was taken.
    if (!held || !named || !named->sameFile(taken_) || *held != taken_) throw Error(documentChanged(path));
}

namespace {

// The plan of the document that open gives, with its failures in the runs' words.
template <typename Open>
RootChildSplice planTimeTables(const std::filesystem::path& path, SagaIdentifiers* identifiers, Open open) {
    std::optional<SagaIdentifierReader> reader;
    // The reader is passed as alsoShow so the identifiers are gathered in the same pass.
    if (identifiers) reader.emplace(*identifiers);
    RootChildSplice plan = readSagaDocument(path, [&] {
        try {
            return open(reader ? &*reader : nullptr);
        } catch (const XmlSpliceError& e) {
            // Checked first, so well-formed XML of something else is named as no SAGA document
            // rather than as one that cannot be kept.
            requireSagaRoot(path, e.rootName());
            throw Error(documentNotKeepable(path, e));
        }
    });
    requireSagaRoot(path, plan.rootName);
    return plan;
}

}  // namespace

RootChildSplice planTimeTablesReplacement(const std::filesystem::path& path, SagaIdentifiers* identifiers) {
    return planTimeTables(path, identifiers, [&](XmlElementVisitor* alsoShow) {
        return planRootChildReplacement(path, saga::kTimeTables, alsoShow);
    });
}

RootChildSplice planTimeTablesReplacement(int fd, const std::filesystem::path& path,
                                          SagaIdentifiers* identifiers) {
    return planTimeTables(path, identifiers, [&](XmlElementVisitor* alsoShow) {
        return planRootChildReplacement(fd, path, saga::kTimeTables, alsoShow);
    });
}

void saveSagaDocumentWithTimeTables(const std::filesystem::path& path, const RootChildSplice& plan,
                                    DocumentLock& lock,
                                    const std::function<void(XmlWriter&)>& writeTimeTables) {
    try {
        // Bytes come through the held descriptor, so the splice copies the file the plan was made
        // of.
        const ByteReader readAt = bytesOfFile(lock.fd(), path);
        lock.moveTo(replaceFile(
            path, [&](const ByteSink& sink) { writeSplicedDocument(plan, readAt, sink, writeTimeTables); },
            [&] { lock.requireUnchanged(path); }));
    } catch (const std::system_error& e) {
        // An Error thrown by requireUnchanged or writeTimeTables is not caught here and passes
        // through unchanged.
        throw Error(cannotSaveDocument(path, e.code().value()));
    } catch (const CodePageError& e) {
        throw Error(cannotSaveDocument(path, codePageFailure(e)));
    } catch (const FormatError& e) {
        throw Error(cannotSaveDocument(path, e.what()));
    }
}

}  // namespace lantrevo
