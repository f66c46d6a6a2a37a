// The main window driven for real (offscreen): the command line, the host's
// verb, the status file, help and the dialogs, with the modal dialogs
// answered in advance.
#include "app/GradientPanel.h"
#include "app/MainWindow.h"
#include "app/UserGuide.h"
#include "exchange/ConversionReport.h"
#include "exchange/DriveCSetting.h"
#include "exchange/SagaDocument.h"
#include "export/ExportRun.h"
#include "tests/app/OpenDialog.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using lantrevo::MainWindow;
using lantrevo::test::ScriptedDialogs;
using lantrevo::test::TempDir;

using lantrevo::test::openDialog;

namespace {

enum class Run { None, Export, Import };

const QString kNoFile = QStringLiteral("(no status file)");

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// One window under test with its own directory for the status and help files.
struct Fixture {
    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;

    explicit Fixture(const QStringList& arguments, std::optional<std::filesystem::path> statusFile = {}) {
        form = std::make_unique<MainWindow>(arguments, qpath(statusFile ? *statusFile : dir / "Merivane.ini"),
                                            qpath(dir / "SAGA.chm"), &dialogs);
    }

    // Shows the window and lets the event loop start the host's verb.
    void show() {
        form->show();
        QCoreApplication::processEvents();
    }

    // The status file as the host would read it.
    QString status() const {
        if (!std::filesystem::exists(dir / "Merivane.ini")) return kNoFile;
        return QString::fromStdString(lantrevo::test::readFile(dir / "Merivane.ini"));
    }

    bool hasBorder() const { return !(form->windowFlags() & Qt::FramelessWindowHint); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }
};

QString statusText(int value) {
    return QStringLiteral("[Transformadores]\r\nTransformado=%1\r\n").arg(value);
}

// Tables from which an import completes: one lesson, on Monday.
void writeImportTables(const std::filesystem::path& exchange) {
    for (const lantrevo::TableDef* table : {&lantrevo::kTeachers, &lantrevo::kRooms, &lantrevo::kGroups})
        lantrevo::test::writeTable(exchange, *table, {});
    lantrevo::test::writeTable(exchange, lantrevo::kSubjects, {{"MAT1", "", "Matem", "S1", "1"}});
    lantrevo::test::writeTable(exchange, lantrevo::kDayHours,
                               {{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    lantrevo::test::writeTable(exchange, "SOLUC", lantrevo::test::solutionColumns(),
                               {{"", "", "MAT1", "", "1", "1", "1"}});
}

void runOnce(Run run, MainWindow& form) {
    run == Run::Export ? form.onExportClicked() : form.onImportClicked();
}

// A home of its own, with no Wine prefix where the search looks, and no
// variable or setting that decides drive C, for the scope.
struct HomeWithoutDriveC {
    TempDir home;
    QByteArray driveVariable = qgetenv("LANTREVO_DRIVE_C");
    QByteArray homeVariable = qgetenv("HOME");

    HomeWithoutDriveC() {
        qunsetenv("LANTREVO_DRIVE_C");
        qunsetenv("WINEPREFIX");
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    }
    ~HomeWithoutDriveC() {
        qputenv("LANTREVO_DRIVE_C", driveVariable);
        qputenv("HOME", homeVariable);
    }
    std::filesystem::path operator/(const std::string& name) const { return home / name; }
    std::filesystem::path settings() const { return home / ".config/lantrevo/lantrevo.conf"; }
    QString setting() const {
        if (!std::filesystem::exists(settings())) return "(none)";
        return QString::fromStdString(lantrevo::test::readFile(settings()));
    }
};

QString settingText(const std::filesystem::path& driveC) {
    return "[General]\ndrive_c=" + qpath(driveC) + "\n";
}

// A test run once as an export and once as an import.
void addRunRows() {
    QTest::addColumn<Run>("run");
    QTest::newRow("export") << Run::Export;
    QTest::newRow("import") << Run::Import;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

public slots:
    // The help viewer, as far as the window can tell.
    void recordUrl(const QUrl& url) { openedUrls << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void argumentCount_data();
    void argumentCount();
    void verb_data();
    void verb();
    void handleArgument_data();
    void handleArgument();
    void badHandleStillRunsTheVerbButReportsNothing();
    void completedExportReportsOne();
    void exportOverAComputedTimetableAsksThePersonNotTheHost_data();
    void exportOverAComputedTimetableAsksThePersonNotTheHost();
    void failedRunKeepsTheWindowAndTheStatus();
    void cancelAfterARunConvertsNothing_data();
    void cancelAfterARunConvertsNothing();
    void chosenFolderIsNamedAndConvertsNothing_data();
    void chosenFolderIsNamedAndConvertsNothing();
    void documentInUseByAnotherRunIsRefused();
    void failedRunKeepsTheWindowAndRestoresTheCursor();
    void otherVerbThenSalirKeepsTheRestOfTheIniFile();
    void unwritableStatusFileIsReportedOnceAndTheWindowCloses();
    void helpOpensTheHelpFileOrTheGuide_data();
    void helpOpensTheHelpFileOrTheGuide();
    void helpWithoutAViewerSaysWhereTheGuideIs();
    void theGuideIsFoundBesideTheProgram();
    void theRunGoesOnAfterDriveCIsChosen_data();
    void theRunGoesOnAfterDriveCIsChosen();
    void driveCFromTheDocument_data();
    void driveCFromTheDocument();
    void errorTextFullStop_data();
    void errorTextFullStop();
    void panelsPaintTheirGradients_data();
    void panelsPaintTheirGradients();
    void windowLayout();
    void fileDialog();
    void messageAndErrorBoxes();
    void finishedRunOffersItsReportToSave();
    void reportSummary_data();
    void reportSummary();
    void reportBoxOpensTheReportWindowOverIt();
    void reportWindowFindsLines();
    void reportFileDialog();
    void importBoxWritesAndOpensTheTimetablePage_data();
    void importBoxWritesAndOpensTheTimetablePage();
    void timetableButtonLeavesTheBoxOpen();

private:
    // Stands for drive C, so that no test looks at the real one.
    std::optional<TempDir> driveC;
    QList<QUrl> openedUrls;
};

void MainWindowTest::initTestCase() {
    driveC.emplace();
    qputenv("LANTREVO_DRIVE_C", QByteArray::fromStdString(driveC->path().string()));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordUrl");
}

void MainWindowTest::cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void MainWindowTest::cleanup() {
    openedUrls.clear();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::argumentCount_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hostStarted");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("one") << QStringList{"exportar"} << false;
    QTest::newRow("three") << QStringList{"exportar", "0", "x"} << false;
    QTest::newRow("two") << QStringList{"nada", "0"} << true;
}

void MainWindowTest::argumentCount() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, hostStarted);
    Fixture f(arguments);
    QCOMPARE(f.form->launch() == lantrevo::Launch::ByHost, hostStarted);
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 0);
    QCOMPARE(f.hasBorder(), !hostStarted);
    QVERIFY(f.form->isWindow());

    f.show();
    // Only two arguments make a verb: "exportar" alone or with a third runs nothing.
    QCOMPARE(f.dialogs.fileRequests, 0);
    QVERIFY(f.form->isVisible());
    QVERIFY(f.form->close());
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(f.status(), hostStarted ? statusText(0) : kNoFile);
}

void MainWindowTest::verb_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<Run>("run");
    QTest::newRow("importar") << "importar" << Run::Import;
    QTest::newRow("IMPORTAR") << "IMPORTAR" << Run::Import;
    QTest::newRow("Importar") << "Importar" << Run::Import;
    QTest::newRow("exportar") << "exportar" << Run::Export;
    QTest::newRow("EXPORTAR") << "EXPORTAR" << Run::Export;
    QTest::newRow("blank after the verb") << "exportar " << Run::None;
    QTest::newRow("quoted with a blank") << "importar datos" << Run::None;
    QTest::newRow("other verb") << "nada" << Run::None;
    QTest::newRow("empty") << "" << Run::None;
}

// Host-started with handle 0; the run finds no file because the dialog is
// cancelled, which tells the two runs apart by the status they leave.
void MainWindowTest::verb() {
    QFETCH(QString, verb);
    QFETCH(Run, run);
    Fixture f({verb, "0"});
    QSignalSpy closed(f.form.get(), &MainWindow::closed);
    f.show();

    QVERIFY(f.dialogs.errors.isEmpty());
    if (run == Run::None) {
        QCOMPARE(f.dialogs.fileRequests, 0);
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.form->isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(f.status(), kNoFile);
        return;
    }
    QCOMPARE(f.dialogs.fileRequests, 1);
    QCOMPARE(f.dialogs.messages, QStringList{"No existe archivo"});
    QVERIFY(!f.form->isVisible());
    QCOMPARE(closed.count(), 1);
    const int expected = run == Run::Export ? -1 : 0;
    QCOMPARE(static_cast<int>(f.form->hostStatus()), expected);
    QCOMPARE(f.status(), statusText(expected));
}

void MainWindowTest::handleArgument_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower case") << "1a2b" << true;
    QTest::newRow("upper case") << "1A2B" << true;
    QTest::newRow("32 bits") << "FFFFFFFF" << true;
    QTest::newRow("prefix") << "0x1" << false;
    QTest::newRow("minus") << "-1" << false;
    QTest::newRow("plus") << "+1" << false;
    QTest::newRow("blank") << " 1" << false;
    QTest::newRow("no digit") << "" << false;
    QTest::newRow("33 bits") << "100000000" << false;
    QTest::newRow("not hexadecimal") << "g" << false;
}

// Offscreen there is no window to embed in: an accepted handle leaves the
// window borderless and host-started, on its own. Looking the handle up and
// embedding are covered under Xvfb (HostEmbedTest).
void MainWindowTest::handleArgument() {
    QFETCH(QString, handle);
    QFETCH(bool, accepted);
    if (accepted)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("lantrevo: aquí no se puede incrustar la ventana en la ventana " +
                                        handle + "; queda aparte"));
    Fixture f({"nada", handle});
    if (accepted) {
        QVERIFY(f.dialogs.errors.isEmpty());
        QCOMPARE(f.form->launch(), lantrevo::Launch::ByHost);
        QVERIFY(!f.hasBorder());
    } else {
        QCOMPARE(f.dialogs.errors, QStringList{"'$" + handle + "' no es un valor entero válido."});
        QCOMPARE(f.form->launch(), lantrevo::Launch::Standalone);
        QVERIFY(f.hasBorder());
    }
    f.show();
    QVERIFY(f.form->close());
    QCOMPARE(f.status() != kNoFile, accepted);
}

void MainWindowTest::badHandleStillRunsTheVerbButReportsNothing() {
    Fixture f({"exportar", "zz"});
    QCOMPARE(f.dialogs.errors, QStringList{"'$zz' no es un valor entero válido."});
    f.show();
    QCOMPARE(f.dialogs.fileRequests, 1);
    QCOMPARE(f.dialogs.messages, QStringList{"No existe archivo"});
    // Standalone: the run neither sets the status nor closes the window.
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 0);
    QVERIFY(f.form->isVisible());
    QVERIFY(f.form->close());
    QCOMPARE(f.status(), kNoFile);
}

void MainWindowTest::completedExportReportsOne() {
    Fixture f({"exportar", "0"});
    std::filesystem::create_directory(f.dir / "MTEMP");
    f.form->session().exchangeOverride = f.dir / "MTEMP";
    lantrevo::test::writeFile(f.dir / "saga.xml", "<?xml version=\"1.0\"?>\n<document/>\n");
    f.dialogs.files.push_back(qpath(f.dir / "saga.xml"));
    f.show();

    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.status(), statusText(1));
    QVERIFY(std::filesystem::exists(f.dir / "MTEMP" / "ASIGNOMT.DBF"));
}

void MainWindowTest::exportOverAComputedTimetableAsksThePersonNotTheHost_data() {
    QTest::addColumn<bool>("byHost");
    QTest::addColumn<bool>("answer");
    QTest::newRow("the person says no") << false << false;
    QTest::newRow("the person says yes") << false << true;
    QTest::newRow("started by the host") << true << false;
}

// Merivane has computed a week, which the export would empty: the person is
// asked first, and "No" converts nothing. A host waits for its run and is
// not asked; the report says so instead.
void MainWindowTest::exportOverAComputedTimetableAsksThePersonNotTheHost() {
    QFETCH(bool, byHost);
    QFETCH(bool, answer);
    Fixture f(byHost ? QStringList{"exportar", "0"} : QStringList{});
    const std::filesystem::path exchange = f.dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    f.form->session().exchangeOverride = exchange;
    writeImportTables(exchange);
    lantrevo::test::writeFile(f.dir / "saga.xml", "<?xml version=\"1.0\"?>\n<document/>\n");
    f.dialogs.files.push_back(qpath(f.dir / "saga.xml"));
    f.dialogs.answers = {answer};
    const lantrevo::test::FileSnapshot before = lantrevo::test::snapshotFiles(exchange);
    if (byHost)
        f.show();
    else
        f.form->onExportClicked();

    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(f.dialogs.questions,
             byHost ? QStringList{}
                    : QStringList{
                          "Merivane ya ha calculado un horario (1 franja horaria en DIASHORAST). Exportar "
                          "lo vacía, y Merivane tendrá que calcularlo de nuevo. ¿Exportar de todos modos?"});
    const bool exported = byHost || answer;
    QCOMPARE(f.dialogs.messages, exported ? QStringList{"Proceso finalizado"} : QStringList{});
    if (!exported) QVERIFY(lantrevo::test::snapshotFiles(exchange) == before);
    QCOMPARE(f.dialogs.reports.join("").contains("DIASHORAST tenía 1 franja horaria"), byHost);
}

// A host-started run that fails shows its error and leaves the window open,
// for the person to read and try again; the host's status stays as it was.
void MainWindowTest::failedRunKeepsTheWindowAndTheStatus() {
    Fixture f({"exportar", "0"});
    std::filesystem::create_directory(f.dir / "MTEMP");
    f.form->session().exchangeOverride = f.dir / "MTEMP";
    lantrevo::test::writeFile(f.dir / "saga.xml", "<document>\n<subjects>\n</document>\n");
    f.dialogs.files.push_back(qpath(f.dir / "saga.xml"));
    f.show();

    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.form->isVisible());
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 0);
    QVERIFY(std::filesystem::is_empty(f.dir / "MTEMP"));
    QVERIFY(f.form->close());
    QCOMPARE(f.status(), statusText(0));
}

void MainWindowTest::cancelAfterARunConvertsNothing_data() { addRunRows(); }

// The dialog opens on the document of the earlier run, and its cancel
// converts nothing: the export would have emptied the timetabler's
// DIASHORAST, the import rewritten the document with a new answer.
void MainWindowTest::cancelAfterARunConvertsNothing() {
    QFETCH(Run, run);
    Fixture f({});
    const std::filesystem::path exchange = f.dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    f.form->session().exchangeOverride = exchange;
    const std::filesystem::path document = f.dir / "saga.xml";
    lantrevo::test::writeFile(document, "<?xml version=\"1.0\"?>\n<document/>\n");
    writeImportTables(exchange);

    // The earlier run chooses the document; the next dialog is cancelled.
    // The export empties a computed DIASHORAST only once the person says so.
    f.dialogs.files = {qpath(document)};
    f.dialogs.answers = {true};
    run == Run::Export ? f.form->onExportClicked() : f.form->onImportClicked();
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    lantrevo::test::writeFile(exchange / "DIASHORAST.DBF", "the timetabler's days");
    const lantrevo::test::FileSnapshot before = lantrevo::test::snapshotFiles(f.dir.path());
    f.dialogs.messages.clear();

    run == Run::Export ? f.form->onExportClicked() : f.form->onImportClicked();
    QCOMPARE(f.dialogs.lastFile, qpath(document));
    QCOMPARE(f.dialogs.messages, QStringList{"No existe archivo"});
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(lantrevo::test::snapshotFiles(f.dir.path()) == before);
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 1);
}

void MainWindowTest::chosenFolderIsNamedAndConvertsNothing_data() { addRunRows(); }

// A folder chosen in the dialog is named as one, and the host hears "no
// file", as after a cancel.
void MainWindowTest::chosenFolderIsNamedAndConvertsNothing() {
    QFETCH(Run, run);
    Fixture f({run == Run::Export ? "exportar" : "importar", "0"});
    const std::filesystem::path folder = f.dir / "saga.xml";
    std::filesystem::create_directory(folder);
    f.dialogs.files.push_back(qpath(folder));
    f.show();

    QCOMPARE(f.dialogs.fileRequests, 1);
    QCOMPARE(f.dialogs.messages,
             QStringList{"'" + qpath(folder) + "' es una carpeta, no un documento de SAGA"});
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.status(), statusText(run == Run::Export ? -1 : 0));
    QVERIFY(std::filesystem::is_empty(folder));
}

// Another run holds the document (here one in this process; the command
// line's refusal is covered by the CLI tests): the error box names it.
void MainWindowTest::documentInUseByAnotherRunIsRefused() {
    Fixture f({});
    f.form->session().exchangeOverride = f.dir.path();
    const std::filesystem::path document = f.dir / "saga.xml";
    const std::string text = "<?xml version=\"1.0\"?>\n<document/>\n";
    lantrevo::test::writeFile(document, text);
    const lantrevo::DocumentLock otherRun(document);
    for (const Run run : {Run::Export, Run::Import}) {
        f.dialogs.files = {qpath(document)};
        f.dialogs.errors.clear();
        run == Run::Export ? f.form->onExportClicked() : f.form->onImportClicked();
        QCOMPARE(f.dialogs.errors,
                 QStringList{"El archivo '" + qpath(document) + "' está en uso por otra conversión."});
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(lantrevo::test::readFile(document), text);
        QVERIFY(!std::filesystem::exists(f.dir / "ASIGNOMT.DBF"));
    }
}

void MainWindowTest::failedRunKeepsTheWindowAndRestoresTheCursor() {
    Fixture f({"importar", "0"});
    f.form->session().exchangeOverride = f.dir / "no-such-exchange-dir";
    const std::string document = "<?xml version=\"1.0\"?>\n<document/>\n";
    lantrevo::test::writeFile(f.dir / "saga.xml", document);
    f.dialogs.files.push_back(qpath(f.dir / "saga.xml"));
    f.show();

    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors[0].contains("no-such-exchange-dir"), qPrintable(f.dialogs.errors[0]));
    QVERIFY(f.dialogs.messages.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(f.form->isVisible());
    QCOMPARE(lantrevo::test::readFile(f.dir / "saga.xml"), document);

    // The status kept its value and is reported by a later close.
    QTest::mouseClick(f.button("closeButton"), Qt::LeftButton);
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.status(), statusText(0));
}

void MainWindowTest::otherVerbThenSalirKeepsTheRestOfTheIniFile() {
    Fixture f({"nada", "0"});
    lantrevo::test::writeFile(f.dir / "Merivane.ini",
                              "[Merivane]\r\nRuta=C:\\MTEMP\r\n[transformadores]\r\ntransformado=5\r\nB=2");
    QSignalSpy closed(f.form.get(), &MainWindow::closed);
    f.show();
    QVERIFY(f.form->isVisible());

    QTest::mouseClick(f.button("closeButton"), Qt::LeftButton);
    QVERIFY(!f.form->isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(f.status(), "[Merivane]\r\nRuta=C:\\MTEMP\r\n[transformadores]\r\ntransformado=0\r\nB=2");
}

void MainWindowTest::unwritableStatusFileIsReportedOnceAndTheWindowCloses() {
    TempDir elsewhere;
    const std::filesystem::path statusFile = elsewhere / "missing-dir" / "Merivane.ini";
    Fixture f({"nada", "0"}, statusFile);
    QSignalSpy closed(f.form.get(), &MainWindow::closed);
    f.show();

    QTest::mouseClick(f.button("closeButton"), Qt::LeftButton);
    QCOMPARE(f.dialogs.errors, QStringList{"Unable to write to " + qpath(statusFile) + "."});
    QVERIFY(!f.form->isVisible());
    QCOMPARE(closed.count(), 1);

    f.form->close();
    QCOMPARE(f.dialogs.errors.size(), 1);
}

void MainWindowTest::helpOpensTheHelpFileOrTheGuide_data() {
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<bool>("guide");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("opened");
    // The help file is found whatever the letter case of its name.
    QTest::newRow("help file, button") << "saga.CHM" << true << false << "saga.CHM";
    QTest::newRow("help file, F1") << "SAGA.chm" << true << true << "SAGA.chm";
    QTest::newRow("guide, button") << "" << true << false << "guia/index.html";
    QTest::newRow("guide, F1") << "" << true << true << "guia/index.html";
    QTest::newRow("neither") << "" << false << true << "";
}

void MainWindowTest::helpOpensTheHelpFileOrTheGuide() {
    QFETCH(QString, helpFile);
    QFETCH(bool, guide);
    QFETCH(bool, byKey);
    QFETCH(QString, opened);
    Fixture f({});
    if (!helpFile.isEmpty()) lantrevo::test::writeFile(f.dir / helpFile.toStdString(), "help");
    std::filesystem::create_directory(f.dir / "guia");
    if (guide) lantrevo::test::writeFile(f.dir / "guia" / "index.html", "<html/>");
    f.form->setUserGuide(qpath(f.dir / "guia" / "index.html"));
    f.show();

    if (byKey) {
        // F1 from anywhere in the window, here with the focus on a button.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.button("importButton")->setFocus();
        QTest::keyClick(f.button("importButton"), Qt::Key_F1);
    } else {
        QTest::mouseClick(f.button("helpButton"), Qt::LeftButton);
    }
    QCOMPARE(f.dialogs.fileRequests, 0);
    if (opened.isEmpty()) {
        QVERIFY(openedUrls.isEmpty());
        QCOMPARE(f.dialogs.errors,
                 QStringList{"No se encuentra la ayuda: ni SAGA.chm junto al programa ni la "
                             "guía de uso de Lantrevo, que se instala con él."});
        return;
    }
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(qpath(f.dir / opened.toStdString()))});
}

// Offscreen, as on a desktop without a browser, nothing opens a file.
void MainWindowTest::helpWithoutAViewerSaysWhereTheGuideIs() {
    Fixture f({});
    lantrevo::test::writeFile(f.dir / "index.html", "<html/>");
    f.form->setUserGuide(qpath(f.dir / "index.html"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openDocument"));
    QTest::mouseClick(f.button("helpButton"), Qt::LeftButton);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordUrl");
    QCOMPARE(f.dialogs.errors, QStringList{"No se puede abrir la guía de uso: el escritorio no tiene ningún "
                                           "navegador para mostrarla. Ábrala con uno: '" +
                                           qpath(f.dir / "index.html") + "'"});
}

// The build tree holds the guide where an installed prefix does, so that
// the program finds it from either.
void MainWindowTest::theGuideIsFoundBesideTheProgram() {
    const QFileInfo expected(QStringLiteral(LANTREVO_BIN_DIR "/../share/lantrevo/guia/index.html"));
    QVERIFY(expected.isFile());
    QCOMPARE(lantrevo::findUserGuide(), expected.canonicalFilePath());
    Fixture f({});
    QTest::mouseClick(f.button("helpButton"), Qt::LeftButton);
    QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(expected.canonicalFilePath())});
}

void MainWindowTest::theRunGoesOnAfterDriveCIsChosen_data() { addRunRows(); }

// Without variables, a run that finds no drive C offers a folder dialog,
// which opens in the home folder; the folder chosen becomes the drive C
// setting, and the same run goes on with the document chosen, without a
// second click. The next run uses the setting.
void MainWindowTest::theRunGoesOnAfterDriveCIsChosen() {
    QFETCH(Run, run);
    HomeWithoutDriveC home;
    Fixture f({});
    const std::filesystem::path document = f.dir / "saga.xml";
    // For the import, with the subject of its tables, which it looks for.
    lantrevo::test::writeFile(document, run == Run::Import
                                            ? "<?xml version=\"1.0\"?>\n<document><subjects><subject "
                                              "id=\"S1\" name=\"Matem\"/></subjects></document>\n"
                                            : "<?xml version=\"1.0\"?>\n<document/>\n");
    // The timetabler's prefix, which the search does not look in.
    const std::filesystem::path prefix = home / "otros" / "merivane";
    const std::filesystem::path exchange = prefix / "drive_c" / "MTEMP";
    std::filesystem::create_directories(exchange);
    if (run == Run::Import) writeImportTables(exchange);
    f.dialogs.files = {qpath(document)};
    f.dialogs.directories = {qpath(prefix)};

    runOnce(run, *f.form);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors[0].startsWith("No se encuentra el directorio de intercambio C:\\MTEMP"),
             qPrintable(f.dialogs.errors[0]));
    QVERIFY2(
        f.dialogs.errors[0].endsWith(
            "LANTREVO_DRIVE_C.\nAl cerrar este mensaje puede elegirla aquí mismo, y la conversión seguirá."),
        qPrintable(f.dialogs.errors[0]));
    QCOMPARE(f.dialogs.directoryRequests, 1);
    QCOMPARE(f.dialogs.directoryStart, qpath(home.home.path()));
    // The prefix was chosen: its drive_c is kept, and the run went on with
    // the document it had.
    QCOMPARE(home.setting(), settingText(prefix / "drive_c"));
    QCOMPARE(f.dialogs.fileRequests, 1);
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QCOMPARE(f.dialogs.informatives, QStringList{"Unidad C guardada: '" + qpath(prefix / "drive_c") + "'."});
    if (run == Run::Export)
        QVERIFY(std::filesystem::exists(exchange / "ASIGNOMT.DBF"));
    else
        QVERIFY(lantrevo::test::readFile(document).find("time-tables") != std::string::npos);

    // The next run takes the setting, and asks for nothing but the document.
    f.dialogs.files = {qpath(document)};
    runOnce(run, *f.form);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(f.dialogs.directoryRequests, 1);
    QCOMPARE(f.dialogs.fileRequests, 2);
    QCOMPARE(f.dialogs.messages.last(), "Proceso finalizado");
    QCOMPARE(f.dialogs.informatives.last(), QString());

    // A folder without MTEMP is kept, and said to have none; the run stops there.
    std::filesystem::remove(home.settings());
    std::filesystem::create_directory(home / "sin");
    f.dialogs.files = {qpath(document)};
    f.dialogs.directories = {qpath(home / "sin")};
    f.dialogs.messages.clear();
    runOnce(run, *f.form);
    QCOMPARE(f.dialogs.errors.size(), 2);
    QCOMPARE(f.dialogs.directoryRequests, 2);
    QCOMPARE(f.dialogs.fileRequests, 3);
    QCOMPARE(f.dialogs.messages,
             QStringList{"Unidad C guardada: '" + qpath(home / "sin") + "'; todavía no tiene MTEMP"});

    // With a variable set, the setting would change nothing: no folder dialog.
    qputenv("LANTREVO_DRIVE_C", QByteArray::fromStdString((home / "nada").string()));
    f.dialogs.files = {qpath(document)};
    runOnce(run, *f.form);
    QCOMPARE(f.dialogs.errors.size(), 3);
    QVERIFY2(
        f.dialogs.errors[2].endsWith("Corrija la variable LANTREVO_DRIVE_C (la carpeta drive_c de Wine que "
                                     "tiene MTEMP), o quítela."),
        qPrintable(f.dialogs.errors[2]));
    QCOMPARE(f.dialogs.directoryRequests, 2);
}

void MainWindowTest::driveCFromTheDocument_data() {
    QTest::addColumn<QString>("document");  // below the home folder
    QTest::addColumn<QString>("setting");   // saved before the run; "" for none
    QTest::addColumn<QString>("driveC");    // where the tables go; "" when the person is asked
    QTest::addColumn<bool>("kept");         // whether the run saves it as the setting
    QTest::newRow("in drive_c/MTEMP/SAGA") << "prefijos/escuela/drive_c/MTEMP/SAGA/centro.xml"
                                           << ""
                                           << "prefijos/escuela/drive_c" << true;
    QTest::newRow("elsewhere below drive_c, which has MTEMP")
        << "prefijos/escuela/drive_c/centros/2024/centro.xml"
        << ""
        << "prefijos/escuela/drive_c" << true;
    QTest::newRow("below a drive_c without MTEMP") << "prefijos/vacio/drive_c/centro.xml"
                                                   << ""
                                                   << "" << false;
    QTest::newRow("no drive_c") << "Documentos/centro.xml"
                                << ""
                                << "" << false;
    QTest::newRow("a saved setting is not overwritten") << "prefijos/escuela/drive_c/centro.xml"
                                                        << "prefijos/otro/drive_c"
                                                        << "prefijos/escuela/drive_c" << false;
}

// A document kept below a prefix's drive_c that has MTEMP tells drive C: the
// run asks nothing, writes there, and keeps it as the setting unless one is
// saved. Elsewhere, the person is asked (here, and cancels).
void MainWindowTest::driveCFromTheDocument() {
    QFETCH(QString, document);
    QFETCH(QString, setting);
    QFETCH(QString, driveC);
    QFETCH(bool, kept);
    HomeWithoutDriveC home;
    for (const char* prefix : {"prefijos/escuela/drive_c/MTEMP", "prefijos/otro/drive_c/MTEMP",
                               "prefijos/vacio/drive_c", "Documentos"})
        std::filesystem::create_directories(home / prefix);
    const std::filesystem::path chosen = home / document.toStdString();
    std::filesystem::create_directories(chosen.parent_path());
    lantrevo::test::writeFile(chosen, "<?xml version=\"1.0\"?>\n<document/>\n");
    if (!setting.isEmpty()) lantrevo::saveDriveCSetting(home / setting.toStdString());
    const QString settingBefore = home.setting();

    Fixture f({});
    f.dialogs.files = {qpath(chosen)};
    f.form->onExportClicked();

    if (driveC.isEmpty()) {
        QCOMPARE(f.dialogs.directoryRequests, 1);
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(home.setting(), settingBefore);
        return;
    }
    const std::filesystem::path expected = home / driveC.toStdString();
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(f.dialogs.directoryRequests, 0);
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QVERIFY(std::filesystem::exists(expected / "MTEMP" / "ASIGNOMT.DBF"));
    QVERIFY(!std::filesystem::exists(home / "prefijos/otro/drive_c/MTEMP/ASIGNOMT.DBF"));
    QCOMPARE(home.setting(), kept ? settingText(expected) : settingBefore);
    QCOMPARE(f.dialogs.informatives,
             QStringList{kept ? "La unidad C es la carpeta del documento, '" + qpath(expected) +
                                    "', y queda guardada para las próximas veces."
                              : QString()});
}

void MainWindowTest::errorTextFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Falta"
                            << "Falta.";
    QTest::newRow("accented letter") << "válido"
                                     << "válido.";
    QTest::newRow("full stop") << "Falta."
                               << "Falta.";
    QTest::newRow("slash sorts after") << "C:/"
                                       << "C:/.";
    QTest::newRow("bracket sorts before") << "(x)"
                                          << "(x)";
    QTest::newRow("exclamation sorts before") << "¡Falta!"
                                              << "¡Falta!";
    QTest::newRow("empty") << ""
                           << "";
}

void MainWindowTest::errorTextFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Fixture f({});
    f.form->showError(text.toStdString());
    QCOMPARE(f.dialogs.errors, QStringList{shown});
}

void MainWindowTest::panelsPaintTheirGradients_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("top");
    QTest::newRow("left") << "exportPanel" << QRect(0, -1, 315, 169) << QColor(0xF9D37D) << QColor(0xFFFFFF)
                          << QColor(0xFFEEDD);
    QTest::newRow("right") << "importPanel" << QRect(316, 0, 317, 169) << QColor(0xF9D37D) << QColor(0xFFFFFF)
                           << QColor(0xFFEEDD);
    QTest::newRow("bottom") << "bottomPanel" << QRect(0, 168, 633, 97) << QColor(0xC2CDFE) << QColor(0xCFF2FE)
                            << QColor(0xCCD8E6);
}

void MainWindowTest::panelsPaintTheirGradients() {
    QFETCH(QString, panel);
    QFETCH(QRect, geometry);
    QFETCH(QColor, bottom);
    QFETCH(QColor, middle);
    QFETCH(QColor, top);
    Fixture f({});
    auto* widget = f.form->findChild<lantrevo::GradientPanel*>(panel);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);

    // Sampled at the left edge, where no child widget covers the panel.
    const QImage image = widget->grab().toImage();
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
               qAbs(a.blue() - b.blue()) <= 3;
    };
    const QColor atTop = image.pixelColor(1, 0);
    const QColor atMiddle = image.pixelColor(1, image.height() / 2);
    const QColor atBottom = image.pixelColor(1, image.height() - 1);
    QVERIFY2(near(atTop, top), qPrintable(atTop.name()));
    QVERIFY2(near(atMiddle, middle), qPrintable(atMiddle.name()));
    QVERIFY2(near(atBottom, bottom), qPrintable(atBottom.name()));
}

void MainWindowTest::windowLayout() {
    Fixture f({});
    QCOMPARE(f.form->objectName(), "mainWindow");
    QCOMPARE(f.form->windowTitle(), "Exportar e importar datos entre Merivane y SAGA");
    QCOMPARE(f.form->size(), QSize(632, 266));
    QCOMPARE(f.form->minimumSize(), f.form->maximumSize());
    const Qt::WindowFlags flags = f.form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QVERIFY(f.button("exportButton")->isDefault());
    QCOMPARE(f.button("exportButton")->parentWidget()->objectName(), "exportPanel");
    QCOMPARE(f.button("importButton")->parentWidget()->objectName(), "importPanel");
    QCOMPARE(f.button("closeButton")->text(), "&Salir");
    QCOMPARE(f.button("helpButton")->text(), "F1 AYUDA");
    auto* label3 = f.form->findChild<QLabel*>("exportCaption");
    QCOMPARE(label3->text(), "Transformar datos desde SAGA hacia Merivane ");
    QVERIFY(label3->wordWrap());
    QVERIFY(label3->font().bold());
    auto* label1 = f.form->findChild<QLabel*>("versionLabel");
    QCOMPARE(label1->text(), "Lantrevo para TZ5 V-1.4");
    QCOMPARE(label1->palette().color(label1->foregroundRole()), QColor(Qt::red));
    // The Windows fonts resolve to ones of the same metrics (fonts-liberation).
    QCOMPARE(QFontInfo(label1->font()).family(), "Liberation Sans");
    QCOMPARE(QFontInfo(label3->font()).family(), "Liberation Sans");
    QCOMPARE(QFontInfo(label3->font()).pixelSize(), 16);

    // Standalone, the window is centred on the screen.
    f.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = f.form->frameGeometry();
    QCOMPARE(frame.left() - screen.left(), qMax(0, (screen.width() - frame.width()) / 2));
    QCOMPARE(frame.top() - screen.top(), qMax(0, (screen.height() - frame.height()) / 2));

    // Enter clicks the default button: here the export, which asks for a file.
    QTest::keyClick(f.form.get(), Qt::Key_Return);
    QCOMPARE(f.dialogs.fileRequests, 1);
    QCOMPARE(f.dialogs.messages, QStringList{"No existe archivo"});
}

void MainWindowTest::fileDialog() {
    const std::filesystem::path sagaDir = driveC->path() / "mtemp" / "saga";
    std::filesystem::create_directories(sagaDir);
    lantrevo::test::writeFile(sagaDir / "centro.xml", "<document/>");
    TempDir elsewhere;
    lantrevo::test::writeFile(elsewhere / "otro.xml", "<document/>");
    MainWindow form({}, qpath(elsewhere / "Merivane.ini"), qpath(elsewhere / "SAGA.chm"));

    struct Seen {
        QString title;
        QStringList filters;
        QString suffix;
        QString directory;
        QStringList selected;
    };
    auto answer = [](Seen& seen, std::optional<QString> choose) {
        QTimer::singleShot(0, [&seen, choose] {
            auto* dialog = openDialog<QFileDialog>();
            if (!dialog) return;
            seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
                    dialog->directory().absolutePath(), dialog->selectedFiles()};
            if (!choose) return dialog->reject();
            dialog->selectFile(*choose);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };

    Seen first;
    answer(first, std::nullopt);
    QCOMPARE(form.chooseXmlFile(), std::nullopt);
    QCOMPARE(first.title, "Archivo XML");
    QCOMPARE(first.filters, QStringList{"*.xml"});
    QCOMPARE(first.suffix, "xml");
    QCOMPARE(first.directory, qpath(sagaDir));

    // The default suffix completes a bare name.
    Seen second;
    answer(second, qpath(sagaDir / "centro"));
    QCOMPARE(form.chooseXmlFile(), (sagaDir / "centro.xml").string());

    // The dialog opens on the file chosen last.
    form.session().documentPath = (elsewhere / "otro.xml").string();
    Seen third;
    answer(third, std::nullopt);
    QCOMPARE(form.chooseXmlFile(), std::nullopt);
    QCOMPARE(third.directory, qpath(elsewhere.path()));
    QCOMPARE(third.selected, QStringList{qpath(elsewhere / "otro.xml")});

    // Neither a folder that is gone nor a missing C:\MTEMP\SAGA opens the
    // dialog at "/" with a name typed in: the home directory it is.
    form.session().documentPath = (elsewhere / "borrada" / "otro.xml").string();
    TempDir emptyDriveC;
    const QByteArray driveVariable = qgetenv("LANTREVO_DRIVE_C");
    qputenv("LANTREVO_DRIVE_C", QByteArray::fromStdString(emptyDriveC.path().string()));
    Seen fourth;
    QString typed = "(dialog not seen)";
    QTimer::singleShot(0, [&] {
        if (auto* dialog = openDialog<QFileDialog>())
            typed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    });
    answer(fourth, std::nullopt);
    QCOMPARE(form.chooseXmlFile(), std::nullopt);
    qputenv("LANTREVO_DRIVE_C", driveVariable);
    QCOMPARE(fourth.directory, QDir::homePath());
    QCOMPARE(typed, "");
}

// Every box is wide enough for a window manager to show its caption
// "Lantrevo" whole, however short its text.
void MainWindowTest::messageAndErrorBoxes() {
    TempDir dir;
    MainWindow form({}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"));
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        int width = 0;
    };
    auto answer = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            auto* box = openDialog<QMessageBox>();
            if (!box) return;
            seen = {box->windowTitle(), box->text(), box->icon(), {}, box->width()};
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            box->buttons().front()->click();
        });
    };

    Seen message;
    answer(message);
    form.showMessage("No existe archivo");
    QCOMPARE(message.caption, "Lantrevo");
    QCOMPARE(message.text, "No existe archivo");
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QStringList{"Aceptar"});
    QVERIFY2(message.width >= lantrevo::kMessageBoxMinimumWidth, qPrintable(QString::number(message.width)));

    Seen finished;
    answer(finished);
    form.showFinished("Proceso finalizado", lantrevo::ConversionReport());
    QCOMPARE(finished.text, "Proceso finalizado");
    QCOMPARE(finished.buttons, QStringList{"Aceptar"});
    QVERIFY(finished.width >= lantrevo::kMessageBoxMinimumWidth);

    Seen error;
    answer(error);
    form.showError("Falta");
    QCOMPARE(error.caption, "Lantrevo");
    QCOMPARE(error.text, "Falta.");
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons.size(), 1);
    QVERIFY(error.width >= lantrevo::kMessageBoxMinimumWidth);
}

// An export through the window: "Proceso finalizado" says how much of the
// run's report needs attention and offers the report in its sections, which
// is saved where the person says, beside the document at first; a cancelled
// dialog saves nothing, and a failed save says why.
void MainWindowTest::finishedRunOffersItsReportToSave() {
    Fixture f({});
    const std::filesystem::path exchange = f.dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    f.form->session().exchangeOverride = exchange;
    const std::filesystem::path document = f.dir / "SAGA" / "centro.xml";
    std::filesystem::create_directories(document.parent_path());
    std::filesystem::copy_file(std::string(LANTREVO_TEST_DATA) + "/export/report-school.xml", document);
    const lantrevo::ExportReport check = lantrevo::checkExport(document);
    const QString expected = QString::fromStdString(check.conversion.text());
    QVERIFY(expected.startsWith("Informe de la conversión (20 avisos): "));

    const std::filesystem::path saved = f.dir / "informe.txt";
    f.dialogs.reportFiles = {std::nullopt, qpath(saved), qpath(f.dir / "no-such-folder" / "informe.txt")};
    QStringList errorsWhileShown;
    f.dialogs.whileReportShown = [&](const std::function<void()>& clickSave) {
        clickSave();
        QVERIFY(!std::filesystem::exists(saved));
        clickSave();
        clickSave();
        errorsWhileShown = f.dialogs.errors;
    };
    f.dialogs.files = {qpath(document)};
    f.form->onExportClicked();

    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QCOMPARE(
        f.dialogs.informatives,
        QStringList{"15 avisos requieren su atención, y hay 5 notas más. Léalo con «Ver el informe...»."});
    QCOMPARE(f.dialogs.reports, QStringList{expected});
    // The report's sections, as the core words them, most serious first.
    const std::vector<lantrevo::ReportSectionText> sections = check.conversion.sections();
    QCOMPARE(f.dialogs.lastReport.sections.size(), qsizetype(2));
    for (qsizetype i = 0; i < f.dialogs.lastReport.sections.size(); ++i) {
        const auto& shown = f.dialogs.lastReport.sections[i];
        const auto& section = sections[static_cast<std::size_t>(i)];
        QCOMPARE(shown.needsAttention, i == 0);
        QCOMPARE(shown.title, QString::fromStdString(section.title));
        QCOMPARE(shown.advice, QString::fromStdString(section.advice));
        QCOMPARE(shown.lines.size(), qsizetype(section.lines.size()));
        QCOMPARE(shown.lines.front(), QString::fromStdString(section.lines.front()));
    }
    QCOMPARE(f.dialogs.lastReport.sections[0].title, "Requiere su atención");
    QCOMPARE(f.dialogs.lastReport.sections[0].lines.size(), qsizetype(15));
    QCOMPARE(f.dialogs.suggestedReportFile, qpath(document.parent_path() / "centro-informe.txt"));
    QCOMPARE(QString::fromStdString(lantrevo::test::readFile(saved)), expected);
    QCOMPARE(errorsWhileShown.size(), 1);
    QVERIFY2(errorsWhileShown[0].startsWith("No se puede guardar el informe: "),
             qPrintable(errorsWhileShown[0]));
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 1);

    // A document the tables carry whole: the plain box, with nothing to save.
    lantrevo::test::writeFile(f.dir / "plain.xml", "<?xml version=\"1.0\"?>\n<document/>\n");
    f.dialogs.messages.clear();
    f.dialogs.reports.clear();
    f.dialogs.files = {qpath(f.dir / "plain.xml")};
    f.dialogs.informatives.clear();
    f.form->onExportClicked();
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QCOMPARE(f.dialogs.informatives, QStringList{QString()});
    QCOMPARE(f.dialogs.reports, QStringList{QString()});
    // An export has no time-table to show.
    QCOMPARE(f.dialogs.timetableOffered, (QList<bool>{false, false}));
}

void MainWindowTest::reportSummary_data() {
    QTest::addColumn<int>("needsAttention");
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("summary");
    QTest::newRow("both") << 2 << 35 << "2 avisos requieren su atención, y hay 35 notas más.";
    QTest::newRow("one of each") << 1 << 1 << "1 aviso requiere su atención, y hay 1 nota más.";
    QTest::newRow("attention only") << 3 << 0 << "3 avisos requieren su atención.";
    QTest::newRow("notes only") << 0 << 4 << "Nada requiere su atención; el informe tiene 4 notas.";
    QTest::newRow("one note") << 0 << 1 << "Nada requiere su atención; el informe tiene 1 nota.";
}

void MainWindowTest::reportSummary() {
    QFETCH(int, needsAttention);
    QFETCH(int, others);
    QFETCH(QString, summary);
    QCOMPARE(
        lantrevo::reportSummary(static_cast<std::size_t>(needsAttention), static_cast<std::size_t>(others)),
        summary + " Léalo con «Ver el informe...».");
}

// A save dialog answered in advance; every other dialog is the real one.
class SaveReportAs : public lantrevo::WidgetDialogs {
public:
    std::optional<QString> answer;
    int requests = 0;
    std::optional<QString> chooseReportFile(QWidget*, const QString&) override {
        ++requests;
        return answer;
    }
};

// The box says how much needs attention; its "Ver el informe..." opens the
// report window over it, from which the report is copied and saved, and the
// box is still there when the window closes.
void MainWindowTest::reportBoxOpensTheReportWindowOverIt() {
    TempDir dir;
    SaveReportAs dialogs;
    dialogs.answer = qpath(dir / "informe.txt");
    MainWindow form({}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    lantrevo::ConversionReport report;
    report.repeatedIdentifier({lantrevo::ElementKind::Teacher, "P1", "Josep Pons"}, "PROFT", "Jordi Puig");
    report.cutText({lantrevo::ElementKind::Room, "L1", "Aula Roja"}, "AULAT", "NOMBRE", "Aula Roja", 4);
    report.cutText({lantrevo::ElementKind::Room, "L2", "Aula Azul"}, "AULAT", "NOMBRE", "Aula Azul", 4);

    struct Seen {
        QString caption, text, informative, details;
        QStringList buttons;
        QString windowTitle, body, clipboard;
        bool boxOpenUnderWindow = false;
        bool boxOpenAfterWindow = false;
        bool windowOpenAfterSave = false;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* box = openDialog<QMessageBox>();
        if (!box) return;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.details = box->detailedText();
        QAbstractButton* ok = nullptr;
        QAbstractButton* open = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text().remove('&');
            if (button->text() == "Aceptar") ok = button;
            if (button->objectName() == "showReportButton") open = button;
        }
        QTimer::singleShot(0, [&seen, box] {
            auto* window = openDialog<lantrevo::ReportWindow>();
            if (!window) return;
            seen.boxOpenUnderWindow = box->isVisible();
            seen.windowTitle = window->windowTitle();
            seen.body = window->findChild<QTextBrowser*>("reportBody")->toPlainText();
            window->findChild<QPushButton*>("copyReportButton")->click();
            seen.clipboard = QGuiApplication::clipboard()->text();
            window->findChild<QPushButton*>("saveReportButton")->click();
            seen.windowOpenAfterSave = window->isVisible();
            window->findChild<QPushButton*>("closeReportButton")->click();
        });
        if (open) open->click();
        seen.boxOpenAfterWindow = box->isVisible();
        if (ok) ok->click();
    });
    form.showFinished("Proceso finalizado", report);

    QCOMPARE(seen.caption, "Lantrevo");
    QCOMPARE(seen.text, "Proceso finalizado");
    QCOMPARE(seen.informative,
             "1 aviso requiere su atención, y hay 2 notas más. Léalo con «Ver el informe...».");
    // The report is no longer folded into the box.
    QCOMPARE(seen.details, QString());
    seen.buttons.sort();
    QCOMPARE(seen.buttons, (QStringList{"Aceptar", "Ver el informe..."}));
    QVERIFY(seen.boxOpenUnderWindow);
    QCOMPARE(seen.windowTitle, "Informe de la conversión");
    // One part per section, most serious first: title, advice, lines.
    const std::vector<lantrevo::ReportSectionText> sections = report.sections();
    QCOMPARE(sections.size(), std::size_t(2));
    qsizetype at = 0;
    for (const lantrevo::ReportSectionText& section : sections) {
        for (const std::string& part : {section.title + " (" + std::to_string(section.lines.size()) + ")",
                                        section.advice, section.lines.back()}) {
            const qsizetype found = seen.body.indexOf(QString::fromStdString(part), at);
            QVERIFY2(found >= at, qPrintable(QString::fromStdString(part) + "\n---\n" + seen.body));
            at = found;
        }
    }
    QCOMPARE(seen.clipboard, QString::fromStdString(report.text()));
    QVERIFY(seen.windowOpenAfterSave);
    QCOMPARE(dialogs.requests, 1);
    QCOMPARE(QString::fromStdString(lantrevo::test::readFile(dir / "informe.txt")),
             QString::fromStdString(report.text()));
    QVERIFY(seen.boxOpenAfterWindow);
}

// The search keeps the lines that hold what is typed, without regard to
// case or accents, marks it, and counts per section; a long section shows
// its first lines and says how many more there are.
void MainWindowTest::reportWindowFindsLines() {
    lantrevo::ReportView view;
    view.heading = "Informe de la conversión (2005 avisos)";
    view.text = "todo el informe";
    view.sections << lantrevo::ReportView::Section{
        true,
        "Requiere su atención",
        "Corríjalo en SAGA.",
        {"Profesor \"María Núñez\" (id T1): sin clases", "Profesor \"Jordi Puig\" (id T2): sin clases"}};
    lantrevo::ReportView::Section many{
        false, "Merivane lo mostrará de otra manera", "No hace falta hacer nada.", {}};
    const int extra = 3;
    for (int i = 0; i < lantrevo::ReportWindow::kShownLinesPerSection + extra; ++i)
        many.lines << QStringLiteral("Aula \"Aula %1\" (id L%1): código cambiado").arg(i);
    view.sections << many;
    int saves = 0;
    lantrevo::ReportWindow window(view, [&](QWidget*) { ++saves; });
    window.show();
    auto* body = window.findChild<QTextBrowser*>("reportBody");
    auto* search = window.findChild<QLineEdit*>("searchField");
    auto* matches = window.findChild<QLabel*>("matchesLabel");
    QCOMPARE(window.findChild<QLabel*>("reportHeading")->text(), view.heading);
    QVERIFY(window.isSizeGripEnabled());

    QString text = body->toPlainText();
    QVERIFY(text.contains("Requiere su atención (2)"));
    QVERIFY(text.contains("Merivane lo mostrará de otra manera (2003)"));
    QVERIFY(text.contains("Aula \"Aula 1999\""));
    QVERIFY(!text.contains("Aula \"Aula 2000\""));
    QVERIFY(text.contains("… y 3 líneas más"));
    QCOMPARE(matches->text(), QString());

    QTest::keyClicks(search, "NUNEZ");
    QTRY_VERIFY(body->toPlainText().contains("Requiere su atención (1 de 2)"));
    text = body->toPlainText();
    QVERIFY(text.contains("María Núñez"));
    QVERIFY(!text.contains("Jordi Puig"));
    QVERIFY(text.contains("Merivane lo mostrará de otra manera (0 de 2003)"));
    QVERIFY(!text.contains("Aula"));
    QCOMPARE(matches->text(), "1 de 2005 líneas");
    QTextCursor found = body->document()->find("Núñez");
    QVERIFY(!found.isNull());
    QCOMPARE(found.charFormat().background().color(), QColor(0xffe066));

    // A line past the first ones is found, and the search says so.
    search->setText("aula 2002");
    QTRY_VERIFY(body->toPlainText().contains("(1 de 2003)"));
    QVERIFY(body->toPlainText().contains("Aula \"Aula 2002\""));

    search->setText("zzz");
    QTRY_COMPARE(matches->text(), "Ninguna línea lo contiene");
    search->clear();
    QTRY_VERIFY(body->toPlainText().contains("Requiere su atención (2)"));

    window.findChild<QPushButton*>("copyReportButton")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), view.text);
    window.findChild<QPushButton*>("saveReportButton")->click();
    QCOMPARE(saves, 1);
    window.findChild<QPushButton*>("closeReportButton")->click();
    QVERIFY(!window.isVisible());
}

void MainWindowTest::reportFileDialog() {
    TempDir dir;
    lantrevo::WidgetDialogs dialogs;
    QString title, directory;
    QStringList selected;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QTimer::singleShot(0, [&] {
        auto* dialog = openDialog<QFileDialog>();
        if (!dialog) return;
        title = dialog->windowTitle();
        mode = dialog->acceptMode();
        directory = dialog->directory().absolutePath();
        selected = dialog->selectedFiles();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const QString suggested = qpath(dir / "centro-informe.txt");
    QCOMPARE(dialogs.chooseReportFile(nullptr, suggested), std::optional<QString>(suggested));
    QCOMPARE(title, "Guardar informe");
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(directory, qpath(dir.path()));
    QCOMPARE(selected, QStringList{suggested});
}

void MainWindowTest::importBoxWritesAndOpensTheTimetablePage_data() {
    QTest::addColumn<bool>("hostStarted");
    QTest::newRow("standalone") << false;
    QTest::newRow("host-started") << true;
}

// "Ver horario" on the box that ends an import writes the page of the
// document the import wrote beside it, and asks the desktop to open it;
// when nothing opens it, a message says where the page is, and a page that
// cannot be written is named with why. The box stays; a host still gets its
// status, and the window closes, once the box is dismissed.
void MainWindowTest::importBoxWritesAndOpensTheTimetablePage() {
    QFETCH(bool, hostStarted);
    Fixture f(hostStarted ? QStringList{"importar", "0"} : QStringList{});
    QSignalSpy closed(f.form.get(), &MainWindow::closed);
    const std::filesystem::path exchange = f.dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    writeImportTables(exchange);
    // The lesson has a group, so that the page has a grid.
    lantrevo::test::writeTable(exchange, lantrevo::kGroups, {{"1A", "", "ESO", "1", "A", "G-1A", "1 ESO A"}});
    lantrevo::test::writeTable(exchange, "SOLUC", lantrevo::test::solutionColumns(),
                               {{"1A", "", "MAT1", "", "1", "1", "1"}});
    f.form->session().exchangeOverride = exchange;
    const std::filesystem::path document = f.dir / "SAGA" / "centro.xml";
    std::filesystem::create_directories(document.parent_path());
    lantrevo::test::writeFile(document, "<?xml version=\"1.0\"?>\n<document/>\n");
    const std::filesystem::path page = f.dir / "SAGA" / "centro-horario.html";
    const QString pageUrl = QUrl::fromLocalFile(qpath(page)).toString();

    struct Click {
        QStringList urls, messages, errors;
        std::string page;
        bool closed = false;
    };
    QList<Click> clicks;
    f.dialogs.whileTimetableOffered = [&](const std::function<void()>& clickTimetable) {
        const auto click = [&] {
            openedUrls.clear();
            const qsizetype messagesBefore = f.dialogs.messages.size();
            const qsizetype errorsBefore = f.dialogs.errors.size();
            clickTimetable();
            Click seen;
            for (const QUrl& url : openedUrls) seen.urls << url.toString();
            seen.messages = f.dialogs.messages.mid(messagesBefore);
            seen.errors = f.dialogs.errors.mid(errorsBefore);
            if (std::filesystem::is_regular_file(page)) seen.page = lantrevo::test::readFile(page);
            seen.closed = closed.count() > 0;
            clicks << seen;
        };
        click();
        // A desktop without a browser.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openDocument"));
        click();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordUrl");
        // A folder where the page would go.
        std::filesystem::remove(page);
        std::filesystem::create_directory(page);
        click();
    };
    f.dialogs.files = {qpath(document)};
    if (hostStarted)
        f.show();
    else
        f.form->onImportClicked();

    QCOMPARE(f.dialogs.messages.first(), "Proceso finalizado");
    QCOMPARE(f.dialogs.timetableOffered.first(), true);
    QCOMPARE(clicks.size(), qsizetype(3));
    const std::string written = lantrevo::test::readFile(document);
    QVERIFY(written.find("<time-tables") != std::string::npos);

    QCOMPARE(clicks[0].urls, QStringList{pageUrl});
    QCOMPARE(clicks[0].messages, QStringList{});
    QCOMPARE(clicks[0].errors, QStringList{});
    // The page of the time-table just imported: the grid of its group, with
    // its lesson on Monday (the document's catalogue names neither the group
    // nor the subject, so the identifier and the activity's name show).
    QVERIFY2(clicks[0].page.starts_with("<!DOCTYPE html>"), clicks[0].page.substr(0, 80).c_str());
    for (const char* text : {"<title>Horario de centro.xml</title>", "<span class=\"tipo\">Grupo</span> G-1A",
                             "<th>Lunes</th>", "<b>Matem</b>"})
        QVERIFY2(clicks[0].page.find(text) != std::string::npos, text);

    QCOMPARE(clicks[1].urls, QStringList{});
    QCOMPARE(clicks[1].messages,
             QStringList{"La página del horario está guardada en '" + qpath(page) +
                         "', pero el escritorio no tiene ningún navegador para mostrarla: ábrala con uno."});
    QCOMPARE(clicks[1].errors, QStringList{});

    QCOMPARE(clicks[2].urls, QStringList{});
    QCOMPARE(clicks[2].messages, QStringList{});
    QCOMPARE(clicks[2].errors.size(), qsizetype(1));
    QVERIFY2(clicks[2].errors[0].startsWith("No se puede guardar el archivo '" + qpath(page) + "': "),
             qPrintable(clicks[2].errors[0]));
    QVERIFY(clicks[2].errors[0].endsWith('.'));
    // The document is only read.
    QCOMPARE(lantrevo::test::readFile(document), written);

    // The box held the window, and the host's status came with its end.
    for (const Click& click : clicks) QVERIFY(!click.closed);
    QCOMPARE(static_cast<int>(f.form->hostStatus()), 1);
    QCOMPARE(closed.count(), hostStarted ? 1 : 0);
    QCOMPARE(f.form->isVisible(), false);
    QCOMPARE(f.status(), hostStarted ? statusText(1) : kNoFile);
}

// The dialogs of the window, but the file dialog answered in advance.
class ChooseFile : public lantrevo::WidgetDialogs {
public:
    QString answer;
    std::optional<QString> chooseFile(QWidget*, const QString&, const QString&) override { return answer; }
};

// The real box after an import with a report: "Ver horario" opens the page
// and leaves the box open, from which the report is still opened, and the
// box is closed as always.
void MainWindowTest::timetableButtonLeavesTheBoxOpen() {
    TempDir dir;
    ChooseFile dialogs;
    MainWindow form({}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    const std::filesystem::path exchange = dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    writeImportTables(exchange);
    // A group the catalogue does not have, which the report names.
    lantrevo::test::writeTable(exchange, "SOLUC", lantrevo::test::solutionColumns(),
                               {{"G9", "", "MAT1", "", "1", "1", "1"}});
    form.session().exchangeOverride = exchange;
    lantrevo::test::writeFile(dir / "centro.xml", "<?xml version=\"1.0\"?>\n<document/>\n");
    dialogs.answer = qpath(dir / "centro.xml");

    struct Seen {
        QStringList buttons;
        QList<QUrl> opened;
        bool boxOpenAfterTimetable = false;
        bool reportWindowShown = false;
        bool boxOpenAfterReport = false;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* box = openDialog<QMessageBox>();
        if (!box) return;
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text().remove('&');
            if (button->text() == "Aceptar") ok = button;
        }
        if (auto* timetable = box->findChild<QPushButton*>("showTimetableButton")) timetable->click();
        seen.opened = openedUrls;
        seen.boxOpenAfterTimetable = box->isVisible();
        QTimer::singleShot(0, [&seen] {
            auto* window = openDialog<lantrevo::ReportWindow>();
            seen.reportWindowShown = window != nullptr;
            if (window) window->findChild<QPushButton*>("closeReportButton")->click();
        });
        if (auto* report = box->findChild<QPushButton*>("showReportButton")) report->click();
        seen.boxOpenAfterReport = box->isVisible();
        if (ok) ok->click();
    });
    form.onImportClicked();

    seen.buttons.sort();
    QCOMPARE(seen.buttons, (QStringList{"Aceptar", "Ver el informe...", "Ver horario"}));
    QCOMPARE(seen.opened, QList<QUrl>{QUrl::fromLocalFile(qpath(dir / "centro-horario.html"))});
    QVERIFY(std::filesystem::is_regular_file(dir / "centro-horario.html"));
    QVERIFY(seen.boxOpenAfterTimetable);
    QVERIFY(seen.reportWindowShown);
    QVERIFY(seen.boxOpenAfterReport);
    QVERIFY(!openDialog<QMessageBox>());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
