// Dialogs answered in advance for the window tests, recording what the
// window showed, so that a test drives the real window without blocking.
#pragma once

#include "Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace lantrevo::test {

class ScriptedDialogs : public Dialogs {
public:
    // Answers of the next file dialogs, and of the next folder dialogs;
    // cancel once they run out.
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> directories;

    int fileRequests = 0;
    int directoryRequests = 0;
    QString lastDirectory;
    QString lastFile;
    QStringList messages;
    QStringList errors;

    std::optional<QString> chooseFile(QWidget*, const QString& directory, const QString& last) override {
        ++fileRequests;
        lastDirectory = directory;
        lastFile = last;
        return next(files);
    }
    std::optional<QString> chooseDirectory(QWidget*, const QString&, const QString&) override {
        ++directoryRequests;
        return next(directories);
    }
    void message(QWidget*, const QString& text) override { messages << text; }
    void error(QWidget*, const QString& text) override { errors << text; }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

}  // namespace lantrevo::test
