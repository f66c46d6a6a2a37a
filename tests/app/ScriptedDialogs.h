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
    // Answers of the next file dialogs; cancel once they run out.
    std::deque<std::optional<QString>> files;

    int fileRequests = 0;
    QString lastDirectory;
    QString lastFile;
    QStringList messages;
    QStringList errors;

    std::optional<QString> chooseFile(QWidget*, const QString& directory, const QString& last) override {
        ++fileRequests;
        lastDirectory = directory;
        lastFile = last;
        if (files.empty()) return std::nullopt;
        std::optional<QString> answer = files.front();
        files.pop_front();
        return answer;
    }
    void message(QWidget*, const QString& text) override { messages << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
};

}  // namespace lantrevo::test
