// The steps both runs share around their conversion: choosing the document
// and ending the run.
#pragma once

#include "Frontend.h"
#include "Session.h"

#include <cstdint>

namespace lantrevo {

inline constexpr const char* kNoFileMessage = "No existe archivo";
inline constexpr const char* kDoneMessage = "Proceso finalizado";

// Shows the file dialog (a cancelled dialog keeps the earlier path) and tells
// whether a file exists at documentPath. When none does, it shows "No existe
// archivo" and, when the host started the tool, sets transformStatus to
// missingStatus and closes the window.
bool chooseExistingDocument(Session& session, Frontend& frontend, std::int32_t missingStatus);

// A completed run: status 1, "Proceso finalizado", and closing the window
// when the host started the tool.
void finishRun(Session& session, Frontend& frontend);

}  // namespace lantrevo
