// An element tree as lines of text, one element a line, indented by depth,
// with its attributes in document order: `day id="1" name="Lunes"`. Tests
// compare a saved document with a tree worked out by hand this way.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo::test {

// The first child of the root element of file that has this name; no lines
// when there is none.
std::vector<std::string> dumpChildOfRoot(const std::filesystem::path& file, std::string_view name);

}  // namespace lantrevo::test
