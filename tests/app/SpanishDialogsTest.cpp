// Qt's own texts in the real dialogs read in Spanish once the program has
// loaded Qt's translations: the buttons and labels of the file dialogs, what
// they list (type, size, date) and of a message box with standard buttons.
#include "app/Dialogs.h"
#include "app/ReportWindow.h"
#include "app/SpanishTranslations.h"
#include "tests/app/OpenDialog.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using lantrevo::test::openDialog;

namespace {

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Button texts without the access-key marks.
QStringList buttonTexts(const QDialogButtonBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) texts << button->text().remove('&');
    texts.sort();
    return texts;
}

// Qt's English for the file dialogs' words, as it shows them when a
// translation lacks them.
const QSet<QString> kEnglish = {
    "Folder",
    "File Folder",
    "File",
    "Drive",
    "Unknown",
    "Shortcut",
    "Alias",
    "Look in:",
    "File name:",
    "Files of type:",
    "Directory:",
    "Directories",
    "Open",
    "Cancel",
    "Choose",
    "Save",
    "Back",
    "Forward",
    "Parent Directory",
    "Create New Folder",
    "List View",
    "Detail View",
    "Name",
    "Size",
    "Type",
    "Date Modified",
    "Computer",
    "Rename",
    "Delete",
    "Show hidden files",
    "New Folder",
    "Recent Places",
    "Close",
};

// Every text the dialog shows, or shows on a hover or a right click: its
// title, labels, buttons and their tips, actions, choices, and the names,
// sizes, types and dates of what it lists.
QStringList textsOf(QFileDialog* dialog) {
    QStringList texts{dialog->windowTitle()};
    for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const QAction* action : dialog->findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    for (const QComboBox* combo : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                texts << model->index(row, column, view->rootIndex()).data().toString();
        }
    }
    for (QString& text : texts) text.remove('&');
    texts.removeAll(QString());
    return texts;
}

// The rows the dialog's detail view lists now: name, size, type, date.
QList<QStringList> listedRows(QFileDialog* dialog) {
    QList<QStringList> rows;
    const auto* view = dialog->findChild<QAbstractItemView*>("treeView");
    if (!view || !view->model()) return rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << model->index(row, column, view->rootIndex()).data().toString();
        rows << cells;
    }
    return rows;
}

}  // namespace

class SpanishDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lantrevo::installSpanishTranslations(*QCoreApplication::instance())); }

    void fileDialogSpeaksSpanish() {
        lantrevo::test::TempDir dir;
        lantrevo::WidgetDialogs dialogs;
        QStringList buttons;
        QString lookIn, fileName, fileType;
        QTimer::singleShot(0, [&] {
            auto* dialog = openDialog<QFileDialog>();
            if (!dialog) return;
            buttons = buttonTexts(dialog->findChild<QDialogButtonBox*>("buttonBox"));
            lookIn = dialog->findChild<QLabel*>("lookInLabel")->text().remove('&');
            fileName = dialog->findChild<QLabel*>("fileNameLabel")->text().remove('&');
            fileType = dialog->findChild<QLabel*>("fileTypeLabel")->text().remove('&');
            dialog->reject();
        });
        QCOMPARE(dialogs.chooseFile(nullptr, qpath(dir.path()), {}), std::nullopt);
        QCOMPARE(buttons, (QStringList{"Abrir", "Cancelar"}));
        QCOMPARE(lookIn, "Ver en:");
        QCOMPARE(fileName, "Nombre de fichero:");
        QCOMPARE(fileType, "Ficheros de tipo:");
    }

    void folderDialogSpeaksSpanish() {
        lantrevo::test::TempDir dir;
        lantrevo::WidgetDialogs dialogs;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* dialog = openDialog<QFileDialog>();
            if (!dialog) return;
            buttons = buttonTexts(dialog->findChild<QDialogButtonBox*>("buttonBox"));
            dialog->reject();
        });
        QCOMPARE(dialogs.chooseDirectory(nullptr, "Unidad C", qpath(dir.path())), std::nullopt);
        QCOMPARE(buttons, (QStringList{"Cancelar", "Seleccionar"}));
    }

    // The three file dialogs list a folder, a hidden folder and a file:
    // nothing they show is English, and the type, size and date of what they
    // list read in Spanish whatever the system's locale (here C).
    void fileDialogsShowNoEnglish_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("document") << 0;
        QTest::newRow("drive C") << 1;
        QTest::newRow("report") << 2;
    }

    void fileDialogsShowNoEnglish() {
        QFETCH(int, which);
        lantrevo::test::TempDir dir;
        std::filesystem::create_directories(dir / "Documentos");
        std::filesystem::create_directories(dir / ".wine");
        lantrevo::test::writeFile(dir / "centro.xml", "<document/>\n");
        lantrevo::test::writeFile(dir / "informe.txt", std::string(3000, 'x'));
        const QLocale spanish(QLocale::Spanish, QLocale::Spain);
        lantrevo::WidgetDialogs dialogs;
        QStringList texts;
        QList<QStringList> rows;
        QTimer::singleShot(0, [&] {
            auto* dialog = openDialog<QFileDialog>();
            if (!dialog) return;
            // The folder is read in the background: wait for its rows and their details.
            QTest::qWaitFor([&] {
                rows = listedRows(dialog);
                return !rows.isEmpty() && !rows.front().at(3).isEmpty();
            });
            texts = textsOf(dialog);
            dialog->reject();
        });
        if (which == 0) dialogs.chooseFile(nullptr, qpath(dir.path()), {});
        if (which == 1) dialogs.chooseDirectory(nullptr, "Unidad C", qpath(dir.path()));
        if (which == 2) dialogs.chooseReportFile(nullptr, qpath(dir / "informe.txt"));

        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts) QVERIFY2(!kEnglish.contains(text), qPrintable(text));
        QVERIFY(!rows.isEmpty());
        for (const QStringList& row : rows) {
            const QFileInfo file(qpath(dir / row[0].toStdString()));
            QCOMPARE(row[3], spanish.toString(file.lastModified(), QLocale::ShortFormat));
            QCOMPARE(row[2] == "Carpeta", file.isDir());
            if (file.isFile()) QCOMPARE(row[1], spanish.formattedDataSize(file.size()));
        }
        // The drive C dialog shows hidden folders, so that ~/.wine can be chosen.
        QStringList names;
        for (const QStringList& row : rows) names << row[0];
        if (which == 1) QCOMPARE(names.contains(".wine"), true);
    }

    // The box that ends an import with a report: the buttons that open the
    // report and the time-table are the program's, and the save dialog's
    // buttons are Qt's.
    void reportBoxAndItsSaveDialogSpeakSpanish() {
        lantrevo::test::TempDir dir;
        lantrevo::WidgetDialogs dialogs;
        QStringList boxButtons, saveButtons;
        QTimer::singleShot(0, [&] {
            auto* box = openDialog<QMessageBox>();
            if (!box) return;
            QAbstractButton* ok = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                boxButtons << button->text().remove('&');
                if (button->text() == "Aceptar") ok = button;
            }
            boxButtons.sort();
            if (ok) ok->click();
        });
        lantrevo::ReportView report;
        report.text = "Informe";
        lantrevo::FinishedBox finished;
        finished.text = "Proceso finalizado";
        finished.informative = "1 aviso requiere su atención.";
        finished.report = &report;
        finished.saveReport = [](QWidget*) {};
        finished.showTimetable = [](QWidget*) {};
        dialogs.finished(nullptr, finished);
        QCOMPARE(boxButtons, (QStringList{"Aceptar", "Ver el informe...", "Ver horario"}));

        QTimer::singleShot(0, [&] {
            auto* dialog = openDialog<QFileDialog>();
            if (!dialog) return;
            saveButtons = buttonTexts(dialog->findChild<QDialogButtonBox*>("buttonBox"));
            dialog->reject();
        });
        QCOMPARE(dialogs.chooseReportFile(nullptr, qpath(dir / "informe.txt")), std::nullopt);
        QCOMPARE(saveButtons, (QStringList{"Cancelar", "Guardar"}));
    }

    void standardButtonsSpeakSpanish() {
        QMessageBox box(QMessageBox::Question, "Lantrevo", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
        QStringList texts;
        for (QAbstractButton* button : box.buttons()) texts << button->text().remove('&');
        texts.sort();
        QCOMPARE(texts, (QStringList{"Aceptar", "No", "Sí"}));
    }
};

QTEST_MAIN(SpanishDialogsTest)
#include "SpanishDialogsTest.moc"
