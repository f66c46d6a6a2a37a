// Replacing the root's time-tables children in a document's own bytes: what
// is left out, what is kept, and where the new child goes.
#include "formats/XmlDocument.h"
#include "formats/XmlRootChildSplice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrevo {
namespace {

std::string spliced(const std::string& document) {
    const RootChildSplice plan = planRootChildReplacement(document, "saga.xml", "time-tables");
    std::string written;
    writeSplicedDocument(
        plan, bytesOfMemory(document), [&](std::string_view bytes) { written.append(bytes); },
        [](XmlWriter& out) {
            out.start("time-tables");
            out.attribute("new", "yes");
            out.end();
        });
    return written;
}

// The root's children as the written document loads: elements by name,
// processing instructions as "?target", comments as "#comment".
std::vector<std::string> rootChildren(const std::string& document) {
    const auto loaded = XmlDocument::parse(document, "written.xml");
    std::vector<std::string> children;
    for (const XmlNode& child : loaded->documentElement().childNodes()) {
        if (child.isElement())
            children.push_back(child.name());
        else if (child.name().front() == '#')
            children.push_back(child.name());
        else
            children.push_back("?" + child.name());
    }
    return children;
}

TEST(XmlRootChildSpliceTest, ReplacesOnlyTimeTablesElements) {
    const struct {
        const char* what;
        std::string document;
        std::vector<std::string> children;
    } cases[] = {
        {"an old time-tables element is left out, the new one comes last",
         "<document><time-tables old='1'/><groups/></document>",
         {"groups", "time-tables"}},
        {"a processing instruction whose target is time-tables is no element: it stays",
         "<document><?time-tables c='x'?><groups/></document>",
         {"?time-tables", "groups", "time-tables"}},
        // What the splice fuzzer found: an ISO-8859-1 document with an
        // internal entity in attributes, and such an instruction among the
        // root's children.
        {"the same, in the document the fuzzer found",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<!DOCTYPE document [<!ENTITY e \"x\">]>\n"
         "<document a='&e;'>?>-- c --><?time-tables c ='&e;'>?>-- c ----><?px?>"
         "<n>%<![CDATA[ <]]></n></document>\n<!-- after -->\n",
         {"#text", "?time-tables", "#text", "?px", "n", "time-tables"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string written = spliced(c.document);
        EXPECT_EQ(rootChildren(written), c.children);
        const auto loaded = XmlDocument::parse(written, "written.xml");
        const auto timeTables = loaded->selectNodes("/document/time-tables");
        ASSERT_EQ(timeTables.size(), 1u);
        EXPECT_EQ(timeTables[0].attribute("new"), "yes");
    }
}

}  // namespace
}  // namespace lantrevo
