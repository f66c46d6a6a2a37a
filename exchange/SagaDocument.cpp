#include "SagaDocument.h"

#include "AtomicFile.h"
#include "Error.h"
#include "FileErrors.h"
#include "FileLock.h"
#include "FormatError.h"
#include "SagaNames.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace lantrevo {
namespace {

// How often a run looks again for a document that a save replaced between
// its open and its lock, before it takes the document for in use.
constexpr int kLockAttempts = 100;

// The encoding a document declares is the one it should be saved in; the
// one its bytes are in is what the declaration should say instead.
std::string encodingMessage(const std::filesystem::path& path, const XmlEncodingError& e) {
    const std::string file = "El archivo " + quoted(path);
    const std::string line = " (línea " + std::to_string(e.line()) + ")";
    const std::string likely = "; parece estar en " + e.likely();
    const std::string declaration = "encoding=\"" + e.likely() + "\"";
    if (!e.declared())
        return file + " no declara su codificación y no está en UTF-8" + line + likely + ": añada " +
               declaration + " a su declaración <?xml ...?> o guárdelo en UTF-8: " + e.detail();
    const std::string& declared = *e.declared();
    if (!e.known())
        return file + " declara la codificación '" + declared + "', que no se conoce" + line + likely +
               ": corrija su declaración (" + declaration + "): " + e.detail();
    return file + " declara la codificación " + declared + " pero no está en " + declared + line +
           likely + ": corrija su declaración (" + declaration + ") o guárdelo en " + declared + ": " +
           e.detail();
}

// SAGA writes no entities: a document whose entities stand for this much
// text was made by hand or by another program, and a new one from SAGA is
// what the person needs.
std::string expansionMessage(const std::filesystem::path& path, const XmlEntityExpansionError& e) {
    return "El archivo " + quoted(path) + " no es un documento válido (línea " + std::to_string(e.line()) +
           "): al expandir la entidad '&" + e.entity() + ";' el texto pasa de " + std::to_string(e.limit()) +
           " caracteres, demasiado para un archivo de " + std::to_string(e.documentBytes()) +
           " bytes; los documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA";
}

}  // namespace

Error unreadableDocument(const std::filesystem::path& path) {
    return Error("No se puede leer el archivo " + quoted(path));
}

Error documentFailure(const std::filesystem::path& path, const XmlParseError& e) {
    if (const auto* encoding = dynamic_cast<const XmlEncodingError*>(&e))
        return Error(encodingMessage(path, *encoding));
    if (const auto* expansion = dynamic_cast<const XmlEntityExpansionError*>(&e))
        return Error(expansionMessage(path, *expansion));
    return Error("El archivo " + quoted(path) + " no es un documento XML válido (línea " +
                 std::to_string(e.line()) + "): " + e.detail());
}

void requireSagaRoot(const std::filesystem::path& path, std::string_view root) {
    if (root != saga::kDocumentElement)
        throw Error("El archivo " + quoted(path) + " no es un documento de SAGA: su elemento " +
                    "raíz es '" + std::string(root) + "', no '" + std::string(saga::kDocumentElement) + "'");
}

DocumentLock::DocumentLock(const std::filesystem::path& path) {
    const std::filesystem::path target = resolveSymlink(path);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        UniqueFd file;
        try {
            file = openLocked(target, LockMode::Exclusive);
        } catch (const std::system_error&) {
            throw unreadableDocument(path);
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
        throw documentFailure(path, e);
    } catch (const std::system_error&) {
        throw unreadableDocument(path);
    }
    requireSagaRoot(path, document->documentElement().name());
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
        throw fail(error == EROFS ? "el archivo es de solo lectura" : systemErrorText(error));
    } catch (const FormatError& e) {
        throw fail(e.what());
    }
}

}  // namespace lantrevo
