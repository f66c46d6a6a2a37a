// The window and the command line must never drift apart: for the same
// document and the same timetabler answer they write byte-identical tables
// and documents.
#include "MainWindow.h"
#include "Process.h"
#include "ScriptedDialogs.h"
#include "SimulatedTimetabler.h"
#include "TempDir.h"

#include <QtTest>

#include <filesystem>

namespace fs = std::filesystem;
using namespace lantrevo;

class FrontEndsAgreeTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndCommandLineWriteTheSameBytes();
};

namespace {

const char* const kExported[] = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"};

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Runs one conversion through the real window, its dialog answered with doc.
void throughWindow(const fs::path& driveC, const fs::path& doc, bool exporting) {
    qputenv("LANTREVO_DRIVE_C", QByteArray::fromStdString(driveC.string()));
    test::ScriptedDialogs dialogs;
    dialogs.files.push_back(qpath(doc));
    MainWindow form({}, qpath(driveC / "Merivane.ini"), qpath(driveC / "SAGA.chm"), &dialogs);
    exporting ? form.onExportClicked() : form.onImportClicked();
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Proceso finalizado")});
}

void throughCommandLine(const fs::path& driveC, const fs::path& doc, const char* verb) {
    const auto r = test::runProcess({std::string(LANTREVO_BIN_DIR) + "/lantrevo-cli", verb,
                                     doc.string(), "--quiet"},
                                    {{"LANTREVO_DRIVE_C", driveC.string()}});
    QCOMPARE(r.exitStatus, 0);
    QCOMPARE(QString::fromStdString(r.err), QString());
}

}  // namespace

void FrontEndsAgreeTest::windowAndCommandLineWriteTheSameBytes() {
    test::TempDir tmp;
    const fs::path window = tmp / "window", cli = tmp / "cli";
    for (const fs::path& drive : {window, cli}) {
        fs::create_directories(drive / "MTEMP" / "SAGA");
        fs::copy_file(std::string(LANTREVO_TEST_DATA) + "/export/school-latin1.xml",
                      drive / "MTEMP" / "SAGA" / "escola.xml");
    }
    const fs::path doc = fs::path("MTEMP") / "SAGA" / "escola.xml";

    throughWindow(window, window / doc, true);
    throughCommandLine(cli, cli / doc, "export");
    for (const char* t : kExported) {
        const std::string file = std::string(t) + ".DBF";
        QCOMPARE(test::readFile(window / "MTEMP" / file), test::readFile(cli / "MTEMP" / file));
    }

    // One timetabler answer for both.
    test::placeLessons(window / "MTEMP");
    for (const char* t : {"DIASHORAST.DBF", "SOLUC.DBF"})
        fs::copy_file(window / "MTEMP" / t, cli / "MTEMP" / t, fs::copy_options::overwrite_existing);

    throughWindow(window, window / doc, false);
    throughCommandLine(cli, cli / doc, "import");
    QCOMPARE(test::readFile(window / doc), test::readFile(cli / doc));
    QVERIFY(test::readFile(window / doc).find("<time-tables>") != std::string::npos);
}

QTEST_MAIN(FrontEndsAgreeTest)
#include "FrontEndsAgreeTest.moc"
