#include "RunSteps.h"

#include <filesystem>
#include <system_error>

namespace lantrevo {

bool chooseExistingDocument(Session& session, Frontend& frontend, std::int32_t missingStatus) {
    if (auto chosen = frontend.chooseXmlFile()) session.documentPath = std::move(*chosen);
    std::error_code ec;
    if (!session.documentPath.empty() && std::filesystem::is_regular_file(session.documentPath, ec))
        return true;
    frontend.showMessage(kNoFileMessage);
    if (session.launchArgCount == 2) {
        session.transformStatus = missingStatus;
        frontend.closeWindow();
    }
    return false;
}

void finishRun(Session& session, Frontend& frontend) {
    session.transformStatus = 1;
    frontend.showMessage(kDoneMessage);
    if (session.launchArgCount == 2) frontend.closeWindow();
}

}  // namespace lantrevo
