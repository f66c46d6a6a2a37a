#include "formats/LibxmlQuiet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace lantrevo {
namespace {

thread_local bool refuseExternalEntities = false;
xmlExternalEntityLoader previousEntityLoader = nullptr;

xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (refuseExternalEntities || previousEntityLoader == nullptr) return nullptr;
    return previousEntityLoader(url, id, ctxt);
}

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        previousEntityLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(entityLoader);
    });
}

void collectError(void* log, xmlErrorPtr error) { static_cast<ErrorLog*>(log)->add(error); }

void discardMessage(void*, const char*, ...) {}

// libxml2's message without its final line end, its lines joined.
std::string oneLine(const char* text) {
    std::string line = text ? text : "error desconocido";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// The "0x.." bytes a report's text shows, as "0xF3 0x6E".
std::string hexBytesIn(const char* text) {
    std::string bytes;
    for (const char* at = text ? std::strstr(text, "0x") : nullptr; at; at = std::strstr(at + 2, "0x")) {
        if (!std::isxdigit(static_cast<unsigned char>(at[2])) ||
            !std::isxdigit(static_cast<unsigned char>(at[3])))
            continue;
        if (!bytes.empty()) bytes += ' ';
        bytes.append(at, 4);
    }
    return bytes;
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

void ErrorLog::add(const xmlError* error) {
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    // A namespace prefix that is not declared does not stop the parser;
    // whatever does is the fault to name.
    if (error->domain == XML_FROM_NAMESPACE) return;
    const bool unknown =
        error->code == XML_ERR_UNSUPPORTED_ENCODING || error->code == XML_ERR_UNKNOWN_ENCODING;
    if (!encodingMessage &&
        (unknown || error->domain == XML_FROM_I18N || error->code == XML_ERR_INVALID_ENCODING)) {
        encodingMessage = oneLine(error->message);
        unknownEncoding = unknown;
        encodingBytes = hexBytesIn(error->str1);
    }
    // Entities are parsed in contexts of their own, whose lines count from
    // the entity's text, and encoding errors carry no line; the main context
    // reports the same fault at its line in the file.
    const bool main = mainContext != nullptr && error->ctxt == mainContext;
    if (any && (fromMain || !main)) return;
    any = true;
    fromMain = main;
    line = error->line;
    message = oneLine(error->message);
    code = error->code;
    column = error->int2;
    text1 = textOf(error->str1);
    text2 = textOf(error->str2);
    number = error->int1;
}

QuietLibxml::QuietLibxml(ErrorLog& log)
    : oldStructured_(xmlStructuredError),
      oldStructuredContext_(xmlStructuredErrorContext),
      oldGeneric_(xmlGenericError),
      oldGenericContext_(xmlGenericErrorContext),
      oldRefuse_(refuseExternalEntities) {
    initialiseLibxml();
    xmlSetStructuredErrorFunc(&log, collectError);
    xmlSetGenericErrorFunc(nullptr, discardMessage);
    refuseExternalEntities = true;
}

QuietLibxml::~QuietLibxml() {
    // libxml2 keeps copies of the last error's texts for the thread; they
    // go with the parse, so that nothing of one document outlives it.
    xmlResetLastError();
    refuseExternalEntities = oldRefuse_;
    xmlSetGenericErrorFunc(oldGenericContext_, oldGeneric_);
    xmlSetStructuredErrorFunc(oldStructuredContext_, oldStructured_);
}

}  // namespace lantrevo
