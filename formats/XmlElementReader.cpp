#include "formats/XmlElementReader.h"

#include "formats/FormatError.h"
#include "formats/LibxmlQuiet.h"
#include "formats/XmlContent.h"
#include "formats/XmlParse.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <exception>
#include <new>
#include <string>

#include <fcntl.h>

namespace lantrevo {
namespace {

// libxml2 builds each element with its own tree-building handlers; these
// wrap them to show the element to the visitor and free it once it ends.
// The handlers also serve the contexts libxml2 opens to parse an entity's
// text, which are passed through untouched.
struct Reading {
    xmlParserCtxtPtr main = nullptr;
    XmlElementVisitor* visitor = nullptr;
    xmlSAXHandler built{};  // libxml2's own handlers, as the context had them
    EntityExpansion* expansion = nullptr;
    int depth = -1;      // of the element being read
    int keptDepth = -1;  // of the element whose subtree is kept, or -1
    std::string name;    // the current element's name as written
    // The first time the references stood for too much; nothing more is
    // counted or shown, but the document is read to its end, so that a
    // document that is not well-formed is refused as such.
    std::exception_ptr expansionFault;
    // What the visitor threw; the reading stops there.
    std::exception_ptr visitorFault;

    bool showing() const { return !expansionFault && !visitorFault && keptDepth < 0; }

    const std::string& nameOf(const xmlChar* prefix, const xmlChar* localName) {
        name.clear();
        if (prefix) (name += reinterpret_cast<const char*>(prefix)) += ':';
        name += reinterpret_cast<const char*>(localName);
        return name;
    }

    template <typename Step>
    void count(Step step) {
        try {
            step();
        } catch (const XmlEntityExpansionError&) {
            expansionFault = std::current_exception();
        }
    }

    template <typename Call>
    void visit(Call call) {
        try {
            call();
        } catch (...) {
            visitorFault = std::current_exception();
            xmlStopParser(main);
        }
    }
};

thread_local Reading* reading = nullptr;

void startElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes) {
    Reading& r = *reading;
    r.built.startElementNs(ctx, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                           defaultedCount, attributes);
    if (ctx != r.main || r.main->node == nullptr) return;
    ++r.depth;
    if (!r.showing()) return;
    xmlNodePtr element = r.main->node;
    r.count([&] { r.expansion->countAttributes(element); });
    if (!r.showing()) return;
    r.visit([&] {
        if (r.visitor->startElement(r.depth, r.nameOf(prefix, localName), XmlNode(element)))
            r.keptDepth = r.depth;
    });
}

void endElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    Reading& r = *reading;
    xmlNodePtr element = r.main->node;
    r.built.endElementNs(ctx, localName, prefix, uri);
    if (ctx != r.main || element == nullptr) return;
    const int depth = r.depth--;
    if (r.keptDepth >= 0 && depth > r.keptDepth) return;
    const bool kept = depth == r.keptDepth;
    r.keptDepth = -1;
    if (kept && r.showing()) r.count([&] { r.expansion->countDescendants(element); });
    if (r.showing())
        r.visit([&] { r.visitor->endElement(depth, r.nameOf(prefix, localName), XmlNode(element)); });
    if (depth == 0) return;
    xmlUnlinkNode(element);
    xmlFreeNode(element);
    // Text that follows is added as a new node or joined to the parent's
    // last text by copying, never by libxml2's in-place growth, whose
    // bookkeeping was for the node just freed.
    r.main->nodelen = 0;
    r.main->nodemem = 0;
}

void reference(void* ctx, const xmlChar* name) {
    Reading& r = *reading;
    r.built.reference(ctx, name);
    if (ctx != r.main || !r.showing() || r.main->node == nullptr) return;
    const xmlNode* added = r.main->node->last;
    if (added && added->type == XML_ENTITY_REF_NODE) r.count([&] { r.expansion->countReference(added); });
    if (r.showing())
        r.visit([&] { r.visitor->entityReference(r.depth, reinterpret_cast<const char*>(name)); });
}

void read(XmlSource& source, XmlElementVisitor& visitor) {
    ErrorLog log;
    QuietLibxml quiet(log);
    ParserContext ctxt(xmlNewParserCtxt());
    if (!ctxt || ctxt->sax == nullptr) throw std::bad_alloc();
    log.mainContext = ctxt.get();
    EntityExpansion expansion(source.size());

    Reading r;
    r.main = ctxt.get();
    r.visitor = &visitor;
    r.expansion = &expansion;
    r.built = *ctxt->sax;
    ctxt->sax->startElementNs = startElement;
    ctxt->sax->endElementNs = endElement;
    ctxt->sax->reference = reference;
    Reading* const outer = reading;
    reading = &r;
    DocPtr doc;
    try {
        doc.reset(source.parse(ctxt.get()));
    } catch (...) {
        reading = outer;
        throw;
    }
    reading = outer;

    if (r.visitorFault) std::rethrow_exception(r.visitorFault);
    refuseFailedParse(ctxt.get(), doc.get(), log, source);
    if (r.expansionFault) std::rethrow_exception(r.expansionFault);
}

}  // namespace

std::uint64_t XmlElementVisitor::tagEndOffset() {
    const long consumed = reading ? xmlByteConsumed(reading->main) : -1;
    if (consumed < 0) throw FormatError("XML byte offset unknown");
    return static_cast<std::uint64_t>(consumed);
}

void readXmlElements(const std::filesystem::path& path, XmlElementVisitor& visitor) {
    XmlSource source(path);
    read(source, visitor);
}

void readXmlElements(int fd, const std::filesystem::path& name, XmlElementVisitor& visitor) {
    // A descriptor of its own for the parser, on the same open file.
    XmlSource source(UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), name.string());
    read(source, visitor);
}

void readXmlElements(std::string_view xml, const std::string& name, XmlElementVisitor& visitor) {
    XmlSource source(xml, name);
    read(source, visitor);
}

}  // namespace lantrevo
