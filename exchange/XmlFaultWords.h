// The person's words for why a document is not well-formed XML: one Spanish
// sentence per fault the parser reports, with the values it gave.
#pragma once

#include "formats/FormatError.h"

#include <string>

namespace lantrevo {

// "la etiqueta de cierre </b> no corresponde a la etiqueta <a> abierta en
// la línea 3"; a fault without words of its own gives its parser code.
std::string xmlFaultWords(const XmlParseError& error);

// What is wrong with the bytes of a document refused for its encoding:
// "bytes no válidos: 0xF3 0x6E", or nothing when they are not known.
std::string encodingBytesWords(const XmlEncodingError& error);

}  // namespace lantrevo
