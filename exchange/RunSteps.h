// The steps both runs share around their conversion: choosing the document
// and ending the run.
#pragma once

#include "Frontend.h"
#include "Session.h"

#include <cstdint>
#include <string>

namespace lantrevo {

inline constexpr const char* kNoFileMessage = "No existe archivo";
inline constexpr const char* kDoneMessage = "Proceso finalizado";

// Whether path names a document to convert: a regular file (an empty name
// names none).
bool isExistingDocument(const std::string& path);

// Shows the file dialog and tells whether the person chose a file that
// exists; documentPath is then that file. A cancelled dialog counts as no
// file. When there is none, it shows "No existe archivo" and, when the host
// started the tool, sets transformStatus to missingStatus and closes the
// window.
bool chooseExistingDocument(Session& session, Frontend& frontend, std::int32_t missingStatus);

// A completed run: status 1, "Proceso finalizado" with the run's report,
// and closing the window when the host started the tool.
void finishRun(Session& session, Frontend& frontend, const ConversionReport& report);

}  // namespace lantrevo
