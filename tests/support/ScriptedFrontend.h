// A Frontend whose answers are given in advance and which records what the
// run showed, so a test drives a whole run without a screen.
#pragma once

#include "exchange/Frontend.h"

#include <optional>
#include <string>
#include <vector>

namespace lantrevo::test {

class ScriptedFrontend : public Frontend {
public:
    // The answer of the next file dialog; nothing means "cancel".
    std::optional<std::string> nextFile;

    std::vector<std::string> messages;
    // The report of each completed run, as the person would read it.
    std::vector<std::string> reports;
    std::vector<std::string> errors;
    // The questions the run asked, and the answer to each: nothing by
    // default, as a front end that does not wait for a person answers.
    std::vector<std::string> questions;
    std::optional<bool> answer;
    int busyDepth = 0;
    int busyCalls = 0;

    std::optional<std::string> chooseXmlFile() override { return nextFile; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    // Recorded as a message too, through showMessage, so that a test that
    // waits for the run's last message meets this one.
    void showFinished(const std::string& text, const ConversionReport& report) override {
        reports.push_back(report.text());
        showMessage(text);
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    std::optional<bool> ask(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    void setBusy(bool busy) override {
        busyDepth += busy ? 1 : -1;
        if (busy) ++busyCalls;
    }
};

}  // namespace lantrevo::test
