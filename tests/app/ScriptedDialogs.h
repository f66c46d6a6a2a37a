// Dialogs answered in advance for the window tests, recording what the
// window showed, so that a test drives the real window without blocking.
#pragma once

#include "app/Dialogs.h"
#include "app/ReportWindow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace lantrevo::test {

class ScriptedDialogs : public Dialogs {
public:
    // Answers of the next file dialogs, of the next folder dialogs and of
    // the next dialogs that save a report; cancel once they run out.
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> directories;
    std::deque<std::optional<QString>> reportFiles;

    int fileRequests = 0;
    int directoryRequests = 0;
    QString lastDirectory;
    QString lastFile;
    // Where the last folder dialog opened.
    QString directoryStart;
    QStringList messages;
    // The informative text under each message ("" for none).
    QStringList informatives;
    QStringList errors;
    // The report each message box offered (its whole text; "" for a plain
    // box), the last report offered, and the file that the last report
    // dialog suggested.
    QStringList reports;
    ReportView lastReport;
    QString suggestedReportFile;
    // Runs while a box that offers a report is open, with the report
    // window's "Guardar informe…" as the argument: a test clicks it by
    // calling it.
    std::function<void(const std::function<void()>& clickSave)> whileReportShown;
    // Whether each message box offered "Ver horario" (false for a plain one).
    QList<bool> timetableOffered;
    // Runs while a box that offers "Ver horario" is open, with that button
    // as the argument, after whileReportShown.
    std::function<void(const std::function<void()>& clickTimetable)> whileTimetableOffered;

    std::optional<QString> chooseFile(QWidget*, const QString& directory, const QString& last) override {
        ++fileRequests;
        lastDirectory = directory;
        lastFile = last;
        return next(files);
    }
    std::optional<QString> chooseDirectory(QWidget*, const QString&, const QString& directory) override {
        ++directoryRequests;
        directoryStart = directory;
        return next(directories);
    }
    void message(QWidget*, const QString& text) override {
        messages << text;
        informatives << QString();
        reports << QString();
        timetableOffered << false;
    }
    void finished(QWidget* parent, const FinishedBox& box) override {
        messages << box.text;
        informatives << box.informative;
        reports << (box.report ? box.report->text : QString());
        timetableOffered << static_cast<bool>(box.showTimetable);
        if (box.report) lastReport = *box.report;
        if (box.report && whileReportShown) whileReportShown([&] { box.saveReport(parent); });
        if (box.showTimetable && whileTimetableOffered)
            whileTimetableOffered([&] { box.showTimetable(parent); });
    }
    std::optional<QString> chooseReportFile(QWidget*, const QString& suggested) override {
        suggestedReportFile = suggested;
        return next(reportFiles);
    }
    void error(QWidget*, const QString& text) override { errors << text; }
    // The questions asked, and the answers to the next ones; "No" once they
    // run out.
    QStringList questions;
    std::deque<bool> answers;
    bool question(QWidget*, const QString& text) override {
        questions << text;
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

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
