// fuzz_document_splice: the input is a document; the import's plan for its
// time-tables is worked out, and the document written with a small new
// time-tables element, as the import saves it. A document the reader
// refuses (an XmlParseError), one whose tags cannot be placed in its bytes
// (an XmlSpliceError) and an encoding iconv cannot write (a CodePageError)
// are accepted outcomes. For one it takes, the
// written document must load again, with every child of the root that is
// not a time-tables element, in order, and the new element as the root's
// only time-tables child and its last element. Any other exception, a
// sanitizer report or a failed check is a finding.
#include "formats/FormatError.h"
#include "formats/XmlDocument.h"
#include "formats/XmlRootChildSplice.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {
namespace {

// The names of the root's element children other than time-tables, and
// the number of time-tables among them.
struct RootChildren {
    std::vector<std::string> others;
    std::size_t timeTables = 0;
    std::string last;
};

RootChildren childrenOf(const XmlDocument& doc) {
    RootChildren children;
    for (const XmlNode& child : doc.documentElement().childNodes()) {
        // Only elements: a processing instruction named like one
        // (<?time-tables x?>) is copied as any other byte.
        if (!child.isElement()) continue;
        const std::string name = child.name();
        if (name == "time-tables")
            ++children.timeTables;
        else
            children.others.push_back(name);
        children.last = name;
    }
    return children;
}

}  // namespace
}  // namespace lantrevo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lantrevo;
    const std::string_view original = fuzz::asText(data, size);
    RootChildSplice plan;
    std::unique_ptr<XmlDocument> before;
    try {
        plan = planRootChildReplacement(original, "saga.xml", "time-tables");
        before = XmlDocument::parse(original, "saga.xml");
    } catch (const XmlParseError& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "splice: %s\n", e.what());
        return 0;
    } catch (const XmlSpliceError& e) {
        // Bytes whose tags cannot be placed: the import says so and saves nothing.
        if (fuzz::verbose()) std::fprintf(stderr, "splice: %s\n", e.what());
        return 0;
    }
    const ByteReader readAt = bytesOfMemory(original);
    std::string written;
    try {
        writeSplicedDocument(
            plan, readAt, [&](std::string_view bytes) { written.append(bytes); },
            [](XmlWriter& out) {
                out.start("time-tables");
                out.start("time-table");
                out.attribute("name", "Merivane \xC3\xB1 \xE2\x82\xAC <&>\"");
                out.end();
                out.end();
            });
    } catch (const CodePageError& e) {
        if (fuzz::verbose()) std::fprintf(stderr, "splice: %s\n", e.what());
        return 0;
    }
    std::unique_ptr<XmlDocument> after;
    try {
        after = XmlDocument::parse(written, "saved.xml");
    } catch (const FormatError& e) {
        std::fprintf(stderr, "the written document does not load: %s\n", e.what());
    }
    FUZZ_CHECK(after != nullptr);
    const RootChildren old = childrenOf(*before);
    const RootChildren now = childrenOf(*after);
    FUZZ_CHECK(after->documentElement().name() == before->documentElement().name());
    FUZZ_CHECK(now.others == old.others);
    FUZZ_CHECK(now.timeTables == 1);
    FUZZ_CHECK(now.last == "time-tables");
    return 0;
}
