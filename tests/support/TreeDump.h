// An element tree as lines of text, one element a line, indented by depth,
// with its attributes in document order: `day id="1" name="Lunes"`. Tests
// compare a saved document with a tree worked out by hand this way.
#pragma once

#include "XmlDocument.h"

#include <string>
#include <vector>

namespace lantrevo::test {

std::vector<std::string> dumpTree(const XmlNode& element);

}  // namespace lantrevo::test
