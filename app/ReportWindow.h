// The conversion report in a window of its own, opened from the message that
// ends a run: one part per section (its title, its advice and its lines), a
// search that keeps the lines that hold what is typed and marks it, and
// buttons that copy the whole report and save it.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace lantrevo {

class ConversionReport;

// A report as the window shows it.
struct ReportView {
    struct Section {
        bool needsAttention = false;
        QString title;
        QString advice;
        QStringList lines;
    };
    // The report's first line: how many lines each section has.
    QString heading;
    // Most serious first; sections without lines are left out.
    QList<Section> sections;
    // The whole report, as it is copied and saved.
    QString text;
    // How many lines need the person's attention, and how many do not.
    std::size_t needsAttention = 0;
    std::size_t others = 0;
};

ReportView reportViewOf(const ConversionReport& report);

// What the message that ends a run says of its report, under "Proceso
// finalizado": "2 avisos requieren su atención, y hay 35 notas más." and
// where to read them.
QString reportSummary(std::size_t needsAttention, std::size_t others);

class ReportWindow : public QDialog {
    Q_OBJECT

public:
    // view: the report, which must outlive the window (it is not copied,
    // and may be large); save: saves it, with the window as the parent of
    // its dialogs.
    ReportWindow(const ReportView& view, std::function<void(QWidget*)> save, QWidget* parent = nullptr);

    // A section shows at most this many lines at a time; a search finds the
    // rest, and copy and save take them all.
    static constexpr int kShownLinesPerSection = 2000;

private:
    void showLines();
    void copyReport();

    const ReportView& view_;
    std::function<void(QWidget*)> save_;
    // Folded once for the search: lower case, without accents.
    QList<QStringList> foldedLines_;
    QTimer searchDelay_;

    QLabel* headingLabel_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QLabel* matchesLabel_ = nullptr;
    QTextBrowser* body_ = nullptr;
    QLabel* copiedLabel_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace lantrevo
