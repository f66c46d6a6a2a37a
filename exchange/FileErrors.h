// The user's words for a file that could not be opened, read or written, or
// that is no dBase table, and for the other faults the file formats report
// as plain facts.
#pragma once

#include "formats/FileLock.h"

#include "formats/FormatError.h"

#include <filesystem>
#include <string>

namespace lantrevo {

// A path as messages quote it: 'path'.
std::string quoted(const std::filesystem::path& path);

// An errno value in Spanish, whatever the locale: the C library's own texts
// are English under the C locale, and Debian installs no Spanish ones. An
// error without words of its own is named by its code ("error del sistema
// EPROTO (71)"). Lower case: it follows a colon.
std::string systemErrorText(int error);

std::string openFailure(int error, const std::filesystem::path& path);
std::string readFailure(int error, const std::filesystem::path& path);
// "'<path>' no es un archivo normal (es una tubería)": a pipe, socket or
// device where a file was expected.
std::string notARegularFile(const NotARegularFile& error);
// A full disk and a file too large are named as such.
std::string writeFailure(int error, const std::filesystem::path& path);
// What the dBase engine found wrong with a table or a table definition, as a
// clause: "la tabla no tiene campos".
std::string dbfProblem(const DbfFormatError& error);
// "'path' no es una tabla dBase válida: " and the problem.
std::string invalidTable(const std::filesystem::path& path, const DbfFormatError& error);
// A text the system cannot convert to or from the tables' code page.
std::string codePageFailure(const CodePageError& error);

}  // namespace lantrevo
