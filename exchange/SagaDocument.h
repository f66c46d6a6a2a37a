// Loading and saving the SAGA document, with failures in the user's words.
#pragma once

#include "XmlDocument.h"

#include <filesystem>
#include <memory>

namespace lantrevo {

// Throws Error: "El archivo '<path>' no es un documento XML válido (línea N):
// <detail>" for a document that is not well-formed; for bytes that are not in
// the declared encoding, a message that names the encoding they probably are
// in, with the line and the parser's detail; "No se puede leer el archivo
// '<path>'" for a file that cannot be read.
std::unique_ptr<XmlDocument> loadSagaDocument(const std::filesystem::path& path);

// Throws Error: "No se puede guardar el archivo '<path>': <why>"; the file is
// then as it was.
void saveSagaDocument(const XmlDocument& document, const std::filesystem::path& path);

}  // namespace lantrevo
