/*
 * Turns a parser fault into one Spanish sentence for the person, filling in the names, line and
 * numbers the error carries. xmlFaultWords switches on the fault kind and uses small helpers to
 * quote names, add where an element was opened, show a character code and group digits by
 * thousands. Kinds without words of their own fall back to the parser's numeric code.
 * encodingBytesWords does the same for a document refused for its encoding, saying whether the
 * bytes it names make up a UTF-8 character.
 */
#include "exchange/XmlFaultWords.h"

#include <cstdio>

namespace lantrevo {
namespace {

std::string quotedName(const std::string& name) { return "'" + name + "'"; }

// " abierta en la línea N" (opened: "abierta" for a tag, "abierto" for an
// element); nothing when the line is not known.
std::string openedAtLine(const char* opened, int line) {
    return line > 0 ? std::string(" ") + opened + " en la línea " + std::to_string(line) : "";
}

std::string characterCode(int code) {
    // A code of 0 or below adds nothing; 233 gives " (U+00E9)", in upper-case hex with at least
    // four digits.
    if (code <= 0) return {};
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    return std::string(" (") + hex + ")";
}

// 10000000 as "10.000.000".
std::string thousands(int number) {
    // Dots go in from the right every three digits, so earlier positions stay valid: "10000000"
    // has 8 characters, gets a dot at 5 and then at 2, giving "10.000.000".
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

}  // namespace

std::string xmlFaultWords(const XmlParseError& e) {
    switch (e.fault()) {
    case XmlFault::TooLarge:
        return "el archivo es demasiado grande";
    case XmlFault::OutOfMemory:
        return "no hay memoria suficiente para leerlo";
    case XmlFault::Empty:
        return "el archivo está vacío";
    case XmlFault::RootExpected:
        return "falta el elemento raíz: se esperaba una etiqueta de inicio ('<')";
    case XmlFault::ContentAfterRoot:
        return "hay contenido después del final del elemento raíz";
    case XmlFault::TagMismatch:
        // text2 is the closing name the parser met and text1 the open tag it expected to close;
        // number is the line where that tag was opened.
        return "la etiqueta de cierre </" + e.text2() + "> no corresponde a la etiqueta <" + e.text1() + ">" +
               openedAtLine("abierta", e.number());
    case XmlFault::EndTagExpected:
        return "falta una etiqueta de cierre ('</')";
    case XmlFault::StartTagUnfinished:
        return "la etiqueta de inicio <" + e.text1() + "> no se cierra con '>'";
    case XmlFault::ElementUnfinished:
        return "el archivo termina antes de cerrar el elemento <" + e.text1() + ">" +
               openedAtLine("abierto", e.number());
    case XmlFault::NameExpected:
        return "falta un nombre de elemento o de atributo válido";
    case XmlFault::InvalidCharacter:
        // For this fault number holds the character's code, shown in U+ form when positive.
        return "hay un carácter que XML no permite" + characterCode(e.number());
    case XmlFault::InvalidCharacterReference:
        return "una referencia de carácter ('&#...;') no corresponde a un carácter que XML permita";
    case XmlFault::UndeclaredEntity:
        return "la entidad '&" + e.text1() + ";' no está declarada";
    case XmlFault::EntityReferenceUnfinished:
        return "falta ';' al final de una referencia a una entidad (un '&' del texto se escribe '&amp;')";
    case XmlFault::EntityLoop:
        return "las entidades se hacen referencia unas a otras sin fin";
    case XmlFault::EntityNotBalanced:
        return "el texto de una entidad abre o cierra elementos que no contiene";
    case XmlFault::AttributeValueExpected:
        return "el valor de un atributo debe ir entre comillas";
    case XmlFault::AttributeValueUnfinished:
        return "falta la comilla que cierra el valor de un atributo";
    case XmlFault::AttributeWithoutValue:
        return "el atributo " + quotedName(e.text1()) + " no tiene valor";
    case XmlFault::AttributeRepeated:
        return "el atributo " + quotedName(e.text1()) + " aparece dos veces en el mismo elemento";
    case XmlFault::LessThanInAttribute:
        return "el valor de un atributo contiene '<', que se escribe '&lt;'";
    case XmlFault::SpaceExpected:
        return "falta un espacio entre dos atributos o en una declaración";
    case XmlFault::EqualsExpected:
        return "falta '=' tras el nombre de un atributo";
    case XmlFault::CommentUnfinished:
        return "un comentario no se cierra con '-->'";
    case XmlFault::CDataUnfinished:
        return "una sección CDATA no se cierra con ']]>'";
    case XmlFault::CDataEndInText:
        return "el texto contiene ']]>', que XML solo permite al final de una sección CDATA";
    case XmlFault::ProcessingInstructionUnfinished:
        return "una instrucción de proceso no se cierra con '?>'";
    case XmlFault::DoctypeUnfinished:
        return "la declaración DOCTYPE no está bien terminada";
    case XmlFault::XmlDeclarationUnfinished:
        return "la declaración <?xml ...?> no se cierra con '?>'";
    case XmlFault::XmlDeclarationMisplaced:
        return "la declaración <?xml ...?> solo puede estar al principio del archivo";
    case XmlFault::ValueTooLong:
        // number is the length limit for one value, printed with thousands dots.
        return "un valor pasa de " + thousands(e.number()) + " caracteres, más de lo que se puede leer";
    case XmlFault::TooDeep:
        return "los elementos se anidan más de " + std::to_string(e.number()) +
               " niveles, más de los que se pueden leer";
    case XmlFault::LineTooLong:
        // line() places the overlong line, and number() is the limit it passed.
        return "la línea " + std::to_string(e.line()) + " pasa de " + thousands(e.number()) +
               " caracteres, más de los que se pueden leer; "
               "los documentos de SAGA no tienen líneas tan largas";
    case XmlFault::EntityPastParserLimits:
        return "la entidad '&" + e.text1() +
               ";' encierra más referencias a otras entidades de las que el analizador XML admite; los "
               "documentos de SAGA no usan entidades: vuelva a exportarlo desde SAGA";
    case XmlFault::PastParserLimits:
        return "el documento pasa de los límites del analizador XML (error n.º " + std::to_string(e.code()) +
               ")";
    // Other leaves the switch for the generic sentence below, which any fault value not listed
    // here also reaches.
    case XmlFault::Other:
        break;
    }
    return "error del analizador XML n.º " + std::to_string(e.code());
}

std::string encodingBytesWords(const XmlEncodingError& e) {
    if (e.bytes().empty()) return {};
    // formUtf8 marks bytes that do make up a UTF-8 character, worded apart from bytes that are not
    // valid; when no bytes are known the result is empty.
    if (e.formUtf8()) return "los bytes " + e.bytes() + " forman un carácter UTF-8";
    return "bytes no válidos: " + e.bytes();
}

}  // namespace lantrevo
