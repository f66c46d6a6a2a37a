// The document service: loading safely, whole or element by element,
// selecting and reading.
#include "formats/FormatError.h"
#include "formats/XmlDocument.h"
#include "formats/XmlElementReader.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

const fs::path kData = fs::path(LANTREVO_TEST_DATA) / "xml";

std::vector<std::string> ids(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> result;
    for (const XmlNode& node : nodes) result.push_back(node.attribute("id").value_or("(none)"));
    return result;
}

// Sends what is written to stderr to a file while alive.
class StderrToFile {
public:
    explicit StderrToFile(const fs::path& file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrToFile() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// A child of the root as a reader gives it: its id and text, with the
// external entity each lacks.
struct ReadValues {
    std::string name;
    std::string id;
    std::string idUnread;
    std::string text;
    std::string textUnread;
    bool operator==(const ReadValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReadValues& v) {
    return out << v.name << " id=[" << v.id << "] (" << v.idUnread << ") text=[" << v.text << "] ("
               << v.textUnread << ")";
}

ReadValues valuesOf(const XmlNode& element, const XmlNode& withChildren) {
    ReadValues values{element.name(), {}, {}, {}, {}};
    values.id = element.attribute("id", &values.idUnread).value_or("(none)");
    values.text = withChildren.text(&values.textUnread);
    return values;
}

// The root's element children read from the whole tree.
std::vector<ReadValues> readTree(const fs::path& file) {
    const auto doc = XmlDocument::load(file);
    std::vector<ReadValues> read;
    for (const XmlNode& child : doc->documentElement().childNodes())
        if (child.isElement()) read.push_back(valuesOf(child, child));
    return read;
}

// The same read element by element, as the export reads it: the root's
// children kept whole.
std::vector<ReadValues> readStream(const fs::path& file) {
    struct Reader : XmlElementVisitor {
        std::vector<ReadValues> read;
        bool startElement(int depth, std::string_view, XmlNode) override { return depth == 1; }
        void endElement(int depth, std::string_view, XmlNode element) override {
            if (depth == 1) read.push_back(valuesOf(element, element));
        }
    } reader;
    readXmlElements(file, reader);
    return reader.read;
}

TEST(XmlDocumentTest, FirstChildSkipsIndentationAndTextJoinsDescendants) {
    auto doc = XmlDocument::load(kData / "teachers-indented.xml");
    const auto teachers = doc->selectNodes("/document/teachers/teacher");
    ASSERT_EQ(ids(teachers), (std::vector<std::string>{" t1 ", "t2", "t3", "t4"}));

    // The name inside a child element, with line breaks around it.
    ASSERT_EQ(teachers[0].childNodes().size(), 1u);
    EXPECT_EQ(teachers[0].firstChild().name(), "name");
    EXPECT_EQ(teachers[0].firstChild().text(), "Ana Pérez");

    // The name as the teacher's own text: the text node, blanks kept.
    EXPECT_EQ(teachers[1].firstChild().name(), "#text");
    EXPECT_EQ(teachers[1].firstChild().text(), "\n\tLuis Gómez\n    ");

    // The parser keeps the blank content of an element with no other child;
    // it still is no child node.
    ASSERT_FALSE(teachers[2].text().empty());
    EXPECT_TRUE(teachers[2].childNodes().empty());
    EXPECT_FALSE(teachers[2].firstChild());

    // A comment is a child node; text joins all descendants in order.
    const auto mixed = teachers[3].childNodes();
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].name(), "#comment");
    EXPECT_EQ(mixed[1].text(), "Marta Soler Vidal");
    EXPECT_EQ(teachers[3].text(), "Marta Soler Vidal");  // comments are not text
}

TEST(XmlDocumentTest, SelectNodesTakesEveryContainerInDocumentOrder) {
    auto doc = XmlDocument::load(kData / "two-containers.xml");
    EXPECT_EQ(ids(doc->selectNodes("/document/subjects/subject")),
              (std::vector<std::string>{"s1", "s2", "s3"}));

    const auto groups = doc->selectNodes("/document/groups/group");
    ASSERT_EQ(groups.size(), 1u);
    const auto assigned = groups[0].selectNodes("assigned-subjects/assigned-subject");
    ASSERT_EQ(ids(assigned), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(ids(assigned[0].selectNodes("assigned-teachers/assigned-teacher")),
              (std::vector<std::string>{"t1", "t2"}));
    EXPECT_TRUE(assigned[1].selectNodes("assigned-teachers/assigned-teacher").empty());

    for (const char* path : {"/other/subjects/subject", "/document/subject/subject",
                             "/document/teachers/teacher", "document/subjects/subject", "/", ""}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(doc->selectNodes(path).empty());
    }
    EXPECT_EQ(doc->documentElement().selectSingleNode("groups").name(), "groups");
    EXPECT_FALSE(doc->documentElement().selectSingleNode("group"));
}

TEST(XmlDocumentTest, AttributesResolveReferencesAndCountAll) {
    auto doc = XmlDocument::parse(
        "<!DOCTYPE document [<!ENTITY school \"IES Río\">]>\n"
        "<document><subject id=\"a &amp; b &lt;c&gt; &#233;&#x20AC; &quot;q&quot; &school;\" "
        "name=\"\" hours=\"3\">x &amp; &school;</subject></document>",
        "memory.xml");
    const XmlNode subject = doc->selectNodes("/document/subject").at(0);
    EXPECT_EQ(subject.attribute("id"), "a & b <c> é€ \"q\" IES Río");
    EXPECT_EQ(subject.attribute("name"), "");
    EXPECT_EQ(subject.attribute("missing"), std::nullopt);
    EXPECT_EQ(subject.attributeCount(), 3u);
    EXPECT_EQ(subject.text(), "x & IES Río");
}

TEST(XmlDocumentTest, BothReadersResolveNestedEntitiesAndNameTheExternalOnesTheyLack) {
    TempDir dir;
    writeFile(dir / "outside.txt", "SECRET-CONTENT");
    const fs::path file = dir / "entities.xml";
    writeFile(file,
              "<!DOCTYPE document [\n"
              "<!ENTITY school \"IES R\xC3\xADo\">\n"
              "<!ENTITY inner \"a&amp;b\">\n"
              "<!ENTITY outer \"[&inner;|&school;]\">\n"
              "<!ENTITY markup \"<b>bold</b> &inner;\">\n"
              "<!ENTITY empty \"\">\n"
              "<!ENTITY chars \"&#233;&#x20AC;\">\n"
              "<!ENTITY outside SYSTEM \"outside.txt\">\n"
              "<!ENTITY wrapped \"(&outside;)\">\n"
              "]>\n"
              "<document>\n"
              "<a id=\"&outer;\">&outer;</a>\n"
              "<b id=\"x&empty;y\">&markup;!</b>\n"
              "<c id=\"&#38;&chars;&lt;&quot;\"><![CDATA[&x;]]>&school;</c>\n"
              "<d id=\"&inner;&inner;\"><n>&outer;&outer;</n></d>\n"
              "<e id=\"e\">x<n>[&outside;]&wrapped;</n></e>\n"
              "</document>\n");
    const std::vector<ReadValues> expected = {
        {"a", "[a&b|IES Río]", "", "[a&b|IES Río]", ""},
        {"b", "xy", "", "bold a&b!", ""},
        {"c", "&é€<\"", "", "&x;IES Río", ""},
        {"d", "a&ba&b", "", "[a&b|IES Río][a&b|IES Río]", ""},
        {"e", "e", "", "x[]()", "outside"},
    };
    EXPECT_EQ(readTree(file), expected);
    EXPECT_EQ(readStream(file), expected);
}

// A document whose entity references stand for text far beyond its size is
// refused by both readers, at the same reference, before any value is read.
// Elements not kept are freed at their end, with text on either side of
// them; what follows goes on being read, and the root keeps its own text.
TEST(XmlDocumentTest, TheElementReaderFreesElementsBetweenTextsAndKeepsWhatIsAskedFor) {
    struct Reader : XmlElementVisitor {
        std::vector<std::string> seen;
        bool startElement(int depth, std::string_view name, XmlNode element) override {
            seen.push_back("<" + std::string(name) + " " + std::to_string(depth) + " " +
                           element.attribute("id").value_or("-"));
            return name == "keep";
        }
        void endElement(int depth, std::string_view name, XmlNode element) override {
            seen.push_back(std::string(name) + "> " + std::to_string(depth) + " " + element.text());
        }
    } reader;
    readXmlElements(std::string_view("<r>a<x id=\"1\">b<y/>c<y>in</y>d</x>e<keep>f<z>g</z>h</keep>i"
                                     "<p:q xmlns:p=\"urn:p\" id=\"2\">j</p:q>k</r>"),
                    "mixed.xml", reader);
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"<r 0 -", "<x 1 1", "<y 2 -", "y> 2 ", "<y 2 -",
                                                     "y> 2 in", "x> 1 bcd", "<keep 1 -", "keep> 1 fgh",
                                                     "<p:q 1 2", "p:q> 1 j", "r> 0 aeik"}));
}

TEST(XmlDocumentTest, EntitiesThatStandForFarMoreTextThanTheDocumentAreRefused) {
    const std::string big(50000, 'x');
    const std::string mebibyte(std::size_t(1) << 20, 'm');
    const auto repeated = [](const std::string& text, std::size_t times) {
        std::string all;
        for (std::size_t i = 0; i < times; ++i) all += text;
        return all;
    };
    // The entities are declared on line 2, the references start on line 4.
    const auto document = [](const std::string& entities, const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE document [" + entities + "]>\n<document>\n" + body +
               "</document>\n";
    };
    const std::string declareBig = "<!ENTITY big \"" + big + "\">";
    const std::string declareMebibyte = "<!ENTITY mib \"" + mebibyte + "\">";
    const std::string manySubjects = repeated("<subject id=\"" + repeated("&big;", 10) + "\"/>\n", 400);
    struct Case {
        const char* label;
        std::string xml;
        std::string outcome;
    };
    const std::string limit = std::to_string(std::size_t(16) << 20);
    const Case cases[] = {
        {"4,000 references in one attribute",
         document(declareBig, "<subject id=\"" + repeated("&big;", 4000) + "\"/>\n"),
         "&big; line 4 over " + limit},
        {"4,000 references in a name inside its element",
         document(declareBig, "<teacher id=\"t\"><name>" + repeated("&big;", 4000) + "</name></teacher>\n"),
         "&big; line 4 over " + limit},
        {"ten references in each of many elements, crossing at the 34th", document(declareBig, manySubjects),
         "&big; line 37 over " + limit},
        {"the entity the document references, not the one it nests",
         document(declareBig + "<!ENTITY ten \"" + repeated("&big;", 10) + "\">",
                  "<subject id=\"" + repeated("&ten;", 40) + "\"/>\n"),
         "&ten; line 4 over " + limit},
        {"exactly the bound is read",
         document(declareMebibyte, "<subject id=\"" + repeated("&mib;", 16) + "\"/>\n"), "read " + limit},
        {"one reference more is not",
         document(declareMebibyte, "<subject id=\"" + repeated("&mib;", 17) + "\"/>\n"),
         "&mib; line 4 over " + limit},
        // Four times 5 MiB: the bound grows with the document.
        {"a larger document may stand for more",
         document(declareMebibyte, "<!--" + std::string(std::size_t(5) << 20, ' ') + "-->\n<subject id=\"" +
                                       repeated("&mib;", 18) + "\"/>\n"),
         "read " + std::to_string(std::size_t(18) << 20)},
    };
    TempDir dir;
    const fs::path file = dir / "expanding.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(file, c.xml);
        const auto outcome = [&](std::vector<ReadValues> (*read)(const fs::path&)) -> std::string {
            try {
                std::size_t longest = 0;
                for (const ReadValues& values : read(file))
                    longest = std::max({longest, values.id.size(), values.text.size()});
                return "read " + std::to_string(longest);
            } catch (const XmlEntityExpansionError& e) {
                EXPECT_EQ(e.documentBytes(), c.xml.size());
                return "&" + e.entity() + "; line " + std::to_string(e.line()) + " over " +
                       std::to_string(e.limit());
            }
        };
        EXPECT_EQ(outcome(readTree), c.outcome);
        EXPECT_EQ(outcome(readStream), c.outcome);
    }
}

// libxml2 refuses to expand entities that reference each other without
// end, and entities whose references nest too deep or too many, with one
// error code for both; only the first are a loop.
TEST(XmlDocumentTest, EntityLoopsAreToldApartFromEntitiesTheParserWillNotExpand) {
    const auto repeated = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i) all += text;
        return all;
    };
    // Each level references the one below ten times; lol0 is "lol".
    const auto laughs = [&](int levels) {
        std::string entities = "<!ENTITY lol0 \"lol\">";
        for (int i = 1; i <= levels; ++i)
            entities += "<!ENTITY lol" + std::to_string(i) + " \"" +
                        repeated("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
        return entities;
    };
    // e0 references e1, which references e2, and so on; the last is "end".
    std::string chain;
    for (int i = 0; i < 20; ++i)
        chain += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
    chain += "<!ENTITY e20 \"end\">";
    // The entities are declared on line 2, the references are on line 4.
    const auto document = [](const std::string& entities, const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE document [" + entities + "]>\n<document>\n" + body +
               "\n</document>\n";
    };
    const std::string limit = std::to_string(std::size_t(16) << 20);
    struct Case {
        const char* label;
        std::string xml;
        std::string outcome;
    };
    const Case cases[] = {
        {"two entities that reference each other",
         document("<!ENTITY a \"x&b;\"><!ENTITY b \"y&a;\">", "<t>&a;</t>"), "loop at line 4"},
        {"an entity that references itself", document("<!ENTITY a \"x&a;\">", "<t>&a;</t>"),
         "loop at line 4"},
        {"a loop reached through an entity outside it",
         document("<!ENTITY c \"&a;\"><!ENTITY a \"x&b;\"><!ENTITY b \"y&a;\">", "<t n=\"&c;\"/>"),
         "loop at line 4"},
        {"nine levels of ten references in an element", document(laughs(9), "<t>&lol9;</t>"),
         "&lol9; line 4 over " + limit},
        {"the same in an attribute", document(laughs(9), "<t n=\"&lol9;\"/>"), "&lol9; line 4 over " + limit},
        {"a smaller entity referenced before",
         document("<!ENTITY s \"small\">" + laughs(9), "<s>&s;</s><t>&lol9;</t>"),
         "&lol9; line 4 over " + limit},
        {"a hundred references to a word, which the parser will not expand",
         document(laughs(2), "<t>&lol2;</t>"), "&lol2; past the parser's limits at line 4"},
        {"twenty entities each naming the next", document(chain, "<t>&e0;</t>"),
         "&e0; past the parser's limits at line 4"},
        {"a loop elsewhere in the declarations is not this one",
         document("<!ENTITY a \"x&b;\"><!ENTITY b \"y&a;\">" + laughs(9), "<t>&lol9;</t>"),
         "&lol9; line 4 over " + limit},
    };
    TempDir dir;
    const fs::path file = dir / "entities.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(file, c.xml);
        const auto outcome = [&](std::vector<ReadValues> (*read)(const fs::path&)) -> std::string {
            try {
                read(file);
                return "read";
            } catch (const XmlEntityExpansionError& e) {
                return "&" + e.entity() + "; line " + std::to_string(e.line()) + " over " +
                       std::to_string(e.limit());
            } catch (const XmlParseError& e) {
                if (e.fault() == XmlFault::EntityLoop) return "loop at line " + std::to_string(e.line());
                if (e.fault() == XmlFault::EntityPastParserLimits)
                    return "&" + e.text1() + "; past the parser's limits at line " + std::to_string(e.line());
                return "fault " + std::to_string(static_cast<int>(e.fault())) + ": " + e.detail();
            }
        };
        EXPECT_EQ(outcome(readTree), c.outcome);
        EXPECT_EQ(outcome(readStream), c.outcome);
    }
}

// libxml2 reads no text and looks no further ahead than 10,000,000
// characters: a line that long is named as such, a text that long over
// many lines as a value too long, never as memory that ran out.
TEST(XmlDocumentTest, TextsAndLinesPastTheParsersLengthAreNamed) {
    const std::size_t past = 10'500'000;
    std::string manyLines;
    for (std::size_t i = 0; i < past / 80; ++i) manyLines += std::string(79, 'x') + "\n";
    struct Case {
        const char* label;
        std::string body;
        XmlFault fault;
        int line;
    };
    const Case cases[] = {
        {"a text on one line", "<e>" + std::string(past, 'x') + "</e>", XmlFault::LineTooLong, 3},
        {"blanks inside a start tag on one line", "<e a=\"1\"" + std::string(past, ' ') + "/>",
         XmlFault::LineTooLong, 3},
        {"a text over many lines", "<e>" + manyLines + "</e>", XmlFault::ValueTooLong, 0},
    };
    TempDir dir;
    const fs::path file = dir / "long.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(file, "<?xml version=\"1.0\"?>\n<document>\n" + c.body + "\n</document>\n");
        for (const auto read :
             {+[](const fs::path& f) { XmlDocument::load(f); }, +[](const fs::path& f) { readStream(f); }}) {
            try {
                read(file);
                ADD_FAILURE() << "read";
            } catch (const XmlParseError& e) {
                EXPECT_EQ(e.fault(), c.fault) << e.detail();
                EXPECT_EQ(e.number(), 10'000'000);
                if (c.line > 0) {
                    EXPECT_EQ(e.line(), c.line);
                }
            }
        }
    }
}

TEST(XmlDocumentTest, ExternalEntitiesAreNeverRead) {
    TempDir dir;
    writeFile(dir / "secret.txt", "SECRET-CONTENT");
    writeFile(dir / "secret.dtd", "<!ENTITY leak \"SECRET-CONTENT\">");
    const std::string secretUrl = "file://" + (dir / "secret.txt").string();
    const std::string dtdUrl = "file://" + (dir / "secret.dtd").string();
    const fs::path file = dir / "external.xml";
    writeFile(file,
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE document SYSTEM \"" +
                  dtdUrl +
                  "\" [\n"
                  "  <!ENTITY ext SYSTEM \"" +
                  secretUrl +
                  "\">\n"
                  "  <!ENTITY % pe SYSTEM \"" +
                  dtdUrl +
                  "\">\n"
                  "  %pe;\n"
                  "]>\n"
                  "<document><teacher id=\"t1\">[&ext;]</teacher></document>\n");

    std::unique_ptr<XmlDocument> doc;
    {
        StderrToFile capture(dir / "stderr.txt");
        doc = XmlDocument::load(file);
    }
    EXPECT_EQ(readFile(dir / "stderr.txt"), "");
    const XmlNode teacher = doc->selectNodes("/document/teacher").at(0);
    std::string unread;
    EXPECT_EQ(teacher.text(&unread), "[]");
    EXPECT_EQ(unread, "ext");
    EXPECT_EQ(doc->documentElement().text().find("SECRET-CONTENT"), std::string::npos);
}

TEST(XmlDocumentTest, UnreadableDocumentsThrowTheirLineAndDetail) {
    TempDir dir;
    const fs::path noRoot = dir / "no-root.xml";
    writeFile(noRoot, "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    struct Case {
        fs::path path;
        int line;
        std::string detail;
    };
    const Case cases[] = {
        {kData / "malformed.xml", 4, "Opening and ending tag mismatch: teacher line 4 and teachr"},
        {kData / "empty.xml", 1, "Document is empty"},
        {noRoot, 3, "Start tag expected, '<' not found"},
        {kData / "entity-loop.xml", 8, "Detected an entity reference loop"},
        {kData / "billion-laughs.xml", 16, "entity 'lol9' takes the expanded text past 16777216 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        StderrToFile capture(dir / "stderr.txt");
        try {
            XmlDocument::load(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const XmlParseError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
    EXPECT_EQ(readFile(dir / "stderr.txt"), "");

    for (const fs::path& path : {dir / "missing.xml", dir.path()}) {
        SCOPED_TRACE(path.string());
        EXPECT_THROW(XmlDocument::load(path), std::system_error);
    }
    EXPECT_THROW(XmlDocument::parse("<a><b></a>", "m.xml"), XmlParseError);
}

}  // namespace
}  // namespace lantrevo
