#include "SagaDocument.h"

#include "AtomicFile.h"
#include "Error.h"
#include "FileLock.h"
#include "FormatError.h"
#include "SagaNames.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lantrevo {
namespace {

// How often a run looks again for a document that a save replaced between
// its open and its lock, before it takes the document for in use.
constexpr int kLockAttempts = 100;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

Error unreadable(const std::filesystem::path& path) {
    return Error("No se puede leer el archivo " + quoted(path));
}

}  // namespace

DocumentLock::DocumentLock(const std::filesystem::path& path) {
    const std::filesystem::path target = resolveSymlink(path);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        UniqueFd file;
        try {
            file = openLocked(target, LockMode::Exclusive);
        } catch (const std::system_error&) {
            throw unreadable(path);
        }
        if (!file) break;
        if (isFileAt(file.get(), target)) {
            held_ = std::move(file);
            return;
        }
    }
    throw Error("El archivo " + quoted(path) + " está en uso por otra conversión");
}

void DocumentLock::moveTo(UniqueFd file) { held_ = std::move(file); }

std::unique_ptr<XmlDocument> loadSagaDocument(const std::filesystem::path& path) {
    std::unique_ptr<XmlDocument> document;
    try {
        document = XmlDocument::load(path);
    } catch (const XmlParseError& e) {
        throw Error("Error al leer el archivo XML " + quoted(path) + ", línea " +
                    std::to_string(e.line()) + ": " + e.detail());
    } catch (const std::system_error&) {
        throw unreadable(path);
    }
    const std::string root = document->documentElement().name();
    if (root != saga::kDocumentElement)
        throw Error("El archivo " + quoted(path) + " no es un documento de SAGA: su elemento " +
                    "raíz es '" + root + "', no '" + std::string(saga::kDocumentElement) + "'");
    return document;
}

void saveSagaDocument(const XmlDocument& document, const std::filesystem::path& path,
                      DocumentLock* lock) {
    const auto fail = [&path](const std::string& why) {
        return Error("No se puede guardar el archivo " + quoted(path) + ": " + why);
    };
    try {
        UniqueFd saved = document.save(path);
        if (lock) lock->moveTo(std::move(saved));
    } catch (const std::system_error& e) {
        const int error = e.code().value();
        throw fail(error == EROFS ? "el archivo es de solo lectura" : std::strerror(error));
    } catch (const FormatError& e) {
        throw fail(e.what());
    }
}

}  // namespace lantrevo
