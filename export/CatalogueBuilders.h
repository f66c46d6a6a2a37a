// The four catalogue tables of the export: subjects (ASIGNOMT), teachers
// (PROFT), rooms (AULAT) and groups (GRUPOST). Each replaces its table with
// one row per element of the document, in document order, and returns the
// number of rows written.
#pragma once

#include "XmlDocument.h"

#include <cstddef>
#include <filesystem>

namespace lantrevo {

std::size_t buildSubjectTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t buildTeacherTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t buildRoomTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);
std::size_t buildGroupTable(const XmlDocument& doc, const std::filesystem::path& exchangeDir);

}  // namespace lantrevo
