#include "FileErrors.h"

#include <cerrno>
#include <cstring>

namespace lantrevo {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string systemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "permiso denegado";
    case ENOSPC:
        return "no queda espacio en el disco";
    case EDQUOT:
        return "se ha agotado la cuota de disco del usuario";
    case EROFS:
        return "el disco es de solo lectura";
    case EISDIR:
        return "es una carpeta";
    case ENOENT:
        return "no existe el archivo o la carpeta";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    case EBUSY:
        return "el archivo o el disco está ocupado";
    case ETXTBSY:
        return "el archivo es un programa que está en marcha";
    case EIO:
        return "error de lectura o escritura en el disco";
    case EMFILE:
        return "el programa tiene demasiados archivos abiertos";
    case ENFILE:
        return "el sistema tiene demasiados archivos abiertos";
    case ELOOP:
        return "la ruta tiene demasiados enlaces simbólicos";
    case ENAMETOOLONG:
        return "la ruta o el nombre del archivo es demasiado largo";
    case EFBIG:
        return "el archivo supera el tamaño máximo permitido";
    case EXDEV:
        return "no se puede mover el archivo a otro disco";
    case EEXIST:
        return "el archivo ya existe";
    case ENOMEM:
        return "no queda memoria";
    case ESTALE:
        return "el archivo de red ya no está disponible";
    default:
        break;
    }
    // strerrorname_np gives the code's name in any locale, or nothing for a
    // number the C library does not know; 0, no error, it names "0".
    const char* name = strerrorname_np(error);
    return "error del sistema " + (name && name[0] == 'E'
                                       ? std::string(name) + " (" + std::to_string(error) + ")"
                                       : std::to_string(error));
}

std::string openFailure(int error, const std::filesystem::path& path) {
    return "No se puede abrir " + quoted(path) + ": " + systemErrorText(error);
}

std::string readFailure(int error, const std::filesystem::path& path) {
    return "No se puede leer " + quoted(path) + ": " + systemErrorText(error);
}

std::string writeFailure(int error, const std::filesystem::path& path) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "no queda espacio en el disco para escribir " + quoted(path);
    case EFBIG:
        return quoted(path) + " supera el tamaño máximo de archivo permitido";
    default:
        return "no se puede escribir " + quoted(path) + ": " + systemErrorText(error);
    }
}

std::string invalidTable(const std::filesystem::path& path, std::string_view fact) {
    return quoted(path) + " no es una tabla dBase válida: " + std::string(fact);
}

}  // namespace lantrevo
