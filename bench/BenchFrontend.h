// The front end of a timed run: it answers the file dialog with the
// document and puts the report in words, as the window and the command
// line do, so that the run's time includes it.
#pragma once

#include "exchange/Frontend.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace lantrevo::bench {

class BenchFrontend : public Frontend {
public:
    explicit BenchFrontend(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> chooseXmlFile() override { return path_; }
    void showMessage(const std::string&) override {}
    void showFinished(const std::string&, const ConversionReport& report) override {
        reportBytes = report.text().size();
    }
    void showError(const std::string& message) override {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        failed = true;
    }
    void setBusy(bool) override {}

    std::size_t reportBytes = 0;
    bool failed = false;

private:
    std::string path_;
};

}  // namespace lantrevo::bench
