// The main window: the two conversion buttons, help, the command-line
// hand-off from the host (embedding in its window, running its verb) and the
// status the tool leaves for the host when it closes.
#pragma once

#include "app/Dialogs.h"
#include "app/HostLaunch.h"
#include "exchange/Frontend.h"
#include "exchange/Session.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QWindow;

namespace lantrevo {

class GradientPanel;

class MainWindow : public QWidget, public Frontend {
    Q_OBJECT

public:
    // arguments: the command line without the program name. statusFile: the
    // INI file a host-started window reports to. helpFile: the help file; its
    // name is matched without regard to letter case. dialogs: the modal
    // dialogs, not owned; the widget ones when null.
    MainWindow(const QStringList& arguments, const QString& statusFile, const QString& helpFile,
               Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return session_; }
    const Session& session() const { return session_; }
    Launch launch() const { return launch_; }
    HostStatus hostStatus() const { return hostStatus_; }

    void onHelpClicked();
    void onExportClicked();
    void onImportClicked();

    // The user guide that help opens when there is no help file; found
    // beside the program at first (findUserGuide).
    void setUserGuide(const QString& guide) { userGuide_ = guide; }

    std::optional<std::string> chooseXmlFile() override;
    void showMessage(const std::string& text) override;
    // "Proceso finalizado", and under it what the report has (how much of it
    // needs attention) with a button that opens it in its window, when there
    // is something to report, and the drive C this click saved; after an
    // import, also "Ver horario". A run calls it once it has completed.
    void showFinished(const std::string& text, const ConversionReport& report) override;
    void showError(const std::string& text) override;
    std::optional<bool> ask(const std::string& question) override;
    void setBusy(bool busy) override;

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
    void takeHostHandOff();
    void runHostVerb();
    void reportStatusToHost();
    void embedIn(std::uint32_t handle);
    void watchHost();
    void centre();
    void openHelp();
    // Runs run, which tells whether the run completed, and shows its
    // failure; a host that started the tool gets the window closed after a
    // run that completed or found no document, and withoutDocument as its
    // status for the latter. A run that finds no drive C lets the person
    // choose it and goes on with the same document.
    void runGuarded(const std::function<bool()>& run, HostStatus withoutDocument);
    // The folder dialog for drive C, kept as the setting; true when the
    // folder chosen has MTEMP, and a run can go on with it.
    bool chooseDriveC();
    void saveReport(QWidget* parent, const QString& report);
    // Writes the time-table page beside document and opens it in the
    // desktop's browser; says where it is when nothing opens it.
    void showTimetable(QWidget* parent, const std::filesystem::path& document);

    QStringList arguments_;
    QString statusFile_;
    QString helpFile_;
    QString userGuide_;
    WidgetDialogs widgetDialogs_;
    Dialogs* dialogs_;
    Session session_;
    Launch launch_ = Launch::Standalone;
    HostStatus hostStatus_ = HostStatus::NothingDone;

    QWindow* host_ = nullptr;
    std::uint32_t hostHandle_ = 0;
    QTimer hostWatch_;
    bool shown_ = false;
    bool statusErrorShown_ = false;
    int busyDepth_ = 0;
    // The run going on after drive C was chosen takes the document chosen
    // before instead of asking for it again.
    bool reuseDocument_ = false;
    // Said under the run's final message: the drive C chosen for it.
    QString driveCNote_;
    // The run going on is an import, whose final message offers the page of
    // the time-table it wrote.
    bool importing_ = false;

    GradientPanel* bottomPanel_ = nullptr;
    GradientPanel* exportPanel_ = nullptr;
    GradientPanel* importPanel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* exportCaption_ = nullptr;
    QLabel* importCaption_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

}  // namespace lantrevo
