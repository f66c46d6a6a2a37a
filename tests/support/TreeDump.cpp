#include "TreeDump.h"

#include <libxml/tree.h>

namespace lantrevo::test {
namespace {

void dump(const xmlNode* node, int depth, std::vector<std::string>& lines) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += reinterpret_cast<const char*>(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        line += " ";
        line += reinterpret_cast<const char*>(a->name);
        line += "=\"";
        if (value) line += reinterpret_cast<const char*>(value);
        line += "\"";
        xmlFree(value);
    }
    lines.push_back(line);
    for (const xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) dump(c, depth + 1, lines);
}

}  // namespace

std::vector<std::string> dumpTree(const XmlNode& element) {
    std::vector<std::string> lines;
    if (element) dump(element.raw(), 0, lines);
    return lines;
}

}  // namespace lantrevo::test
