// Keeping libxml2 quiet and safe while it reads a document that comes from
// outside: its reports are collected instead of printed, and nothing the
// document names outside itself (external DTDs, external entities) is read.
// Used by the document and the element stream only.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <optional>
#include <string>

namespace lantrevo {

// What libxml2 reported while this thread ran one of our calls: the first
// error, preferring one of the document's own parser context.
struct ErrorLog {
    // The parser context of the document itself, when parsing.
    const void* mainContext = nullptr;
    bool any = false;
    bool fromMain = false;
    // The chosen report: libxml2's message (English, one line), error code,
    // where, and the values the message was made of.
    std::string message;
    int code = 0;
    int line = 0;
    int column = 0;
    std::string text1;
    std::string text2;
    int number = 0;
    // The first report that the encoding is unknown, or that the bytes did
    // not convert from it; such a report is often followed by syntax errors
    // that only follow from it.
    std::optional<std::string> encodingMessage;
    bool unknownEncoding = false;
    // The bytes that report showed, in hexadecimal ("0xF3 0x6E"), if any.
    std::string encodingBytes;

    void add(const xmlError* error);
};

// While alive, every report libxml2 makes on this thread goes to log instead
// of stderr, and external entities are refused. Restores the previous
// handlers on every path.
class QuietLibxml {
public:
    explicit QuietLibxml(ErrorLog& log);
    ~QuietLibxml();
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlStructuredErrorFunc oldStructured_;
    void* oldStructuredContext_;
    xmlGenericErrorFunc oldGeneric_;
    void* oldGenericContext_;
    bool oldRefuse_;
};

}  // namespace lantrevo
