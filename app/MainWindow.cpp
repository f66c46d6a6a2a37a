#include "app/MainWindow.h"

#include "app/GradientPanel.h"
#include "app/HandleArgument.h"
#include "app/HostWindow.h"
#include "app/ReportWindow.h"
#include "app/StatusFile.h"
#include "app/UserGuide.h"
#include "exchange/DriveCSetting.h"
#include "exchange/DriveMapping.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/UserDecimalSeparator.h"
#include "export/ExportRun.h"
#include "formats/Text.h"
#include "import/ImportRun.h"
#include "timetable/TimetablePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

namespace lantrevo {

namespace {

// The window's fonts are those of a Windows desktop. Where they are missing,
// take fonts of the same metrics so that the texts fit their fixed boxes.
void substituteWindowsFonts() {
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)done;
}

// Font sizes in pixels, as the layout is in pixels too: 8 and 12 points at
// 96 dots per inch.
QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFont captionFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

GradientPanel* makePanel(QWidget* parent, const char* name, const QRect& geometry, QRgb start, QRgb middle,
                         QRgb end) {
    auto* panel = new GradientPanel(QColor(start), QColor(middle), QColor(end), parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    return panel;
}

QLabel* makeCaption(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(captionFont());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                        QStyle::StandardPixmap glyph) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    if (glyph != QStyle::SP_CustomBase) button->setIcon(parent->style()->standardIcon(glyph));
    return button;
}

constexpr int kHostWatchMs = 500;

// C:\MTEMP\SAGA when it exists, otherwise the home directory. A directory
// that does not exist would open the dialog at "/" with its last name typed
// in the name box.
QString fileDialogDirectory() {
    try {
        const std::filesystem::path saga = mapWindowsPath(kDialogInitialDir);
        if (isDirectory(saga)) return QFile::decodeName(saga.c_str());
    } catch (const std::exception&) {
        // No drive C: the run says so when it needs the exchange directory.
    }
    return QDir::homePath();
}

}  // namespace

MainWindow::MainWindow(const QStringList& arguments, const QString& statusFile, const QString& helpFile,
                       Dialogs* dialogs, QWidget* parent)
    : QWidget(parent),
      arguments_(arguments),
      statusFile_(statusFile),
      helpFile_(helpFile),
      userGuide_(findUserGuide()),
      dialogs_(dialogs ? dialogs : &widgetDialogs_) {
    substituteWindowsFonts();
    session_.decimalSeparator = userDecimalSeparator();
    setObjectName(QStringLiteral("mainWindow"));
    buildWidgets();
    takeHostHandOff();
}

MainWindow::~MainWindow() {
    if (host_) {
        // The host's QWindow would take our native window down with it, so
        // ours goes first; deleting the host's QWindow leaves its X window be.
        destroy();
        delete host_;
    }
}

void MainWindow::buildWidgets() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Exportar e importar datos entre Merivane y SAGA"));
    setFixedSize(632, 266);
    setFont(windowFont());
    // The background is the button face; the background role stays Window so
    // that the labels keep drawing in the window-text colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    exportPanel_ = makePanel(this, "exportPanel", QRect(0, -1, 315, 169), 0xF9D37D, 0xFFFFFF, 0xFFEEDD);
    importPanel_ = makePanel(this, "importPanel", QRect(316, 0, 317, 169), 0xF9D37D, 0xFFFFFF, 0xFFEEDD);
    bottomPanel_ = makePanel(this, "bottomPanel", QRect(0, 168, 633, 97), 0xC2CDFE, 0xCFF2FE, 0xCCD8E6);

    exportCaption_ =
        makeCaption(exportPanel_, "exportCaption",
                    QStringLiteral("Transformar datos desde SAGA hacia Merivane "), QRect(24, 24, 265, 57));
    exportButton_ = makeButton(exportPanel_, "exportButton", QStringLiteral("Aceptar"),
                               QRect(96, 120, 89, 25), QStyle::SP_DialogOkButton);
    exportButton_->setDefault(true);

    importCaption_ =
        makeCaption(importPanel_, "importCaption",
                    QStringLiteral("Transformar datos desde Merivane hacia SAGA"), QRect(8, 24, 305, 57));
    importButton_ = makeButton(importPanel_, "importButton", QStringLiteral("Aceptar"),
                               QRect(96, 120, 89, 25), QStyle::SP_DialogOkButton);

    versionLabel_ = new QLabel(QStringLiteral("Lantrevo para TZ5 V-1.4"), bottomPanel_);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    QFont versionFont = windowFont();
    versionFont.setBold(true);
    versionLabel_->setFont(versionFont);
    QPalette red = versionLabel_->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF0000));
    versionLabel_->setPalette(red);
    versionLabel_->move(8, 72);
    versionLabel_->adjustSize();

    closeButton_ = makeButton(bottomPanel_, "closeButton", QStringLiteral("&Salir"), QRect(256, 32, 89, 25),
                              QStyle::SP_DialogCloseButton);
    helpButton_ = makeButton(bottomPanel_, "helpButton", QStringLiteral("F1 AYUDA"), QRect(265, 67, 75, 18),
                             QStyle::SP_CustomBase);

    // Creation order is the tab order: exportButton_, importButton_, closeButton_, helpButton_.
    exportButton_->setFocus();

    connect(exportButton_, &QPushButton::clicked, this, &MainWindow::onExportClicked);
    connect(importButton_, &QPushButton::clicked, this, &MainWindow::onImportClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(helpButton_, &QPushButton::clicked, this, &MainWindow::onHelpClicked);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("helpShortcut"));
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &MainWindow::openHelp);

    hostWatch_.setInterval(kHostWatchMs);
    connect(&hostWatch_, &QTimer::timeout, this, &MainWindow::watchHost);
}

void MainWindow::takeHostHandOff() {
    hostStatus_ = HostStatus::NothingDone;
    if (arguments_.size() != 2) return;

    const QString& argument = arguments_.at(1);
    const std::optional<std::uint32_t> handle = parseHandleArgument(argument.toStdString());
    if (!handle) {
        showError(badHandleMessage(argument.toStdString()));
        return;
    }
    const WindowPresence host = *handle == 0 ? WindowPresence::Unknown : hostWindowPresence(*handle);
    if (host == WindowPresence::Absent) {
        showError("La ventana '" + argument.toStdString() + "' no existe");
        return;
    }
    if (host == WindowPresence::Unknown && *handle != 0) {
        // The handle cannot be looked at here, let alone embedded in. The
        // host still gets its verb run and its status file.
        qWarning("lantrevo: aquí no se puede incrustar la ventana en la ventana %s; queda aparte",
                 qPrintable(argument));
    }
    // Handle 0 names no window: no parent, but host-started in every other way.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (host == WindowPresence::Present) embedIn(*handle);
    launch_ = Launch::ByHost;
}

void MainWindow::embedIn(std::uint32_t handle) {
    host_ = QWindow::fromWinId(static_cast<WId>(handle));
    if (!host_) return;
    hostHandle_ = handle;
    // The native window has to exist before it can be given a parent.
    winId();
    windowHandle()->setParent(host_);
    hostWatch_.start();
}

// An embedded window that outlives its host would wait for nobody and never
// report; when the host's window goes, the tool closes as if told to.
void MainWindow::watchHost() {
    if (hostWindowPresence(hostHandle_) != WindowPresence::Absent) return;
    hostWatch_.stop();
    close();
}

void MainWindow::runHostVerb() {
    if (arguments_.size() != 2) return;
    const std::string verb = arguments_.at(0).toStdString();
    if (equalsIgnoringCase(verb, "importar")) onImportClicked();
    if (equalsIgnoringCase(verb, "exportar")) onExportClicked();
}

void MainWindow::reportStatusToHost() {
    if (launch_ != Launch::ByHost) return;
    try {
        writeStatusFile(QFile::encodeName(statusFile_).toStdString(), static_cast<std::int32_t>(hostStatus_));
    } catch (const std::exception& e) {
        // Shown once, and the window closes all the same: a status file that
        // cannot be written must not keep the window, and the host, waiting.
        if (statusErrorShown_) return;
        statusErrorShown_ = true;
        showError(e.what());
    }
}

void MainWindow::onHelpClicked() { openHelp(); }

void MainWindow::onExportClicked() {
    runGuarded([this] { return runExport(session_, *this).completed; }, HostStatus::ExportFoundNoDocument);
}

void MainWindow::onImportClicked() {
    importing_ = true;
    const auto done = qScopeGuard([this] { importing_ = false; });
    runGuarded([this] { return runImport(session_, *this).completed; }, HostStatus::NothingDone);
}

void MainWindow::runGuarded(const std::function<bool()>& run, HostStatus withoutDocument) {
    // Set once drive C has been chosen on this click.
    driveCNote_.clear();
    const auto forget = qScopeGuard([this] { reuseDocument_ = false; });
    for (;;) {
        try {
            const bool completed = run();
            // A failure leaves the window open, and the host's status as it was.
            if (launch_ != Launch::ByHost) return;
            if (!completed) hostStatus_ = withoutDocument;
            close();
            return;
        } catch (const DriveCNotFound& e) {
            // A person who started the tool from the menu can set no
            // variable: the window takes drive C from them, when the setting
            // decides it, once per click.
            if (driveCVariable() || !driveCNote_.isEmpty()) {
                showError(e.what());
                return;
            }
            showError(std::string(e.what()) +
                      "\nAl cerrar este mensaje puede elegirla aquí mismo, y la conversión seguirá.");
            if (!chooseDriveC()) return;
            reuseDocument_ = true;
        } catch (const std::exception& e) {
            showError(e.what());
            return;
        }
    }
}

bool MainWindow::chooseDriveC() {
    const std::optional<QString> chosen = dialogs_->chooseDirectory(
        this, QStringLiteral("Unidad C de Wine: la carpeta drive_c que tiene MTEMP"), QDir::homePath());
    if (!chosen) return false;
    const std::filesystem::path driveC = driveCIn(QFile::encodeName(*chosen).toStdString());
    try {
        saveDriveCSetting(driveC);
    } catch (const std::exception& e) {
        showError(e.what());
        return false;
    }
    const std::string saved = "Unidad C guardada: '" + driveC.string() + "'";
    if (!isDirectory(mapWindowsPath(kExchangeDir, driveC))) {
        showMessage(saved + "; todavía no tiene MTEMP");
        return false;
    }
    driveCNote_ = QString::fromStdString(saved + ".");
    return true;
}

// SAGA.chm beside the program when the desktop opens it, otherwise the user
// guide; a person who pressed F1 is told when neither opens.
void MainWindow::openHelp() {
    const QFileInfo help(helpFile_);
    const std::optional<std::filesystem::path> found =
        findIgnoringCase(QFile::encodeName(help.absolutePath()).toStdString(),
                         QFile::encodeName(help.fileName()).toStdString());
    if (found && QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(found->c_str())))) return;
    if (userGuide_.isEmpty() || !QFileInfo(userGuide_).isFile()) {
        showError("No se encuentra la ayuda: ni " + help.fileName().toStdString() +
                  " junto al programa ni la guía de uso de Lantrevo, que se instala con él");
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(userGuide_)))
        showError(
            "No se puede abrir la guía de uso: el escritorio no tiene ningún navegador para "
            "mostrarla. Ábrala con uno: '" +
            userGuide_.toStdString() + "'");
}

std::optional<std::string> MainWindow::chooseXmlFile() {
    if (std::exchange(reuseDocument_, false)) return session_.documentPath;
    const std::optional<QString> chosen =
        dialogs_->chooseFile(this, fileDialogDirectory(), QFile::decodeName(session_.documentPath.c_str()));
    if (!chosen) return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

void MainWindow::showMessage(const std::string& text) {
    dialogs_->message(this, QString::fromStdString(text));
}

void MainWindow::showFinished(const std::string& text, const ConversionReport& report) {
    // Set before the box, which the host's window may take away with it.
    hostStatus_ = HostStatus::Completed;
    QStringList notes;
    if (!driveCNote_.isEmpty()) notes << driveCNote_;
    if (const auto kept = std::exchange(session_.driveCKeptFromDocument, std::nullopt))
        notes << QString::fromStdString(driveCKeptFromDocument(*kept) + ".");
    FinishedBox box;
    box.text = QString::fromStdString(text);
    ReportView view;
    if (!report.empty()) {
        view = reportViewOf(report);
        notes.prepend(reportSummary(view.needsAttention, view.others));
        box.report = &view;
        box.saveReport = [this, &view](QWidget* window) { saveReport(window, view.text); };
    }
    box.informative = notes.join(QStringLiteral("\n\n"));
    if (importing_)
        box.showTimetable = [this, document = std::filesystem::path(session_.documentPath)](QWidget* parent) {
            showTimetable(parent, document);
        };
    dialogs_->finished(this, box);
}

// The report is offered beside the document it speaks of, as
// "<document>-informe.txt".
void MainWindow::saveReport(QWidget* parent, const QString& report) {
    const QFileInfo document(QFile::decodeName(session_.documentPath.c_str()));
    const QString folder = document.fileName().isEmpty() ? QDir::homePath() : document.absolutePath();
    const QString suggested =
        folder + QLatin1Char('/') +
        (document.completeBaseName().isEmpty() ? QStringLiteral("informe")
                                               : document.completeBaseName() + QStringLiteral("-informe")) +
        QStringLiteral(".txt");
    const std::optional<QString> chosen = dialogs_->chooseReportFile(parent, suggested);
    if (!chosen) return;
    try {
        saveReportText(report.toStdString(), QFile::encodeName(*chosen).toStdString());
    } catch (const std::exception& e) {
        dialogs_->error(parent, QString::fromStdString(errorBoxText(e.what())));
    }
}

// The page goes where lantrevo-cli horario puts it by default, so that both
// replace the same file.
void MainWindow::showTimetable(QWidget* parent, const std::filesystem::path& document) {
    const std::filesystem::path page = defaultTimetablePagePath(document);
    try {
        const BusyCursor busy(*this);
        writeTimetablePage(document, page);
    } catch (const std::exception& e) {
        dialogs_->error(parent, QString::fromStdString(errorBoxText(e.what())));
        return;
    }
    const QString shown = QFileInfo(QFile::decodeName(page.c_str())).absoluteFilePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(shown))) return;
    dialogs_->message(parent,
                      QStringLiteral("La página del horario está guardada en '%1', pero el escritorio no "
                                     "tiene ningún navegador para mostrarla: ábrala con uno.")
                          .arg(shown));
}

// A run the host started goes ahead without asking: the host is waiting for
// it, and its report says what it did.
std::optional<bool> MainWindow::ask(const std::string& question) {
    if (launch_ == Launch::ByHost) return std::nullopt;
    // The run asks with its hourglass showing; the person answers with the
    // usual pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return dialogs_->question(this, QString::fromStdString(question));
}

void MainWindow::showError(const std::string& text) {
    dialogs_->error(this, QString::fromStdString(errorBoxText(text)));
}

void MainWindow::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    centre();
    // The verb runs once the window exists, from the event loop rather than
    // from inside show(): a run may close the window again.
    QMetaObject::invokeMethod(this, &MainWindow::runHostVerb, Qt::QueuedConnection);
}

void MainWindow::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QPoint offset = centredOffset(area.size(), frameGeometry().size());
    // Within the host window the same numbers are taken in its client area.
    move(host_ ? offset : area.topLeft() + offset);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    hostWatch_.stop();
    reportStatusToHost();
    event->accept();
    emit closed();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Enter clicks the focused button, or else the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        (button ? button : exportButton_)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace lantrevo
