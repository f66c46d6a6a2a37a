// The timetable page in HTML: one self-contained page (inline style, no
// script, nothing from the network) with an index, the clashes, the lessons
// that name what the document's catalogue lacks, the lessons that fall in no
// cell, and a week grid for each group, teacher and room, laid out to print
// one grid per A4 landscape page.
#pragma once

#include "timetable/HtmlOutput.h"
#include "timetable/WeekLayout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lantrevo {

// documentName: what the page is the timetable of, as its title says it
// (the document's file name).
void writeTimetableHtml(const WeekLayout& layout, std::string_view documentName, HtmlOutput& out);

// The background of a subject's lessons, from what names it
// (WeekLayout::subjectKey): a light colour under which dark text stays
// legible, always the same for the same subject, as a CSS colour.
std::string subjectColour(std::string_view subjectKey);

}  // namespace lantrevo
