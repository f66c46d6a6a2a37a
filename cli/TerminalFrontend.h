// The person-facing side of a run, on a terminal: the document comes from
// the command line, messages and errors go to stderr, and nothing waits.
#pragma once

#include "exchange/Frontend.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace lantrevo {

class TerminalFrontend : public Frontend {
public:
    TerminalFrontend(std::string document, std::ostream& err) : document_(std::move(document)), err_(err) {}

    std::optional<std::string> chooseXmlFile() override { return document_; }
    // How a run ended is told by the summary and the exit status instead.
    void showMessage(const std::string&) override {}
    // The converter prints the report after its summary, unless told to be quiet.
    void showFinished(const std::string&, const ConversionReport&) override {}
    void showError(const std::string& text) override;
    void setBusy(bool) override {}

private:
    std::string document_;
    std::ostream& err_;
};

}  // namespace lantrevo
