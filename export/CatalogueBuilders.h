// The four catalogue tables of the export: subjects (ASIGNOMT), teachers
// (PROFT), rooms (AULAT) and groups (GRUPOST). Each replaces its table with
// one row per element of the document, in document order, and returns the
// number of rows written.
#pragma once

#include "XmlDocument.h"

#include <cstddef>
#include <filesystem>

namespace lantrevo {

std::size_t BuildSubjectTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t BuildTeacherTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t BuildRoomTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t BuildGroupTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);

}  // namespace lantrevo
