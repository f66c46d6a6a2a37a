// The main window MForm: the two conversion buttons, help, the command-line
// hand-off from the host (embedding in its window, running its verb) and the
// status the tool leaves for the host when it closes.
#pragma once

#include "Dialogs.h"
#include "Frontend.h"
#include "Session.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QWindow;

namespace lantrevo {

class GradientPanel;

class TMForm : public QWidget, public Frontend {
    Q_OBJECT

public:
    // arguments: the command line without the program name. statusFile: the
    // INI file a host-started window reports to. helpFile: the help file; its
    // name is matched without regard to letter case. dialogs: the modal
    // dialogs, not owned; the widget ones when null.
    TMForm(const QStringList& arguments, const QString& statusFile, const QString& helpFile,
           Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TMForm() override;

    Session& session() { return session_; }
    const Session& session() const { return session_; }

    void Button1Click();
    void BExportarClick();
    void BImportarClick();

    std::optional<std::string> chooseXmlFile() override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    void setBusy(bool busy) override;
    void closeWindow() override;

signals:
    // The window has closed. The program ends then; an embedded window is not
    // a top-level window to Qt, so Qt would not end it by itself.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWidgets();
    void FormCreate();
    void FormShow();
    void FormClose();
    void embedIn(std::uint32_t handle);
    void watchHost();
    void centre();
    void openHelp();
    void runGuarded(const std::function<void()>& run);

    QStringList arguments_;
    QString statusFile_;
    QString helpFile_;
    WidgetDialogs widgetDialogs_;
    Dialogs* dialogs_;
    Session session_;

    QWindow* host_ = nullptr;
    std::uint32_t hostHandle_ = 0;
    QTimer hostWatch_;
    bool shown_ = false;
    bool statusErrorShown_ = false;
    int busyDepth_ = 0;

    GradientPanel* Draw3D1 = nullptr;
    GradientPanel* Draw3D2 = nullptr;
    GradientPanel* Draw3D3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* BExportar = nullptr;
    QPushButton* BImportar = nullptr;
    QPushButton* BClose = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace lantrevo
