#include "exchange/SagaDocument.h"

#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/Messages.h"
#include "exchange/SagaNames.h"
#include "formats/AtomicFile.h"
#include "formats/FileLock.h"
#include "formats/FormatError.h"

#include <cerrno>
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
    const std::filesystem::path target = resolveSymlink(path);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        UniqueFd file;
        try {
            file = openLocked(target, LockMode::Exclusive);
        } catch (const std::system_error& e) {
            throw Error(unreadableDocument(path, e.code().value()));
        }
        if (!file) break;
        if (isFileAt(file.get(), target)) {
            held_ = std::move(file);
            return;
        }
    }
    throw Error(documentInUse(path));
}

void DocumentLock::moveTo(UniqueFd file) { held_ = std::move(file); }

RootChildSplice planTimeTablesReplacement(const std::filesystem::path& path) {
    RootChildSplice plan = readSagaDocument(path, [&] {
        try {
            return planRootChildReplacement(path, saga::kTimeTables);
        } catch (const XmlSpliceError& e) {
            requireSagaRoot(path, e.rootName());
            throw Error(documentNotKeepable(path, e.encoding()));
        }
    });
    requireSagaRoot(path, plan.rootName);
    return plan;
}

void saveSagaDocumentWithTimeTables(const std::filesystem::path& path, const RootChildSplice& plan,
                                    DocumentLock& lock,
                                    const std::function<void(XmlWriter&)>& writeTimeTables) {
    try {
        const UniqueFd original(::open(resolveSymlink(path).c_str(), O_RDONLY | O_CLOEXEC));
        if (!original) throw std::system_error(errno, std::generic_category(), path.string());
        const ByteReader readAt = bytesOfFile(original.get(), path);
        lock.moveTo(replaceFile(
            path, [&](const ByteSink& sink) { writeSplicedDocument(plan, readAt, sink, writeTimeTables); }));
    } catch (const std::system_error& e) {
        throw Error(cannotSaveDocument(path, e.code().value()));
    } catch (const CodePageError& e) {
        throw Error(cannotSaveDocument(path, codePageFailure(e)));
    } catch (const FormatError& e) {
        throw Error(cannotSaveDocument(path, e.what()));
    }
}

}  // namespace lantrevo
