// Qt's own texts in the real dialogs read in Spanish once the program has
// loaded Qt's translations: the buttons and labels of the file dialog and of
// a message box with standard buttons.
#include "app/Dialogs.h"
#include "app/SpanishTranslations.h"
#include "tests/app/OpenDialog.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

    // The box that ends a run with a report: Qt names the button that shows
    // the report, and the save dialog's buttons are Qt's too.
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
        dialogs.messageWithReport(nullptr, "Proceso finalizado", "Informe", [](QWidget*) {});
        QCOMPARE(boxButtons, (QStringList{"Aceptar", "Guardar informe…", "Mostrar los detalles..."}));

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
