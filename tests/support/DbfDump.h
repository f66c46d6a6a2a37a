// Reads a dBase table with an independent reader (Python's dbfread) and
// gives one line per row: the values joined by "|", "~" for no value, text
// decoded from Windows-1252 and written back as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lantrevo::test {

std::vector<std::string> dumpWithDbfread(const std::filesystem::path& table);
// The column names, in file order, as dbfread sees them.
std::vector<std::string> columnsWithDbfread(const std::filesystem::path& table);

}  // namespace lantrevo::test
