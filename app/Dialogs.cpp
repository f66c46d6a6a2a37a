#include "app/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace lantrevo {

namespace {

const QString kCaption = QStringLiteral("Lantrevo");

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

}  // namespace

std::optional<QString> WidgetDialogs::chooseFile(QWidget* parent, const QString& directory,
                                                 const QString& lastFile) {
    QFileDialog dialog(parent, QStringLiteral("Archivo XML"), directory, QStringLiteral("*.xml"));
    dialog.setObjectName(QStringLiteral("OpenDialogXML"));
    // An open dialog that also accepts a name that does not exist: the run
    // itself reports a missing file.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (const QFileInfo last(lastFile); !lastFile.isEmpty() && last.absoluteDir().exists()) {
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QString> WidgetDialogs::chooseDirectory(QWidget* parent, const QString& title,
                                                      const QString& directory) {
    QFileDialog dialog(parent, title, directory);
    dialog.setObjectName(QStringLiteral("DirectoryDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

void WidgetDialogs::message(QWidget* parent, const QString& text) {
    newBox(parent, QMessageBox::NoIcon, QStringLiteral("MessageBox"), text)->exec();
}

void WidgetDialogs::messageWithReport(QWidget* parent, const QString& text, const QString& report,
                                      const std::function<void(QWidget*)>& save) {
    const auto box = newBox(parent, QMessageBox::NoIcon, QStringLiteral("MessageBox"), text);
    QPushButton* saveButton = box->addButton(QStringLiteral("Guardar informe…"), QMessageBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("saveReportButton"));
    // Every button of a message box closes it; this one saves and leaves the
    // box open, so that the report can still be read, or saved again.
    QObject::disconnect(saveButton, &QAbstractButton::clicked, nullptr, nullptr);
    QMessageBox* shown = box.get();
    QObject::connect(saveButton, &QAbstractButton::clicked, shown, [shown, &save] { save(shown); });
    box->setDetailedText(report);
    box->exec();
}

std::optional<QString> WidgetDialogs::chooseReportFile(QWidget* parent, const QString& suggested) {
    QFileDialog dialog(parent, QStringLiteral("Guardar informe"), QFileInfo(suggested).absolutePath(),
                       QStringLiteral("Texto (*.txt)"));
    dialog.setObjectName(QStringLiteral("ReportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

void WidgetDialogs::error(QWidget* parent, const QString& text) {
    // Also on stderr: a host-started tool is often watched by nobody, and the
    // host's log is all that is left of the error.
    std::fprintf(stderr, "lantrevo: %s\n", text.toLocal8Bit().constData());
    newBox(parent, QMessageBox::Critical, QStringLiteral("ErrorBox"), text)->exec();
}

}  // namespace lantrevo
