#include "ImportRun.h"

#include "RunSteps.h"
#include "SagaDocument.h"
#include "TableComponents.h"
#include "TimeTableBuilder.h"

#include <clocale>

namespace lantrevo {
namespace {

// The user's decimal separator, for fractional interval numbers: the window
// takes the user's locale at start-up.
char localeDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

}  // namespace

ImportReport runImport(Session& session, Frontend& frontend) {
    ImportReport report;
    if (!chooseExistingDocument(session, frontend, 0)) return report;
    const std::unique_ptr<XmlDocument> doc = loadSagaDocument(session.documentPath);
    {
        BusyCursor busy(frontend);
        TableComponents components(session.exchangeDirectory());
        buildTimeTables(*doc, components, localeDecimalSeparator(), report);
        // The file changes only here, once the whole time-table is built.
        saveSagaDocument(*doc, session.documentPath);
    }
    finishRun(session, frontend);
    report.completed = true;
    return report;
}

}  // namespace lantrevo
