// The window and the command line must never drift apart: for the same
// document and the same timetabler answer they write byte-identical tables
// and documents, under any locale.
#include "app/MainWindow.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Table.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/InstalledLocale.h"
#include "tests/support/Process.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TableFixture.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <filesystem>

namespace fs = std::filesystem;
using namespace lantrevo;

class FrontEndsAgreeTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndCommandLineWriteTheSameBytes();
    void intervalIdsFollowTheLocale_data();
    void intervalIdsFollowTheLocale();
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

void throughCommandLine(const fs::path& driveC, const fs::path& doc, const char* verb,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    env.emplace_back("LANTREVO_DRIVE_C", driveC.string());
    const auto r = test::runProcess(
        {std::string(LANTREVO_BIN_DIR) + "/lantrevo-cli", verb, doc.string(), "--quiet"}, env);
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

void FrontEndsAgreeTest::intervalIdsFollowTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("interval");
    QTest::newRow("C") << "C"
                       << "interval=\"i2.5\"";
    QTest::newRow("es_ES.UTF-8") << test::kSpanishLocale << "interval=\"i2,5\"";
}

// The window sets the process's locale (Qt does) and the command line reads
// only the environment; both write the separator that LC_ALL names.
void FrontEndsAgreeTest::intervalIdsFollowTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, interval);
    if (!test::isLocaleInstalled(qPrintable(locale)))
        LANTREVO_QTEST_MISSING("the locale es_ES.UTF-8 is not installed (scripts/install-deps.sh makes it)");

    test::TempDir tmp;
    const fs::path window = tmp / "window", cli = tmp / "cli";
    const fs::path doc = fs::path("MTEMP") / "SAGA" / "escola.xml";
    for (const fs::path& drive : {window, cli}) {
        fs::create_directories(drive / "MTEMP" / "SAGA");
        fs::copy_file(std::string(LANTREVO_TEST_DATA) + "/export/school-latin1.xml", drive / doc);
    }
    throughWindow(window, window / doc, true);
    test::placeLessons(window / "MTEMP");
    // The first lesson on a fractional period, as a half-session timetable
    // may place it.
    test::TableRows lessons;
    {
        Table soluc(window / "MTEMP", "SOLUC", Table::Access::Shared);
        soluc.open();
        std::vector<Table::Column> columns;
        for (const ColumnDef& c : test::solutionColumns()) columns.push_back(soluc.column(c.name));
        for (const auto& lesson : soluc.rows()) {
            std::vector<std::string> row;
            for (const Table::Column column : columns) row.push_back(lesson.text(column));
            lessons.push_back(row);
        }
    }
    QVERIFY(!lessons.empty());
    lessons[0][5] = "2.5";
    test::writeTable(window / "MTEMP", "SOLUC", test::solutionColumns(), lessons);
    for (const char* t :
         {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "GRUPOST.DBF", "DIASHORAST.DBF", "SOLUC.DBF"})
        fs::copy_file(window / "MTEMP" / t, cli / "MTEMP" / t, fs::copy_options::overwrite_existing);

    {
        const test::ScopedEnv windowLocale("LC_ALL", locale.toStdString());
        throughWindow(window, window / doc, false);
    }
    throughCommandLine(cli, cli / doc, "import", {{"LC_ALL", locale.toStdString()}});

    const std::string windowDoc = test::readFile(window / doc);
    QCOMPARE(windowDoc, test::readFile(cli / doc));
    QVERIFY2(windowDoc.find(interval.toStdString()) != std::string::npos, qPrintable(interval));
}

QTEST_MAIN(FrontEndsAgreeTest)
#include "FrontEndsAgreeTest.moc"
