#include "SolutionCodes.h"

#include "ExchangeTables.h"

namespace lantrevo {

SolutionCodes collectSolutionCodes(Table& soluc) {
    SolutionCodes codes;
    soluc.first();
    if (soluc.eof()) return codes;
    const std::size_t codgrupo = soluc.column(col::CODGRUPO);
    const std::size_t prof = soluc.column(col::PROF);
    const std::size_t asig = soluc.column(col::ASIG);
    for (; !soluc.eof(); soluc.next()) {
        codes.groups.insert(soluc.asString(codgrupo));
        codes.teachers.insert(soluc.asString(prof));
        codes.subjects.insert(soluc.asString(asig));
    }
    return codes;
}

}  // namespace lantrevo
