// The steps both runs share around their conversion: choosing the document
// and ending the run. How it ended is the run's result; what that means to
// a host that started the tool is the window's to decide.
#pragma once

#include "exchange/Frontend.h"
#include "exchange/Session.h"

#include <string>

namespace lantrevo {

// What a path given as the document names. Found by stat alone, never by
// opening it: the open of a FIFO waits for a writer that may never come.
enum class DocumentPathKind { RegularFile, Empty, Missing, Directory, Fifo, Device, Other, Unreachable };
struct DocumentPath {
    DocumentPathKind kind;
    int error = 0;  // why stat failed, for Unreachable
};
DocumentPath examineDocumentPath(const std::string& path);

// Whether path names a document to convert: a regular file (an empty name
// names none).
bool isExistingDocument(const std::string& path);

// Why path is no document to convert, naming it and what it is instead:
// "'/tmp/x' es una carpeta, no un documento de SAGA". An empty path, or one
// that has become a regular file since it was examined, gets "No existe
// archivo".
std::string noDocumentMessage(const std::string& path, const DocumentPath& found);

// Shows the file dialog and tells whether the person chose a file that
// exists; documentPath is then that file. A cancelled dialog counts as no
// file. When there is none, it shows "No existe archivo" (for a chosen path,
// noDocumentMessage) and the run ends there.
bool chooseExistingDocument(Session& session, Frontend& frontend);

// A completed run: "Proceso finalizado" with the run's report.
void finishRun(Frontend& frontend, const ConversionReport& report);

}  // namespace lantrevo
