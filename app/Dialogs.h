// The modal dialogs of the main window, behind an interface so that tests
// can answer them in advance while the rest of the window runs for real.
#pragma once

#include <QString>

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
    void error(QWidget* parent, const QString& text) override;
};

}  // namespace lantrevo
