#include "import/SolutionCodes.h"

#include "exchange/ExchangeTables.h"

namespace lantrevo {

SolutionCodes collectSolutionCodes(const Table& soluc) {
    SolutionCodes codes;
    const Table::Rows rows = soluc.rows();
    if (rows.empty()) return codes;
    const auto codgrupo = soluc.column(col::CODGRUPO);
    const auto prof = soluc.column(col::PROF);
    const auto asig = soluc.column(col::ASIG);
    for (const auto& row : rows) {
        codes.groups.insert(row.text(codgrupo));
        codes.teachers.insert(row.text(prof));
        codes.subjects.insert(row.text(asig));
    }
    return codes;
}

}  // namespace lantrevo
