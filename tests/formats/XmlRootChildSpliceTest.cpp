// Replacing the root's time-tables children in a document's own bytes: what
// is left out, what is kept, and where the new child goes.
#include "formats/FormatError.h"
#include "formats/XmlDocument.h"
#include "formats/XmlRootChildSplice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

// The document with its time-tables replaced by the one writeChild writes.
std::string splicedWith(const std::string& document, const std::function<void(XmlWriter&)>& writeChild) {
    const RootChildSplice plan = planRootChildReplacement(document, "saga.xml", "time-tables");
    std::string written;
    writeSplicedDocument(
        plan, bytesOfMemory(document), [&](std::string_view bytes) { written.append(bytes); }, writeChild);
    return written;
}

std::string spliced(const std::string& document) {
    return splicedWith(document, [](XmlWriter& out) {
        out.start("time-tables");
        out.attribute("new", "yes");
        out.end();
    });
}

// The same with a time-table inside, whose name is not ASCII ("ぜ"), so that
// the layout of a deeper element and the document's encoding show.
std::string splicedWithTimeTable(const std::string& document) {
    return splicedWith(document, [](XmlWriter& out) {
        out.start("time-tables");
        out.start("time-table");
        out.attribute("n", "\xE3\x81\x9C");
        out.end();
        out.end();
    });
}

// What planning a document refused for: "encoding X", "entity &e;", or
// "spliced" when it was not.
std::string refusal(const std::string& document) {
    try {
        planRootChildReplacement(document, "saga.xml", "time-tables");
        return "spliced";
    } catch (const XmlSpliceError& e) {
        EXPECT_EQ(e.rootName(), "document");
        if (e.reason() == XmlSpliceError::Reason::Encoding) return "encoding " + e.encoding();
        return "entity &" + e.entity() + ";";
    }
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

// The splice keeps every byte but those of the old children, so it takes
// only encodings in which a byte that reads as '<', '/' or a blank is that
// character wherever it stands: not where a byte of such a character may be
// one of a character of two bytes, nor where ASCII bytes shift between
// character sets.
TEST(XmlRootChildSpliceTest, SplicesOnlyEncodingsWhoseMarkupBytesAreAlwaysMarkup) {
    const struct {
        const char* encoding;
        bool spliced;
    } cases[] = {
        {"UTF-8", true},        {"US-ASCII", true},     {"ISO-8859-1", true},   {"iso-8859-15", true},
        {"windows-1252", true}, {"windows-1250", true}, {"CP850", true},        {"KOI8-R", true},
        {"EUC-JP", true},       {"EUC-KR", true},       {"Shift_JIS", false},   {"Big5", false},
        {"GBK", false},         {"GB18030", false},     {"ISO-2022-JP", false}, {"ISO-2022-KR", false},
        {"UTF-7", false},       {"HZ-GB-2312", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string document =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
            "\"?>\n<document>\n  <time-tables old=\"1\"/>\n  <groups/>\n</document>\n";
        EXPECT_EQ(refusal(document), c.spliced ? "spliced" : std::string("encoding ") + c.encoding);
        if (c.spliced) {
            EXPECT_EQ(rootChildren(spliced(document)), (std::vector<std::string>{"groups", "time-tables"}));
        }
    }

    // In ISO-2022-JP, "ぜ" is ESC $ B, then "$<", then ESC ( B: its '<'
    // would be taken for the start of the old child's tag.
    EXPECT_EQ(refusal("<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<document>\n"
                      "  <time-tables n=\"\x1B$B$<\x1B(B\"/>\n</document>\n"),
              "encoding ISO-2022-JP");

    // In EUC-JP the same character is 0xA4 0xBC, both bytes past ASCII.
    EXPECT_EQ(
        splicedWithTimeTable("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<document>\n"
                             "  <time-tables n=\"\xA4\xBC\"/>\n  <groups n=\"\xA4\xBC\"/>\n</document>\n"),
        "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<document>\n  <groups n=\"\xA4\xBC\"/>\n"
        "  <time-tables>\n    <time-table n=\"\xA4\xBC\"/>\n  </time-tables>\n</document>\n");
}

// What an entity reference among the root's children stands for lies in the
// declarations, which the splice does not rewrite: a time-tables it holds
// would stay beside the new one. References elsewhere do not matter.
TEST(XmlRootChildSpliceTest, RefusesEntityReferencesAmongTheRootsChildren) {
    const std::string declarations =
        "<!DOCTYPE document [<!ENTITY t \"<time-tables/>\"><!ENTITY e \"x\">]>\n";
    const struct {
        const char* what;
        std::string body;
        std::string outcome;
    } cases[] = {
        {"an entity that holds a time-tables", "<document>\n  &t;\n  <groups/>\n</document>", "entity &t;"},
        {"an entity of text, after the children", "<document><groups/>&e;</document>", "entity &e;"},
        {"a reference in an attribute", "<document a=\"&e;\"><groups/></document>", "spliced"},
        {"a reference in a child", "<document><groups>&t;&e;</groups></document>", "spliced"},
        {"a predefined entity is text", "<document>&amp;<groups/></document>", "spliced"},
        {"so is a character reference", "<document>&#60;<groups/></document>", "spliced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(declarations + c.body), c.outcome);
    }
}

// The new child is laid out as the children that stay are, or as the ones
// it replaces when none stays: then the next import, which finds it among
// them, lays the next one out the same, and the bytes stop changing.
TEST(XmlRootChildSpliceTest, ASecondSpliceWritesTheSameBytes) {
    const struct {
        const char* shape;
        std::string document;
        std::string once;
    } cases[] = {
        {"time-tables first, indented", "<document>\n  <time-tables/>\n  <groups/>\n</document>\n",
         "<document>\n  <groups/>\n  <time-tables>\n    <time-table n=\"&#x305C;\"/>\n  </time-tables>\n"
         "</document>\n"},
        {"time-tables first, on the root's line", "<document><time-tables/>\n  <groups/>\n</document>\n",
         "<document>\n  <groups/>\n  <time-tables>\n    <time-table n=\"&#x305C;\"/>\n  </time-tables>\n"
         "</document>\n"},
        {"time-tables the only child", "<document>\n    <time-tables/>\n</document>\n",
         "<document>\n    <time-tables>\n        <time-table n=\"&#x305C;\"/>\n    </time-tables>\n"
         "</document>\n"},
        {"tabs", "<document>\n\t<groups/>\n\t<time-tables/>\n</document>\n",
         "<document>\n\t<groups/>\n\t<time-tables>\n\t\t<time-table n=\"&#x305C;\"/>\n\t</time-tables>\n"
         "</document>\n"},
        {"minified", "<document><time-tables/><groups/></document>",
         "<document><groups/><time-tables><time-table n=\"&#x305C;\"/></time-tables></document>"},
        {"CRLF",
         "<?xml version=\"1.0\"?>\r\n<document>\r\n  <time-tables/>\r\n  <groups/>\r\n</document>\r\n",
         "<?xml version=\"1.0\"?>\r\n<document>\r\n  <groups/>\r\n  <time-tables>\r\n"
         "    <time-table n=\"&#x305C;\"/>\r\n  </time-tables>\r\n</document>\r\n"},
        {"a self-closing root", "<document a=\"1\"/>\n",
         "<document a=\"1\">\n  <time-tables>\n    <time-table n=\"&#x305C;\"/>\n  </time-tables>\n"
         "</document>\n"},
        {"an empty root on two lines", "<document>\n</document>",
         "<document>\n  <time-tables>\n    <time-table n=\"&#x305C;\"/>\n  </time-tables>\n</document>"},
        {"two time-tables around a child, a blank line",
         "<document>\n  <time-tables/>\n  <groups/>\n\n  <time-tables/>\n</document>\n",
         "<document>\n  <groups/>\n  <time-tables>\n    <time-table n=\"&#x305C;\"/>\n  </time-tables>\n"
         "</document>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string once = splicedWithTimeTable(c.document);
        EXPECT_EQ(once, c.once);
        EXPECT_EQ(splicedWithTimeTable(once), once);
    }
}

}  // namespace
}  // namespace lantrevo
