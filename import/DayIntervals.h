// The "days" list: days 1 to 7 that DIASHORAST describes, each with its
// intervals for periods 1 to 40.
#pragma once

#include "ImportRun.h"
#include "Table.h"
#include "XmlDocument.h"

#include <string>

namespace lantrevo {

// The end time as written: a value of 1 to 4 characters that does not begin
// with "0" gets a "0" in front ("9:30" -> "09:30").
std::string paddedEndTime(std::string_view text);

// Appends "days" to timeTable from the open DIASHORAST table.
void appendDays(XmlDocument& doc, XmlNode timeTable, Table& diasHoras, ImportReport& report);

}  // namespace lantrevo
