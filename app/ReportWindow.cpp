/*
 * Turns a ConversionReport into a ReportView of Qt strings with counts of lines by severity,
 * builds the summary line for the run's final message, and shows a view in a dialog. The dialog
 * folds every line once, at construction, into foldedLines_, which parallels view_.sections
 * section by section and line by line. showLines rebuilds the whole HTML body from those two
 * lists, first in the constructor and then whenever the search timer fires. Copy puts the full
 * text on the clipboard, and save hands the window to the caller's callback as the parent of its
 * dialogs.
 */
#include "app/ReportWindow.h"

#include "exchange/ConversionReport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

namespace lantrevo {

namespace {

// Past this many lines in all, the search waits for a pause in the typing
// instead of running at every key.
constexpr int kLinesSearchedAtOnce = 5000;
// The timer is single-shot and restarted on each keystroke, so past the line limit one search runs
// 250 ms after the last key; below it the interval is 0 and the search runs at the next turn of
// the event loop.
constexpr int kSearchDelayMs = 250;

// One character as the search compares it: lower case and without its
// accent, so that "nunez" finds "Núñez". One character gives one, so that a
// match found in folded text marks the same characters of the line.
QChar folded(QChar c) {
    // Only a canonical decomposition is followed, and only its first character, the base letter:
    // "ú" becomes "u" and "ñ" becomes "n". Case folding of a single QChar also yields a single
    // QChar, so the one-to-one length holds.
    if (c.decompositionTag() == QChar::Canonical) c = c.decomposition().at(0);
    return c.toCaseFolded();
}

// Same length as text, so index i of the folded string always belongs to character i of the
// original line.
QString folded(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) result[i] = folded(text[i]);
    return result;
}

// line as HTML, with every occurrence of needle (folded, not empty) marked.
QString markedHtml(const QString& line, const QString& foldedLine, const QString& needle) {
    // With nothing searched the line is only escaped.
    if (needle.isEmpty()) return line.toHtmlEscaped();
    QString html;
    qsizetype from = 0;
    // Each search starts after the previous match, so matches never overlap: "aa" in "aaa" is
    // marked once. For line "Núñez, Ana" and needle "nunez", the match is at 0, "Núñez" is wrapped
    // in the span, from becomes 5, the next search returns -1, and ", Ana" is appended.
    for (qsizetype at = foldedLine.indexOf(needle); at >= 0; at = foldedLine.indexOf(needle, from)) {
        // Each piece is escaped separately, so offsets count the raw characters and the span's own
        // markup is never escaped.
        html += line.mid(from, at - from).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:#ffe066\">") +
                line.mid(at, needle.size()).toHtmlEscaped() + QStringLiteral("</span>");
        from = at + needle.size();
    }
    return html + line.mid(from).toHtmlEscaped();
}

// The singular applies only when n is 1; zero takes the plural, as in "0 notas.".
QString plural(std::size_t n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace

ReportView reportViewOf(const ConversionReport& report) {
    ReportView view;
    view.text = QString::fromStdString(report.text());
    // The text opens with the summary line.
    view.heading = view.text.left(view.text.indexOf(QLatin1Char('\n')));
    for (const ReportSectionText& section : report.sections()) {
        ReportView::Section shown;
        shown.needsAttention = section.section == ReportSection::NeedsAttention;
        (shown.needsAttention ? view.needsAttention : view.others) += section.lines.size();
        shown.title = QString::fromStdString(section.title);
        shown.advice = QString::fromStdString(section.advice);
        shown.lines.reserve(static_cast<qsizetype>(section.lines.size()));
        for (const std::string& line : section.lines) shown.lines << QString::fromStdString(line);
        view.sections << std::move(shown);
    }
    return view;
}

// For example (0, 1) gives "Nada requiere su atención; el informe tiene 1 nota.", (1, 0) gives "1
// aviso requiere su atención.", and (2, 35) gives "2 avisos requieren su atención, y hay 35 notas
// más."; every case ends with the hint about "Ver el informe...".
QString reportSummary(std::size_t needsAttention, std::size_t others) {
    QString text;
    if (needsAttention == 0)
        text = QStringLiteral("Nada requiere su atención; el informe tiene ") +
               plural(others, "nota.", "notas.");
    else
        text = plural(needsAttention, "aviso requiere", "avisos requieren") + QStringLiteral(" su atención") +
               (others == 0 ? QStringLiteral(".")
                            : QStringLiteral(", y hay ") + plural(others, "nota más.", "notas más."));
    return text + QStringLiteral(" Léalo con «Ver el informe...».");
}

ReportWindow::ReportWindow(const ReportView& view, std::function<void(QWidget*)> save, QWidget* parent)
    : QDialog(parent), view_(view), save_(std::move(save)) {
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(QStringLiteral("Informe de la conversión"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // Section s of foldedLines_ must match view_.sections[s] line for line, because showLines
    // indexes both lists with the same s and i. lineCount sums every section and chooses the
    // search delay.
    int lineCount = 0;
    for (const ReportView::Section& section : view_.sections) {
        QStringList lines;
        lines.reserve(section.lines.size());
        for (const QString& line : section.lines) lines << folded(line);
        foldedLines_ << lines;
        lineCount += static_cast<int>(section.lines.size());
    }

    headingLabel_ = new QLabel(view_.heading, this);
    headingLabel_->setObjectName(QStringLiteral("reportHeading"));
    headingLabel_->setWordWrap(true);
    QFont bold = headingLabel_->font();
    bold.setBold(true);
    headingLabel_->setFont(bold);

    auto* searchLabel = new QLabel(QStringLiteral("&Buscar:"), this);
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(QStringLiteral("un nombre, un id, una tabla..."));
    searchField_->setClearButtonEnabled(true);
    // The "&" in the label makes Alt+B a shortcut, and the buddy sends the focus to the field.
    searchLabel->setBuddy(searchField_);
    matchesLabel_ = new QLabel(this);
    matchesLabel_->setObjectName(QStringLiteral("matchesLabel"));

    body_ = new QTextBrowser(this);
    body_->setObjectName(QStringLiteral("reportBody"));
    body_->setOpenLinks(false);

    copiedLabel_ = new QLabel(this);
    copiedLabel_->setObjectName(QStringLiteral("copiedLabel"));
    copyButton_ = new QPushButton(QStringLiteral("&Copiar todo"), this);
    copyButton_->setObjectName(QStringLiteral("copyReportButton"));
    copyButton_->setToolTip(QStringLiteral("Copia el informe entero al portapapeles"));
    saveButton_ = new QPushButton(QStringLiteral("&Guardar informe…"), this);
    saveButton_->setObjectName(QStringLiteral("saveReportButton"));
    closeButton_ = new QPushButton(QStringLiteral("Cerrar"), this);
    closeButton_->setObjectName(QStringLiteral("closeReportButton"));
    closeButton_->setDefault(true);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(searchField_, 1);
    searchRow->addWidget(matchesLabel_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(copiedLabel_, 1);
    buttonRow->addWidget(copyButton_);
    buttonRow->addWidget(saveButton_);
    buttonRow->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel_);
    layout->addLayout(searchRow);
    layout->addWidget(body_, 1);
    layout->addLayout(buttonRow);

    searchDelay_.setSingleShot(true);
    searchDelay_.setInterval(lineCount > kLinesSearchedAtOnce ? kSearchDelayMs : 0);
    connect(&searchDelay_, &QTimer::timeout, this, &ReportWindow::showLines);
    // start() on a running single-shot timer restarts it, so a burst of typing triggers only one
    // search.
    connect(searchField_, &QLineEdit::textChanged, &searchDelay_, qOverload<>(&QTimer::start));
    connect(copyButton_, &QPushButton::clicked, this, &ReportWindow::copyReport);
    // The window itself becomes the parent of any dialogs that save opens.
    connect(saveButton_, &QPushButton::clicked, this, [this] { save_(this); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);

    // For example, an available screen of 1280×720 allows up to 1152×648, so the window stays at
    // 900×600; on 1024×600 the limit is 921×540, giving 900×540.
    resize(900, 600);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableSize() * 9 / 10));
    // The first fill runs with an empty search, so every section shows up to its line limit.
    showLines();
    searchField_->setFocus();
}

void ReportWindow::showLines() {
    // The search text is trimmed and folded like the lines, so "  NUÑEZ " finds "Núñez".
    const QString needle = folded(searchField_->text().trimmed());
    QString html;
    int shownInAll = 0;
    int linesInAll = 0;
    for (qsizetype s = 0; s < view_.sections.size(); ++s) {
        const ReportView::Section& section = view_.sections[s];
        const QStringList& foldedLines = foldedLines_[s];
        QString items;
        int matching = 0;
        for (qsizetype i = 0; i < section.lines.size(); ++i) {
            if (!needle.isEmpty() && !foldedLines[i].contains(needle)) continue;
            // matching counts every hit, but only the first kShownLinesPerSection become items.
            // With 2500 hits, 2000 are listed and the note below reports 500 more.
            if (++matching <= kShownLinesPerSection)
                items += QStringLiteral("<li>") + markedHtml(section.lines[i], foldedLines[i], needle) +
                         QStringLiteral("</li>");
        }
        // Totals count matches, not listed items, so the label can read "2500 de 3000 líneas" even
        // when fewer lines are listed.
        shownInAll += matching;
        linesInAll += static_cast<int>(section.lines.size());
        const QString count = needle.isEmpty()
                                  ? QString::number(section.lines.size())
                                  : QStringLiteral("%1 de %2").arg(matching).arg(section.lines.size());
        // The title, the advice and the count are always shown, even for a section with no match;
        // only the list is omitted.
        html += QStringLiteral("<h3 style=\"color:%1\">%2 (%3)</h3>")
                    .arg(section.needsAttention ? QStringLiteral("#a00000") : QStringLiteral("#1d1d1d"),
                         section.title.toHtmlEscaped(), count);
        html += QStringLiteral("<p><i>") + section.advice.toHtmlEscaped() + QStringLiteral("</i></p>");
        if (matching > 0) html += QStringLiteral("<ul>") + items + QStringLiteral("</ul>");
        if (matching > kShownLinesPerSection)
            html += QStringLiteral(
                        "<p>… y %1 líneas más: búsquelas escribiendo arriba, o guarde el informe "
                        "para leerlo entero.</p>")
                        .arg(matching - kShownLinesPerSection);
    }
    // setHtml replaces the whole body on every search.
    body_->setHtml(html);
    if (needle.isEmpty())
        matchesLabel_->clear();
    else if (shownInAll == 0)
        matchesLabel_->setText(QStringLiteral("Ninguna línea lo contiene"));
    else
        matchesLabel_->setText(QStringLiteral("%1 de %2 líneas").arg(shownInAll).arg(linesInAll));
}

void ReportWindow::copyReport() {
    // The full text is copied regardless of any search, and the label stays set once shown.
    QGuiApplication::clipboard()->setText(view_.text);
    copiedLabel_->setText(QStringLiteral("Informe copiado: péguelo donde quiera."));
}

}  // namespace lantrevo
