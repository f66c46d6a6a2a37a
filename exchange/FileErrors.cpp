#include "FileErrors.h"

#include <cerrno>
#include <cstring>

namespace lantrevo {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string openFailure(int error, const std::filesystem::path& path) {
    return "No se puede abrir " + quoted(path) + ": " + std::strerror(error);
}

std::string readFailure(int error, const std::filesystem::path& path) {
    return "No se puede leer " + quoted(path) + ": " + std::strerror(error);
}

std::string writeFailure(int error, const std::filesystem::path& path) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "no queda espacio en el disco para escribir " + quoted(path);
    case EFBIG:
        return quoted(path) + " supera el tamaño máximo de archivo permitido";
    default:
        return "no se puede escribir " + quoted(path) + ": " + std::strerror(error);
    }
}

std::string invalidTable(const std::filesystem::path& path, std::string_view fact) {
    return quoted(path) + " no es una tabla dBase válida: " + std::string(fact);
}

}  // namespace lantrevo
