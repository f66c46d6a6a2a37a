// The modal dialogs of the main window, behind an interface so that tests
// can answer them in advance while the rest of the window runs for real.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lantrevo {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The file dialog "Archivo XML", opened in directory, or on lastFile when
    // one was chosen before and its directory is still there. Nothing when
    // the person cancels.
    virtual std::optional<QString> chooseFile(QWidget* parent, const QString& directory,
                                              const QString& lastFile) = 0;
    // A folder dialog with title, opened in directory. Nothing when the
    // person cancels.
    virtual std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                                   const QString& directory) = 0;
    // The plain message box; returns once it has been dismissed.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The plain message box offering a report: the report as the box's
    // details, behind Qt's own button for them, and a button "Guardar
    // informe…" that calls save with the box as parent and leaves the box
    // open. Returns once the box has been dismissed.
    virtual void messageWithReport(QWidget* parent, const QString& text, const QString& report,
                                   const std::function<void(QWidget*)>& save) = 0;
    // The save-file dialog for a report, opened on suggested (a file path).
    // Nothing when the person cancels.
    virtual std::optional<QString> chooseReportFile(QWidget* parent, const QString& suggested) = 0;
    // The error box; text is shown as given.
    virtual void error(QWidget* parent, const QString& text) = 0;
};

// The dialogs shown with widgets.
class WidgetDialogs : public Dialogs {
public:
    std::optional<QString> chooseFile(QWidget* parent, const QString& directory,
                                      const QString& lastFile) override;
    std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                           const QString& directory) override;
    void message(QWidget* parent, const QString& text) override;
    void messageWithReport(QWidget* parent, const QString& text, const QString& report,
                           const std::function<void(QWidget*)>& save) override;
    std::optional<QString> chooseReportFile(QWidget* parent, const QString& suggested) override;
    void error(QWidget* parent, const QString& text) override;
};

}  // namespace lantrevo
