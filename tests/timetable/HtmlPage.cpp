#include "tests/timetable/HtmlPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <stdexcept>

namespace lantrevo::test {
namespace {

std::string folded(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string textOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return folded(text);
}

bool hasClass(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST "class");
    const std::string classes = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return (" " + classes + " ").find(std::string(" ") + name + " ") != std::string::npos;
}

bool named(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

std::vector<xmlNode*> children(xmlNode* node, const char* name) {
    std::vector<xmlNode*> found;
    for (xmlNode* child = node->children; child; child = child->next)
        if (named(child, name)) found.push_back(child);
    return found;
}

xmlNode* only(xmlNode* node, const char* name) {
    const auto found = children(node, name);
    if (found.size() != 1) throw std::runtime_error(std::string("expected one <") + name + ">");
    return found[0];
}

Cell cellOf(xmlNode* td) {
    Cell cell;
    cell.noInterval = hasClass(td, "nohay");
    cell.clash = hasClass(td, "choque");
    for (xmlNode* div : children(td, "div")) {
        CellLesson lesson;
        lesson.subject = textOf(only(div, "b"));
        lesson.markedMissing = hasClass(div, "ausente");
        for (xmlNode* span : children(div, "span")) {
            if (hasClass(span, "aviso"))
                lesson.warning = textOf(span);
            else if (hasClass(span, "ausente"))
                lesson.missing = textOf(span);
            else
                lesson.lines.push_back(textOf(span));
        }
        cell.lessons.push_back(lesson);
    }
    return cell;
}

}  // namespace

struct HtmlPage::Document {
    htmlDocPtr doc = nullptr;
    ~Document() { xmlFreeDoc(doc); }

    std::vector<xmlNode*> select(const std::string& xpath) const {
        std::vector<xmlNode*> nodes;
        xmlXPathContextPtr context = xmlXPathNewContext(doc);
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
        if (!result) {
            xmlXPathFreeContext(context);
            throw std::runtime_error("bad XPath: " + xpath);
        }
        if (result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                nodes.push_back(result->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return nodes;
    }
};

const Cell& Grid::cell(const std::string& row, const std::string& day) const {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] == row)
            for (std::size_t d = 0; d < days.size(); ++d)
                if (days[d] == day) return cells[r][d];
    throw std::runtime_error(heading + ": no cell for " + row + ", " + day);
}

HtmlPage::HtmlPage(const std::string& html) : doc_(std::make_unique<Document>()) {
    doc_->doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc_->doc) throw std::runtime_error("the page does not parse as HTML");
}

HtmlPage::~HtmlPage() = default;

std::vector<Grid> HtmlPage::grids() const {
    std::vector<Grid> grids;
    for (xmlNode* section : doc_->select("//section[contains(concat(' ', @class, ' '), ' rejilla ')]")) {
        Grid grid;
        grid.heading = textOf(only(section, "h2"));
        xmlNode* table = only(section, "table");
        const auto head = children(only(only(table, "thead"), "tr"), "th");
        for (std::size_t i = 1; i < head.size(); ++i) grid.days.push_back(textOf(head[i]));
        for (xmlNode* tr : children(only(table, "tbody"), "tr")) {
            grid.rows.push_back(textOf(only(tr, "th")));
            auto& row = grid.cells.emplace_back();
            for (xmlNode* td : children(tr, "td")) row.push_back(cellOf(td));
            if (row.size() != grid.days.size())
                throw std::runtime_error(grid.heading + ": a row of another width");
        }
        grids.push_back(std::move(grid));
    }
    return grids;
}

std::vector<std::string> HtmlPage::texts(const std::string& xpath) const {
    std::vector<std::string> texts;
    for (xmlNode* node : doc_->select(xpath)) texts.push_back(textOf(node));
    return texts;
}

std::vector<std::vector<std::string>> HtmlPage::tableRows(const std::string& sectionId) const {
    std::vector<std::vector<std::string>> rows;
    for (xmlNode* tr : doc_->select("//section[@id='" + sectionId + "']/table/tbody/tr")) {
        auto& row = rows.emplace_back();
        for (xmlNode* td : children(tr, "td")) {
            const auto lists = children(td, "ul");
            if (lists.empty()) {
                row.push_back(textOf(td));
                continue;
            }
            std::string items;
            for (xmlNode* li : children(lists[0], "li")) items += (items.empty() ? "" : " | ") + textOf(li);
            row.push_back(items);
        }
    }
    return rows;
}

std::size_t HtmlPage::count(const std::string& xpath) const { return doc_->select(xpath).size(); }

}  // namespace lantrevo::test
