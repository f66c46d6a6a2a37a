#include "app/Dialogs.h"

#include "app/ReportWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <cstdio>
#include <memory>

namespace lantrevo {

namespace {

const QString kCaption = QStringLiteral("Lantrevo");

// Qt's file model words sizes and dates in the system's locale, English
// unless the environment names another; here they are Spanish, as the rest
// of the dialog is.
class SpanishFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        enum Column { Name, Size, Type, Modified };
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == Size || index.column() == Modified)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == Modified)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (!files->isDir(source)) return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog, whose words come from Qt's translations (a desktop's
// dialog speaks the desktop's language), with its dates and sizes in Spanish.
void prepareFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new SpanishFileModel(&dialog));
}

std::optional<QString> chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

// A box of the program's own, named for tests, whose "Aceptar" both Enter and
// Escape press.
std::unique_ptr<QMessageBox> newBox(QWidget* parent, QMessageBox::Icon icon, const QString& name,
                                    const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, kCaption, text, QMessageBox::NoButton, parent);
    box->setObjectName(name);
    QPushButton* ok = box->addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

// Every button of a message box closes it; one added here does what it is
// connected to over the box, which is still there, to close, afterwards.
QPushButton* addKeepingButton(QMessageBox& box, const QString& text, const char* name) {
    QPushButton* button = box.addButton(text, QMessageBox::ActionRole);
    button->setObjectName(QString::fromLatin1(name));
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    return button;
}

void fitCaption(QMessageBox& box) {
    // A message box sizes itself to its contents and ignores a minimum
    // width; a row of its own layout that is that wide holds it open.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(kMessageBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Setting a box's texts rebuilds its layout, so the width goes in last.
void execBox(QMessageBox& box) {
    fitCaption(box);
    box.exec();
}

}  // namespace

std::optional<QString> WidgetDialogs::chooseFile(QWidget* parent, const QString& directory,
                                                 const QString& lastFile) {
    QFileDialog dialog(parent, QStringLiteral("Archivo XML"), directory, QStringLiteral("*.xml"));
    dialog.setObjectName(QStringLiteral("OpenDialogXML"));
    prepareFileDialog(dialog);
    // An open dialog that also accepts a name that does not exist: the run
    // itself reports a missing file.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (const QFileInfo last(lastFile); !lastFile.isEmpty() && last.absoluteDir().exists()) {
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    return chosenFile(dialog);
}

std::optional<QString> WidgetDialogs::chooseDirectory(QWidget* parent, const QString& title,
                                                      const QString& directory) {
    QFileDialog dialog(parent, title, directory);
    dialog.setObjectName(QStringLiteral("DirectoryDialog"));
    prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    return chosenFile(dialog);
}

void WidgetDialogs::message(QWidget* parent, const QString& text) {
    execBox(*newBox(parent, QMessageBox::NoIcon, QStringLiteral("MessageBox"), text));
}

bool WidgetDialogs::question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("yesButton"));
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("noButton"));
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    execBox(box);
    return box.clickedButton() == yes;
}

void WidgetDialogs::finished(QWidget* parent, const FinishedBox& finished) {
    const auto box = newBox(parent, QMessageBox::NoIcon, QStringLiteral("MessageBox"), finished.text);
    box->setInformativeText(finished.informative);
    QMessageBox* shown = box.get();
    if (finished.report) {
        QPushButton* open = addKeepingButton(*box, QStringLiteral("&Ver el informe..."), "showReportButton");
        QObject::connect(open, &QAbstractButton::clicked, shown, [shown, &finished] {
            ReportWindow window(*finished.report, finished.saveReport, shown);
            window.exec();
        });
    }
    if (finished.showTimetable) {
        QPushButton* timetable =
            addKeepingButton(*box, QStringLiteral("Ver &horario"), "showTimetableButton");
        QObject::connect(timetable, &QAbstractButton::clicked, shown,
                         [shown, &finished] { finished.showTimetable(shown); });
    }
    execBox(*box);
}

std::optional<QString> WidgetDialogs::chooseReportFile(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, QStringLiteral("Guardar informe"), QFileInfo(suggested).absolutePath(),
                       QStringLiteral("Texto (*.txt)"));
    dialog.setObjectName(QStringLiteral("ReportFileDialog"));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QFileInfo(suggested).fileName());
    return chosenFile(dialog);
}

void WidgetDialogs::error(QWidget* parent, const QString& text) {
    // Also on stderr: a host-started tool is often watched by nobody, and the
    // host's log is all that is left of the error.
    std::fprintf(stderr, "lantrevo: %s\n", text.toLocal8Bit().constData());
    execBox(*newBox(parent, QMessageBox::Critical, QStringLiteral("ErrorBox"), text));
}

}  // namespace lantrevo
