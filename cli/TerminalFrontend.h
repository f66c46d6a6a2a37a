// The person-facing side of a run, on a terminal: the document comes from
// the command line, messages and errors go to stderr, and nothing waits.
#pragma once

#include "Frontend.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lantrevo {

class TerminalFrontend : public Frontend {
public:
    TerminalFrontend(std::string document, std::ostream& err) : document_(std::move(document)), err_(err) {}

    std::optional<std::string> chooseXmlFile() override { return document_; }
    void showMessage(const std::string& text) override { messages_.push_back(text); }
    void showError(const std::string& text) override;
    void setBusy(bool) override {}
    void closeWindow() override {}

    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::string document_;
    std::ostream& err_;
    std::vector<std::string> messages_;
};

}  // namespace lantrevo
