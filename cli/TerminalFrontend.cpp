/*
 * Writes a run's errors to the terminal's error stream as error-box text.
 */
#include "cli/TerminalFrontend.h"

#include <ostream>

namespace lantrevo {

void TerminalFrontend::showError(const std::string& text) { err_ << errorBoxText(text) << '\n'; }

}  // namespace lantrevo
