/*
 * Renders one child element of a document's root, and everything below it, as indented text lines
 * for comparison in tests. dumpChildOfRoot parses the file directly with libxml2, finds the first
 * root child with the given name and hands it to dump. dump writes one line per element, recursing
 * through element children only.
 */
#include "tests/support/TreeDump.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace lantrevo::test {
namespace {

void dump(const xmlNode* node, int depth, std::vector<std::string>& lines) {
    // Two spaces per level: a child of the dumped element starts with "  ".
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += reinterpret_cast<const char*>(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        // With inLine 1, the attribute's text children are joined, with entities replaced; a null
        // result is written as "".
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

std::vector<std::string> dumpChildOfRoot(const std::filesystem::path& file, std::string_view name) {
    // Read with libxml2 itself, not the tool's document service.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS), xmlFreeDoc);
    std::vector<std::string> lines;
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // An unreadable or unparsable file gives no lines, exactly like a missing child.
    if (!root) return lines;
    for (const xmlNode* c = root->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(c->name)) {
            dump(c, 0, lines);
            // Only the first child with the name is dumped.
            break;
        }
    return lines;
}

}  // namespace lantrevo::test
