// The codes the solution table SOLUC uses, collected in one pass.
#pragma once

#include "exchange/Table.h"

#include <string>
#include <unordered_set>

namespace lantrevo {

// Codes as the table returns them; compared exactly, letter case counting.
using CodeSet = std::unordered_set<std::string>;

struct SolutionCodes {
    CodeSet groups;    // "CODGRUPO"
    CodeSet teachers;  // "PROF"
    CodeSet subjects;  // "ASIG"
};

// Every row counts, whatever its day.
SolutionCodes collectSolutionCodes(const Table& soluc);

}  // namespace lantrevo
