#include "LibxmlQuiet.h"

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

}  // namespace

void ErrorLog::add(const xmlError* error) {
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    // Entities are parsed in contexts of their own, whose lines count from
    // the entity's text, and encoding errors carry no line; the main context
    // reports the same fault at its line in the file.
    const bool main = mainContext != nullptr && error->ctxt == mainContext;
    if (any && (fromMain || !main)) return;
    any = true;
    fromMain = main;
    line = error->line;
    message = error->message ? error->message : "error desconocido";
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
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
    refuseExternalEntities = oldRefuse_;
    xmlSetGenericErrorFunc(oldGenericContext_, oldGeneric_);
    xmlSetStructuredErrorFunc(oldStructuredContext_, oldStructured_);
}

}  // namespace lantrevo
