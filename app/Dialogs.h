// The modal dialogs of the main window, behind an interface so that tests
// can answer them in advance while the rest of the window runs for real.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lantrevo {

struct ReportView;

// What the box that ends a completed run says and offers.
struct FinishedBox {
    QString text;
    // Under text; empty for nothing.
    QString informative;
    // The run's report, which the button "Ver el informe..." opens in its
    // window (ReportWindow) over the box; none when there is nothing to
    // report. saveReport saves it, with the report window as its parent.
    const ReportView* report = nullptr;
    std::function<void(QWidget*)> saveReport;
    // The button "Ver horario", after an import: shows the time-table the
    // run wrote into the document. None when empty.
    std::function<void(QWidget*)> showTimetable;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The file dialog "Archivo XML", opened in directory, or on lastFile when
    // one was chosen before and its directory is still there. Nothing when
    // the person cancels.
    virtual std::optional<QString> chooseFile(QWidget* parent, const QString& directory,
                                              const QString& lastFile) = 0;
    // A folder dialog with title, opened in directory, that shows hidden
    // folders too (a Wine prefix is ~/.wine). Nothing when the person
    // cancels.
    virtual std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                                   const QString& directory) = 0;
    // The plain message box; returns once it has been dismissed.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The plain message box that ends a completed run, with the buttons of
    // what the run offers beside "Aceptar"; they leave the box open, and the
    // box is the parent of what they show. Returns once the box has been
    // dismissed.
    virtual void finished(QWidget* parent, const FinishedBox& box) = 0;
    // The save-file dialog for a report, opened on suggested (a file path).
    // Nothing when the person cancels.
    virtual std::optional<QString> chooseReportFile(QWidget* parent, const QString& suggested) = 0;
    // The error box; text is shown as given.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A question box with "Sí" and "No"; true for "Sí". Escape and closing
    // the box answer "No", which is also the default.
    virtual bool question(QWidget* parent, const QString& text) = 0;
};

// The dialogs shown with widgets: Qt's own file dialog, never the desktop's,
// so that every word of it is Spanish.
class WidgetDialogs : public Dialogs {
public:
    std::optional<QString> chooseFile(QWidget* parent, const QString& directory,
                                      const QString& lastFile) override;
    std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                           const QString& directory) override;
    void message(QWidget* parent, const QString& text) override;
    void finished(QWidget* parent, const FinishedBox& box) override;
    std::optional<QString> chooseReportFile(QWidget* parent, const QString& suggested) override;
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
};

// The least width of every message box, in pixels: enough for a window
// manager to show its caption, "Lantrevo", whole beside its buttons, which a
// box with a short text would otherwise cut to "La... o".
inline constexpr int kMessageBoxMinimumWidth = 360;

}  // namespace lantrevo
