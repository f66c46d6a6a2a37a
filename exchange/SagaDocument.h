// Loading and saving the SAGA document, with failures in the user's words.
#pragma once

#include "XmlDocument.h"

#include <filesystem>
#include <memory>

namespace lantrevo {

// Throws Error: "Error al leer el archivo XML '<path>', línea N: <detail>"
// for a document that is not well-formed, or the file that cannot be read.
std::unique_ptr<XmlDocument> loadSagaDocument(const std::filesystem::path& path);

// Throws Error: "No se puede guardar el archivo '<path>': <why>"; the file is
// then as it was.
void saveSagaDocument(const XmlDocument& document, const std::filesystem::path& path);

}  // namespace lantrevo
