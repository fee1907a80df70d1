/*
 * Builds the on-screen coupon. TMatchDisplay stacks a bold heading row, then RowCount pairs of a
 * description label and a TMatchEntry, then a summary block whose labels are placed by hand rather
 * than by a layout. AddMatch fills rows in order and counts them in FShown. Clear hides every row
 * again and resets that count. Summary values are set and read by their TSummary index, so every
 * summary call must pass a line below SummaryCount.
 */
#include "betting/MatchDisplay.h"

#include "platform/Globals.h"
#include "settings/AppTextStrings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int SummaryLabelWidth = 160;

// Plain text format keeps team and league names from being read as rich text markup.
QLabel* NewLabel(QWidget* parent, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TMatchEntry::TMatchEntry(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < FLabels.size(); ++i) {
        FLabels[i] = NewLabel(this);
        // Labels 2 and 4 (home and away side) get stretch 1, so the two sides share the spare
        // width, and the trailing stretch keeps the rest packed to the left.
        row->addWidget(FLabels[i], i == 2 || i == 4 ? 1 : 0);
    }
    row->addStretch();
}

void TMatchEntry::SetTexts(const QString& number, const QString& blank, const QString& home,
                           const QString& away, const QString& tip, const QString& value) {
    // The list holds one text per label, in label order, with the " - " separator fixed at index
    // 3; it must stay LabelCount long, or the loop below reads past its end.
    const QStringList texts = {number, blank, home, QStringLiteral(" - "), away, tip, value};
    for (std::size_t i = 0; i < FLabels.size(); ++i)
        FLabels[i]->setText(texts[static_cast<int>(i)]);
    // The seventh label hides for an empty value and for "0"; a value such as "1.85" shows.
    FLabels[6]->setVisible(!value.isEmpty() && value != QLatin1String("0"));
}

void TMatchEntry::Clear() {
    for (QLabel* label : FLabels)
        label->clear();
    FLabels[6]->setVisible(false);
}

QStringList TMatchEntry::Texts() const {
    QStringList texts;
    for (QLabel* label : FLabels)
        texts << label->text();
    return texts;
}

TMatchDisplay::TMatchDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MatchDisplay"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* column = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    // The heading captions are display texts 16, 17, 21 and 22, and only the column of text 17
    // stretches.
    for (int n : {16, 17, 21, 22}) {
        QLabel* label = NewLabel(this, Texts().Text(n));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        heading->addWidget(label, n == 17 ? 1 : 0);
    }
    column->addLayout(heading);
    for (int i = 0; i < RowCount; ++i) {
        FDescriptions[static_cast<std::size_t>(i)] = NewLabel(this);
        FEntries[static_cast<std::size_t>(i)] = new TMatchEntry(this);
        column->addWidget(FDescriptions[static_cast<std::size_t>(i)]);
        column->addWidget(FEntries[static_cast<std::size_t>(i)]);
    }
    // The summary labels sit at fixed steps, as the counter staff know them.
    auto* summary = new QWidget(this);
    // The summary widget has no layout, so its height is reserved by hand: 36 + 17 × 5 = 121
    // pixels for the five lines.
    summary->setMinimumHeight(SummaryTop + SummaryStep * SummaryCount);
    const int captions[SummaryCount] = {24, 23, 219, 180, 218};
    for (int k = 0; k < SummaryCount; ++k) {
        FSummaryLabels[static_cast<std::size_t>(k)] = NewLabel(summary, Texts().Text(captions[k]));
        FSummaryValues[static_cast<std::size_t>(k)] = NewLabel(summary);
    }
    column->addWidget(summary);
    column->addStretch();
    // Clear hides the new rows and also gives the summary labels their first geometry; without it
    // they would all sit at the widget's origin.
    Clear();
}

void TMatchDisplay::Clear() {
    for (int i = 0; i < RowCount; ++i) {
        FDescriptions[static_cast<std::size_t>(i)]->clear();
        FDescriptions[static_cast<std::size_t>(i)]->hide();
        FEntries[static_cast<std::size_t>(i)]->Clear();
        FEntries[static_cast<std::size_t>(i)]->hide();
    }
    for (int k = 0; k < SummaryCount; ++k) {
        // Line k sits at 36 + 17k: stake at 36, selections at 53, stake tax at 70 and so on. The
        // caption spans x 0 to 160 and the value the next 160 pixels.
        const int top = SummaryTop + SummaryStep * k;
        FSummaryValues[static_cast<std::size_t>(k)]->clear();
        FSummaryLabels[static_cast<std::size_t>(k)]->setGeometry(0, top, SummaryLabelWidth, SummaryStep);
        FSummaryValues[static_cast<std::size_t>(k)]->setGeometry(SummaryLabelWidth, top, SummaryLabelWidth,
                                                                 SummaryStep);
    }
    FShown = 0;
}

bool TMatchDisplay::AddMatch(const QString& description, const QString& number, const QString& blank,
                             const QString& home, const QString& away, const QString& tip,
                             const QString& value) {
    // FShown is the index of the next free row, so once 20 rows are shown any further match is not
    // displayed.
    if (FShown >= RowCount)
        return false;
    const auto row = static_cast<std::size_t>(FShown++);
    FDescriptions[row]->setText(description);
    FDescriptions[row]->show();
    FEntries[row]->SetTexts(number, blank, home, away, tip, value);
    FEntries[row]->show();
    return true;
}

void TMatchDisplay::SetSummary(TSummary line, const QString& value) {
    // The enum value is used directly as the array index, so passing SummaryCount itself would be
    // out of range.
    FSummaryValues[static_cast<std::size_t>(line)]->setText(value);
}

QString TMatchDisplay::SummaryValue(TSummary line) const {
    return FSummaryValues[static_cast<std::size_t>(line)]->text();
}
