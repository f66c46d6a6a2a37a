#include "SagaDocument.h"

#include "Error.h"
#include "FormatError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace lantrevo {

namespace {

// The encoding a document declares is the one it should be saved in; the
// one its bytes are in is what the declaration should say instead.
std::string encodingMessage(const std::filesystem::path& path, const XmlEncodingError& e) {
    const std::string file = "El archivo '" + path.string() + "'";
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

}  // namespace

std::unique_ptr<XmlDocument> loadSagaDocument(const std::filesystem::path& path) {
    try {
        return XmlDocument::load(path);
    } catch (const XmlEncodingError& e) {
        throw Error(encodingMessage(path, e));
    } catch (const XmlParseError& e) {
        throw Error("El archivo '" + path.string() + "' no es un documento XML válido (línea " +
                    std::to_string(e.line()) + "): " + e.detail());
    } catch (const std::system_error&) {
        throw Error("No se puede leer el archivo '" + path.string() + "'");
    }
}

void saveSagaDocument(const XmlDocument& document, const std::filesystem::path& path) {
    const auto fail = [&path](const std::string& why) {
        return Error("No se puede guardar el archivo '" + path.string() + "': " + why);
    };
    try {
        document.save(path);
    } catch (const std::system_error& e) {
        const int error = e.code().value();
        throw fail(error == EROFS ? "el archivo es de solo lectura" : std::strerror(error));
    } catch (const FormatError& e) {
        throw fail(e.what());
    }
}

}  // namespace lantrevo
