#include "SagaDocument.h"

#include "Error.h"
#include "FormatError.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lantrevo {

std::unique_ptr<XmlDocument> loadSagaDocument(const std::filesystem::path& path) {
    try {
        return XmlDocument::load(path);
    } catch (const XmlParseError& e) {
        throw Error("Error al leer el archivo XML '" + path.string() + "', línea " +
                    std::to_string(e.line()) + ": " + e.detail());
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
