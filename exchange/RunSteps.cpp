#include "RunSteps.h"

#include <filesystem>
#include <system_error>

namespace lantrevo {

bool chooseExistingDocument(Session& session, Frontend& frontend, std::int32_t missingStatus) {
    if (auto chosen = frontend.chooseXmlFile()) session.XmlFileName = std::move(*chosen);
    std::error_code ec;
    if (!session.XmlFileName.empty() && std::filesystem::is_regular_file(session.XmlFileName, ec))
        return true;
    frontend.showMessage(kNoFileMessage);
    if (session.LaunchArgCount == 2) {
        session.TransformStatus = missingStatus;
        frontend.closeWindow();
    }
    return false;
}

void finishRun(Session& session, Frontend& frontend) {
    session.TransformStatus = 1;
    frontend.showMessage(kDoneMessage);
    if (session.LaunchArgCount == 2) frontend.closeWindow();
}

}  // namespace lantrevo
