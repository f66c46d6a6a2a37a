// The timetable page read back as a browser reads it (libxml2's HTML
// parser), and what a person finds in it: the grids by their headings, the
// lessons in each cell, the rows of the lists.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lantrevo::test {

// A lesson as a cell shows it: its subject, the lines under it, the
// warning of the clashes it is in, if any, and whether it is marked as
// naming what the document lacks, with the mark's text.
struct CellLesson {
    std::string subject;
    std::vector<std::string> lines;
    std::string warning;
    bool markedMissing = false;
    std::string missing{};  // the braces let a test give only the first three
    auto operator<=>(const CellLesson&) const = default;
};

struct Cell {
    bool noInterval = false;  // the day has no such interval
    bool clash = false;       // marked as a clash
    std::vector<CellLesson> lessons;
};

// One week grid: its heading ("Grupo 1 ESO A"), the days of its columns,
// the time labels of its rows, its cells by row and day.
struct Grid {
    std::string heading;
    std::vector<std::string> days;
    std::vector<std::string> rows;
    std::vector<std::vector<Cell>> cells;
    // The cell of a row and a day by their labels; throws when either is missing.
    const Cell& cell(const std::string& row, const std::string& day) const;
};

class HtmlPage {
public:
    explicit HtmlPage(const std::string& html);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Every grid, in page order.
    std::vector<Grid> grids() const;
    // The texts of the nodes an XPath expression selects, white space folded.
    std::vector<std::string> texts(const std::string& xpath) const;
    // The body rows of the table in the section with this id, cell texts
    // white space folded; the items of a list in a cell joined by " | ".
    std::vector<std::vector<std::string>> tableRows(const std::string& sectionId) const;
    // How many elements an XPath expression selects.
    std::size_t count(const std::string& xpath) const;

private:
    struct Document;
    std::unique_ptr<Document> doc_;
};

}  // namespace lantrevo::test
