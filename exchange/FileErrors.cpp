/*
 * Turns errno values and the format layer's error objects into Spanish clauses and sentences for
 * the person. systemErrorText is the shared core: openFailure, readFailure and writeFailure put a
 * quoted path before it, and writeFailure words a full disk and an oversized file its own way
 * instead. dbfProblem gives the bare clause for a dBase error, and invalidTable puts the quoted
 * path in front of it. Each function only builds a string from its arguments and keeps no state.
 */
#include "exchange/FileErrors.h"

#include "formats/CodePage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lantrevo {

// Uses the path's native string with no escaping, so a path that contains a quote mark appears as
// it is: /tmp/a b becomes '/tmp/a b'.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string systemErrorText(int error) {
    // Codes with a wording of their own return here, and EACCES and EPERM share one text. Every
    // other code falls through to the name-or-number text after the switch.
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
    // A name is used only when it starts with 'E'. A null result or the "0" for no error leaves
    // just the number, so 0 gives "error del sistema 0".
    return "error del sistema " + (name && name[0] == 'E'
                                       ? std::string(name) + " (" + std::to_string(error) + ")"
                                       : std::to_string(error));
}

std::string openFailure(int error, const std::filesystem::path& path) {
    return "No se puede abrir " + quoted(path) + ": " + systemErrorText(error);
}

std::string notARegularFile(const NotARegularFile& error) {
    const char* what = "no es un archivo";
    // The initial text covers Kind::Other. Character and block devices share one word.
    switch (error.kind()) {
    case NotARegularFile::Kind::Fifo:
        what = "es una tubería";
        break;
    case NotARegularFile::Kind::Socket:
        what = "es un socket";
        break;
    case NotARegularFile::Kind::CharacterDevice:
    case NotARegularFile::Kind::BlockDevice:
        what = "es un dispositivo";
        break;
    case NotARegularFile::Kind::Other:
        break;
    }
    return quoted(error.path()) + " no es un archivo normal (" + what + ")";
}

std::string readFailure(int error, const std::filesystem::path& path) {
    return "No se puede leer " + quoted(path) + ": " + systemErrorText(error);
}

std::string writeFailure(int error, const std::filesystem::path& path) {
    // EDQUOT gets the full-disk wording here, unlike systemErrorText's quota text, so running out
    // of quota and running out of disk read the same. Any other code keeps the generic "no se
    // puede escribir" form.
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

std::string dbfProblem(const DbfFormatError& error) {
    using Kind = DbfFormatError::Kind;
    // value and bound are formatted once for the kinds that quote them. Kinds that need neither
    // ignore them.
    const std::string value = std::to_string(error.value());
    const std::string bound = std::to_string(error.bound());
    // field quotes the name as given and is used for definition errors. storedField is a lambda,
    // so the code page conversion runs only for the two kinds that use it.
    const std::string field = "'" + error.field() + "'";
    // A table read names its fields in the code page; a definition is ours.
    const auto storedField = [&error] { return "'" + fromAnsi(error.field()) + "'"; };
    switch (error.kind()) {
    case Kind::ShorterThanHeader:
        return "el archivo tiene " + value + " bytes, menos que una cabecera";
    case Kind::UnknownVersion: {
        // Masking to the low byte keeps the number at two hex digits, so the text always fits the
        // 8-byte buffer: a value of 0x1F3 prints as 0xF3.
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(error.value() & 0xFF));
        return std::string("versión desconocida (primer byte ") + hex + ")";
    }
    case Kind::ImpossibleHeaderLength:
        return "la longitud de cabecera " + value + " es imposible";
    case Kind::HeaderPastEnd:
        return "la cabecera dice medir " + value + " bytes y el archivo tiene " + bound;
    case Kind::DescriptorsPastHeader:
        return "los descriptores de campo pasan del final de la cabecera (" + value + " bytes)";
    case Kind::UnnamedField:
        return "el campo " + value + " no tiene nombre";
    case Kind::EmptyField:
        return "el campo " + storedField() + " tiene longitud 0";
    case Kind::NoFields:
        return "la tabla no tiene campos";
    case Kind::RecordLengthMismatch:
        return "la longitud de fila " + value + " no coincide con la de sus campos (" + bound + ")";
    case Kind::Truncated:
        return "el archivo está truncado: la cabecera anuncia " + value + " filas y solo caben " + bound;
    case Kind::NotAFile:
        return "no es un archivo";
    case Kind::InvalidFieldName:
        return "el nombre de campo " + field + " no es válido";
    case Kind::UnsupportedFieldType:
        // The value is shown as a single character, so a value equal to 'X' gives "(X)".
        return "el campo " + field + " es de un tipo no admitido (" +
               std::string(1, static_cast<char>(error.value())) + ")";
    case Kind::InvalidFieldLength:
        return "el campo " + field + " tiene un tamaño no válido (" + value + ")";
    case Kind::InvalidDecimals:
        return "el campo " + field + " tiene decimales no válidos (" + value + ")";
    case Kind::TooWide:
        return "la tabla tiene demasiados campos o son demasiado largos";
    case Kind::NotBinaryNumber:
        return "el campo " + storedField() + " no es un número binario";
    }
    // Reached only for a kind outside the listed enumerators, which gives a generic clause.
    return "la tabla no es válida";
}

std::string invalidTable(const std::filesystem::path& path, const DbfFormatError& error) {
    return quoted(path) + " no es una tabla dBase válida: " + dbfProblem(error);
}

std::string codePageFailure(const CodePageError& error) {
    // Unavailable names both ends of the conversion. Every other kind names only the code page.
    if (error.kind() == CodePageError::Kind::Unavailable)
        return "El sistema no puede convertir texto de " + error.from() + " a " + error.to();
    return "Error al convertir texto al juego de caracteres " + error.codePage();
}

}  // namespace lantrevo
