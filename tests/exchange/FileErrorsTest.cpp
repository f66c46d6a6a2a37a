// The system's errors as the person reads them: in Spanish whatever the
// locale, never the C library's English.
#include "exchange/FileErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

namespace lantrevo {
namespace {

TEST(FileErrorsTest, TheErrorsPeopleMeetHaveSpanishWords) {
    struct Case {
        int error;
        const char* words;
    } cases[] = {
        {EACCES, "permiso denegado"},
        {EPERM, "permiso denegado"},
        {ENOSPC, "no queda espacio en el disco"},
        {EDQUOT, "se ha agotado la cuota de disco del usuario"},
        {EROFS, "el disco es de solo lectura"},
        {EISDIR, "es una carpeta"},
        {ENOENT, "no existe el archivo o la carpeta"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {EBUSY, "el archivo o el disco está ocupado"},
        {ETXTBSY, "el archivo es un programa que está en marcha"},
        {EIO, "error de lectura o escritura en el disco"},
        {EMFILE, "el programa tiene demasiados archivos abiertos"},
        {ENFILE, "el sistema tiene demasiados archivos abiertos"},
        {ELOOP, "la ruta tiene demasiados enlaces simbólicos"},
        {ENAMETOOLONG, "la ruta o el nombre del archivo es demasiado largo"},
        {EFBIG, "el archivo supera el tamaño máximo permitido"},
        {EXDEV, "no se puede mover el archivo a otro disco"},
        {ESTALE, "el archivo de red ya no está disponible"},
        // Without words of their own: the code's name, never its English.
        {EPROTO, "error del sistema EPROTO (71)"},
        {ECONNRESET, "error del sistema ECONNRESET (104)"},
        {9999, "error del sistema 9999"},
        {0, "error del sistema 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(systemErrorText(c.error), c.words);
    }
}

TEST(FileErrorsTest, FileFailuresCarryTheSpanishWords) {
    const std::filesystem::path path = "/srv/centro/ASIGT.DBF";
    EXPECT_EQ(openFailure(EACCES, path), "No se puede abrir '/srv/centro/ASIGT.DBF': permiso denegado");
    EXPECT_EQ(readFailure(EIO, path),
              "No se puede leer '/srv/centro/ASIGT.DBF': error de lectura o escritura en el disco");
    EXPECT_EQ(writeFailure(EROFS, path),
              "no se puede escribir '/srv/centro/ASIGT.DBF': el disco es de solo lectura");
    // A full disk and a file too large keep their own sentences.
    EXPECT_EQ(writeFailure(ENOSPC, path),
              "no queda espacio en el disco para escribir '/srv/centro/ASIGT.DBF'");
    EXPECT_EQ(writeFailure(EFBIG, path),
              "'/srv/centro/ASIGT.DBF' supera el tamaño máximo de archivo permitido");
}

// Under the C locale (lantrevo-cli's locale when LANG is unset, and any
// locale on a system without Spanish messages) strerror is English: no
// error's words may contain it.
TEST(FileErrorsTest, NoErrorIsWordedInTheCLibrarysEnglish) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::filesystem::path path = "/tmp/x";
    for (int error = 1; error < 140; ++error) {
        SCOPED_TRACE(error);
        const std::string english = std::strerror(error);
        for (const std::string& text : {systemErrorText(error), openFailure(error, path),
                                        readFailure(error, path), writeFailure(error, path)}) {
            EXPECT_EQ(text.find(english), std::string::npos) << text;
            EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace lantrevo
