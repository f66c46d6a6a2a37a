// The main window driven for real (offscreen): the command line, the host's
// verb, the status file, help and the dialogs, with the modal dialogs
// answered in advance.
#include "app/GradientPanel.h"
#include "app/MainWindow.h"
#include "app/UserGuide.h"
#include "exchange/ConversionReport.h"
#include "exchange/SagaDocument.h"
#include "export/ExportRun.h"
#include "tests/app/OpenDialog.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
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
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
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
    void runWithoutDriveCLetsThePersonChooseIt();
    void errorTextFullStop_data();
    void errorTextFullStop();
    void panelsPaintTheirGradients_data();
    void panelsPaintTheirGradients();
    void windowLayout();
    void fileDialog();
    void messageAndErrorBoxes();
    void finishedRunOffersItsReportToSave();
    void reportBoxShowsTheDetailsAndStaysOpenWhileSaving();
    void reportFileDialog();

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
    // Tables from which an import completes: one lesson, on Monday.
    for (const lantrevo::TableDef* table : {&lantrevo::kTeachers, &lantrevo::kRooms, &lantrevo::kGroups})
        lantrevo::test::writeTable(exchange, *table, {});
    lantrevo::test::writeTable(exchange, lantrevo::kSubjects, {{"MAT1", "", "Matem", "S1", "1"}});
    lantrevo::test::writeTable(exchange, lantrevo::kDayHours,
                               {{"", "", "1", "Lunes", "1", "8:00", "8:55", ""}});
    lantrevo::test::writeTable(exchange, "SOLUC", lantrevo::test::solutionColumns(),
                               {{"", "", "MAT1", "", "1", "1", "1"}});

    // The earlier run chooses the document; the next dialog is cancelled.
    f.dialogs.files = {qpath(document)};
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

// Without variables, a run that finds no drive C offers a folder dialog; the
// folder chosen becomes the drive C setting, and the next run uses it.
void MainWindowTest::runWithoutDriveCLetsThePersonChooseIt() {
    TempDir home;
    const QByteArray driveVariable = qgetenv("LANTREVO_DRIVE_C");
    const QByteArray homeVariable = qgetenv("HOME");
    qunsetenv("LANTREVO_DRIVE_C");
    qunsetenv("WINEPREFIX");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    const auto restore = qScopeGuard([&] {
        qputenv("LANTREVO_DRIVE_C", driveVariable);
        qputenv("HOME", homeVariable);
    });

    Fixture f({});
    lantrevo::test::writeFile(f.dir / "saga.xml", "<?xml version=\"1.0\"?>\n<document/>\n");
    // The timetabler's prefix, which the search does not look in.
    const std::filesystem::path prefix = home / "otros" / "merivane";
    std::filesystem::create_directories(prefix / "drive_c" / "MTEMP");
    f.dialogs.files = {qpath(f.dir / "saga.xml"), qpath(f.dir / "saga.xml"), qpath(f.dir / "saga.xml")};
    f.dialogs.directories = {qpath(prefix)};

    f.form->onExportClicked();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors[0].startsWith("No se encuentra el directorio de intercambio C:\\MTEMP"),
             qPrintable(f.dialogs.errors[0]));
    QVERIFY2(
        f.dialogs.errors[0].endsWith("LANTREVO_DRIVE_C.\nAl cerrar este mensaje puede elegirla aquí mismo."),
        qPrintable(f.dialogs.errors[0]));
    QCOMPARE(f.dialogs.directoryRequests, 1);
    // The prefix was chosen: its drive_c is kept.
    QCOMPARE(f.dialogs.messages, QStringList{"Unidad C guardada: '" + qpath(prefix / "drive_c") + "'"});
    QCOMPARE(QString::fromStdString(lantrevo::test::readFile(home / ".config/lantrevo/lantrevo.conf")),
             "[General]\ndrive_c=" + qpath(prefix / "drive_c") + "\n");

    f.form->onExportClicked();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(f.dialogs.messages.last(), "Proceso finalizado");
    QVERIFY(std::filesystem::exists(prefix / "drive_c" / "MTEMP" / "ASIGNOMT.DBF"));

    // With a variable set, the setting would change nothing: no folder dialog.
    qputenv("LANTREVO_DRIVE_C", QByteArray::fromStdString((home / "nada").string()));
    f.form->onExportClicked();
    QCOMPARE(f.dialogs.errors.size(), 2);
    QVERIFY2(
        f.dialogs.errors[1].endsWith("Corrija la variable LANTREVO_DRIVE_C (la carpeta drive_c de Wine que "
                                     "tiene MTEMP), o quítela."),
        qPrintable(f.dialogs.errors[1]));
    QCOMPARE(f.dialogs.directoryRequests, 1);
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

void MainWindowTest::messageAndErrorBoxes() {
    TempDir dir;
    MainWindow form({}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"));
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };
    auto answer = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            auto* box = openDialog<QMessageBox>();
            if (!box) return;
            seen = {box->windowTitle(), box->text(), box->icon(), {}};
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            box->buttons().front()->click();
        });
    };

    Seen message;
    answer(message);
    form.showMessage("Proceso finalizado");
    QCOMPARE(message.caption, "Lantrevo");
    QCOMPARE(message.text, "Proceso finalizado");
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QStringList{"Aceptar"});

    Seen error;
    answer(error);
    form.showError("Falta la columna COD en ASIGNOMT");
    QCOMPARE(error.caption, "Lantrevo");
    QCOMPARE(error.text, "Falta la columna COD en ASIGNOMT.");
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons.size(), 1);
}

// An export through the window: "Proceso finalizado" offers the run's
// report, which is saved where the person says, beside the document at
// first; a cancelled dialog saves nothing, and a failed save says why.
void MainWindowTest::finishedRunOffersItsReportToSave() {
    Fixture f({});
    const std::filesystem::path exchange = f.dir / "MTEMP";
    std::filesystem::create_directory(exchange);
    f.form->session().exchangeOverride = exchange;
    const std::filesystem::path document = f.dir / "SAGA" / "centro.xml";
    std::filesystem::create_directories(document.parent_path());
    std::filesystem::copy_file(std::string(LANTREVO_TEST_DATA) + "/export/report-school.xml", document);
    const QString expected = QString::fromStdString(lantrevo::checkExport(document).conversion.text());
    QVERIFY(expected.startsWith("Informe de la conversión: 20 avisos\n"));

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
    QCOMPARE(f.dialogs.reports, QStringList{expected});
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
    f.form->onExportClicked();
    QCOMPARE(f.dialogs.messages, QStringList{"Proceso finalizado"});
    QCOMPARE(f.dialogs.reports, QStringList{QString()});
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

void MainWindowTest::reportBoxShowsTheDetailsAndStaysOpenWhileSaving() {
    TempDir dir;
    SaveReportAs dialogs;
    dialogs.answer = qpath(dir / "informe.txt");
    MainWindow form({}, qpath(dir / "Merivane.ini"), qpath(dir / "SAGA.chm"), &dialogs);
    lantrevo::ConversionReport report;
    report.cutText({lantrevo::ElementKind::Room, "L1", "Aula Roja"}, "AULAT", "NOMBRE", "Aula Roja", 4);

    struct Seen {
        QString caption, text, details;
        QStringList buttons;
        bool openAfterSave = false;
    };
    auto answer = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            auto* box = openDialog<QMessageBox>();
            if (!box) return;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.details = box->detailedText();
            QAbstractButton* ok = nullptr;
            QAbstractButton* save = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                seen.buttons << button->text();
                if (button->text() == "Aceptar") ok = button;
                if (button->objectName() == "saveReportButton") save = button;
            }
            if (save) {
                save->click();
                QCoreApplication::processEvents();
                seen.openAfterSave = box->isVisible();
            }
            if (ok) ok->click();
        });
    };

    Seen withReport;
    answer(withReport);
    form.showFinished("Proceso finalizado", report);
    QCOMPARE(withReport.caption, "Lantrevo");
    QCOMPARE(withReport.text, "Proceso finalizado");
    QCOMPARE(withReport.details, QString::fromStdString(report.text()));
    QVERIFY2(withReport.buttons.contains("Aceptar") && withReport.buttons.contains("Guardar informe…"),
             qPrintable(withReport.buttons.join('|')));
    // Qt's own button for the details comes third.
    QCOMPARE(withReport.buttons.size(), 3);
    QVERIFY(withReport.openAfterSave);
    QCOMPARE(dialogs.requests, 1);
    QCOMPARE(QString::fromStdString(lantrevo::test::readFile(dir / "informe.txt")),
             QString::fromStdString(report.text()));

    // Nothing to report: the plain box of old.
    Seen plain;
    answer(plain);
    form.showFinished("Proceso finalizado", lantrevo::ConversionReport());
    QCOMPARE(plain.text, "Proceso finalizado");
    QCOMPARE(plain.details, QString());
    QCOMPARE(plain.buttons, QStringList{"Aceptar"});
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

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
