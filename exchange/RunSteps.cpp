#include "RunSteps.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace lantrevo {

bool isExistingDocument(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool chooseExistingDocument(Session& session, Frontend& frontend, std::int32_t missingStatus) {
    // A cancel means "no file", never "the file of the last run": an export
    // of that file again would wipe the timetabler's DIASHORAST.
    const std::optional<std::string> chosen = frontend.chooseXmlFile();
    if (chosen) session.documentPath = *chosen;
    if (chosen && isExistingDocument(*chosen)) return true;
    frontend.showMessage(kNoFileMessage);
    if (session.launchArgCount == 2) {
        session.transformStatus = missingStatus;
        frontend.closeWindow();
    }
    return false;
}

void finishRun(Session& session, Frontend& frontend, const ConversionReport& report) {
    session.transformStatus = 1;
    frontend.showFinished(kDoneMessage, report);
    if (session.launchArgCount == 2) frontend.closeWindow();
}

}  // namespace lantrevo
