// The export's one-pass reading of the SAGA document: what a streaming reader
// could get wrong that a whole tree could not.
#include "export/SagaCatalogue.h"
#include "formats/CodePage.h"
#include "formats/FormatError.h"
#include "formats/Text.h"
#include "formats/XmlDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrevo {
namespace {

using test::TempDir;

SagaCatalogue read(const std::string& xml) {
    TempDir dir;
    test::writeFile(dir / "saga.xml", xml);
    return readSagaCatalogue(dir / "saga.xml");
}

std::vector<std::string> ids(const std::vector<SagaNamedEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries) result.push_back(e.id);
    return result;
}

TEST(SagaCatalogueTest, ListsSplitInSeveralBlocksComeInDocumentOrder) {
    const SagaCatalogue c = read(R"(<?xml version="1.0"?>
<document>
  <teachers><teacher id="T1">Ana</teacher></teachers>
  <subjects><subject id="S1" name="Uno"/></subjects>
  <teachers><teacher id="T2">Berta</teacher><teacher id="T3">Carles</teacher></teachers>
  <other><teachers><teacher id="deep">not selected</teacher></teachers></other>
  <subjects><subject id="S2" name="Dos"/></subjects>
  <groups><group id="G1" name="1 ESO A"/></groups>
  <groups><group id="G2" name="2 ESO B">
    <assigned-subjects><assigned-subject id="S1"/></assigned-subjects>
    <assigned-subjects><assigned-subject id="S2">
      <assigned-teachers><assigned-teacher id="T1"/></assigned-teachers>
      <assigned-teachers><assigned-teacher id="T2"/><assigned-teacher id="T3"/></assigned-teachers>
      <assigned-teacher id="misplaced"/>
    </assigned-subject></assigned-subjects>
  </group></groups>
</document>)");
    EXPECT_EQ(c.rootName, "document");
    ASSERT_EQ(c.subjects.size(), 2u);
    EXPECT_EQ(c.subjects[0].id, "S1");
    EXPECT_EQ(c.subjects[1].id, "S2");
    EXPECT_EQ(ids(c.teachers), (std::vector<std::string>{"T1", "T2", "T3"}));
    ASSERT_EQ(c.groups.size(), 2u);
    EXPECT_TRUE(c.groups[0].subjects.empty());
    ASSERT_EQ(c.groups[1].subjects.size(), 2u);
    EXPECT_TRUE(c.groups[1].subjects[0].teacherIds.empty());
    EXPECT_EQ(c.groups[1].subjects[1].teacherIds, (std::vector<std::string>{"T1", "T2", "T3"}));
}

TEST(SagaCatalogueTest, TheNameIsTheTextOfTheFirstChildNodeWhateverItIs) {
    struct Case {
        const char* content;
        const char* name;
    };
    const Case cases[] = {
        {"  Ana Pérez  ", "Ana P\xE9rez"},
        {"\n    <name>\n      Luis Gómez\n    </name>\n  ", "Luis G\xF3mez"},
        {"<name><first>Marta</first> <last>Soler</last></name>", "MartaSoler"},
        {"<!-- la tutora --><name>Núria</name>", "la tutora"},
        {"<![CDATA[ Pau & Co ]]>", "Pau & Co"},
        {"<?note Rosa?>Jordi", "Rosa"},
        {"   ", ""},
        {"", ""},
        {"&ana;", nullptr},
        {"Sr. &ana; (tutor)", "Sr."},
        {"<name>Sr. &ana;</name>", nullptr},
    };
    std::string teachers;
    for (const Case& c : cases) teachers += "<teacher id=' T '>" + std::string(c.content) + "</teacher>\n";
    const std::string xml =
        "<!DOCTYPE document [<!ENTITY ana \"Ana P\xC3\xA9rez\">]>\n<document><teachers>\n" + teachers +
        "</teachers></document>";
    const SagaCatalogue catalogue = read(xml);
    // The whole document's tree is the reference for what the first child's
    // text is, entity references included.
    const auto tree = XmlDocument::parse(xml, "tree.xml");
    const auto elements = tree->documentElement().selectSingleNode("teachers").childNodes();
    ASSERT_EQ(elements.size(), std::size(cases));
    ASSERT_EQ(catalogue.teachers.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].content);
        const XmlNode first = elements[i].firstChild();
        const std::string fromTree = first ? toAnsi(trim(first.text())) : std::string();
        EXPECT_EQ(catalogue.teachers[i].id, "T");
        EXPECT_EQ(catalogue.teachers[i].name, fromTree);
        if (cases[i].name) {
            EXPECT_EQ(catalogue.teachers[i].name, cases[i].name);
        }
    }
}

TEST(SagaCatalogueTest, AttributesAreFoundInAnyOrderWithReferencesResolved) {
    const SagaCatalogue c = read(R"(<!DOCTYPE document [<!ENTITY h "2,5">]>
<document><subjects>
  <subject hours="3" name="Física" id="FIS"/>
  <subject name="Química" id="QUI"/>
  <subject id="LAT" lang="la" name="Latín"/>
  <subject id="&amp;&#65;" name=" M&amp;M " hours="&h;"/>
</subjects><locations>
  <location id="L1"><room>Aula   Roja</room></location>
</locations></document>)");
    ASSERT_EQ(c.subjects.size(), 4u);
    EXPECT_EQ(c.subjects[0].id, "FIS");
    EXPECT_EQ(c.subjects[0].name, "F\xEDsica");
    EXPECT_EQ(c.subjects[0].hours, "3");
    EXPECT_EQ(c.subjects[0].attributeCount, 3u);
    EXPECT_EQ(c.subjects[1].hours, "");
    EXPECT_EQ(c.subjects[1].attributeCount, 2u);
    // Three attributes, none of them hours.
    EXPECT_EQ(c.subjects[2].hours, "");
    EXPECT_EQ(c.subjects[2].attributeCount, 3u);
    EXPECT_EQ(c.subjects[3].id, "&A");
    EXPECT_EQ(c.subjects[3].name, "M&M");
    EXPECT_EQ(c.subjects[3].hours, "2,5");
    ASSERT_EQ(c.locations.size(), 1u);
    EXPECT_EQ(c.locations[0].name, "Aula   Roja");
}

TEST(SagaCatalogueTest, AnotherRootGivesNothingButItsName) {
    const SagaCatalogue c = read(
        "<escuela><subjects><subject id='S' name='N'/></subjects>"
        "<document><subjects><subject id='S2' name='N2'/></subjects></document></escuela>");
    EXPECT_EQ(c.rootName, "escuela");
    EXPECT_TRUE(c.subjects.empty());
    EXPECT_EQ(read("<x:document xmlns:x='urn:x'><subjects><subject id='S' name='N'/></subjects>"
                   "</x:document>")
                  .subjects.size(),
              0u);
}

TEST(SagaCatalogueTest, ADocumentCutOffBrokenOrMisdeclaredFailsWithItsLine) {
    const std::string whole =
        "<document>\n<subjects>\n<subject id='S1' name='Uno'/>\n<subject id='S2' name='Dos'/>\n"
        "</subjects>\n</document>\n";
    const std::string cases[] = {
        whole.substr(0, whole.find("<subject id='S2'")),
        whole.substr(0, whole.size() - 3),
        "<document>\n<subjects>\n<subject id='S1' name='Uno'>\n</subjects>\n</document>",
        "",
        "<document/>\ntrailing",
        "<document>\n<teachers><teacher id='T'>&undeclared;</teacher></teachers></document>",
        // UTF-8 bytes under an 8-bit declaration, which the parser alone
        // would read as two characters each.
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<document>\n<subjects>\n"
        "<subject id='S1' name='Educaci\xC3\xB3n'/>\n</subjects>\n</document>\n",
        "<?xml version='1.0' encoding='windows-1252'?>\n<document>\n<teachers>\n"
        "<teacher id='T1'>N\xC3\xBAria</teacher>\n</teachers>\n</document>\n",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        // The same line and words as when the whole document is loaded.
        int line = -1;
        std::string detail;
        try {
            XmlDocument::parse(xml, "tree.xml");
        } catch (const XmlParseError& e) {
            line = e.line();
            detail = e.detail();
        }
        ASSERT_NE(line, -1) << "the tree took it";
        try {
            read(xml);
            ADD_FAILURE() << "no error";
        } catch (const XmlParseError& e) {
            EXPECT_EQ(e.line(), line);
            EXPECT_EQ(e.detail(), detail);
        }
    }
}

TEST(SagaCatalogueTest, TextInTheEightBitEncodingItDeclaresIsRead) {
    const SagaCatalogue catalogue = read(
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<document>\n<subjects>\n"
        "<subject id='S1' name='Educaci\xF3n'/>\n</subjects>\n</document>\n");
    ASSERT_EQ(catalogue.subjects.size(), 1u);
    EXPECT_EQ(fromAnsi(catalogue.subjects[0].name), "Educaci\xC3\xB3n");
}

}  // namespace
}  // namespace lantrevo
