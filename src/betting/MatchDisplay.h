#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;

// One generated match on screen: number, a blank, home side, " - ", away side, the tip and a
// seventh value shown only when it says something.
class TMatchEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int LabelCount = 7;
    explicit TMatchEntry(QWidget* parent);
    void SetTexts(const QString& number, const QString& blank, const QString& home, const QString& away,
                  const QString& tip, const QString& value);
    void Clear();
    QStringList Texts() const;
    QLabel* Label(int i) const { return FLabels[static_cast<std::size_t>(i)]; }

private:
    std::array<QLabel*, LabelCount> FLabels{};
};

// The generated coupon on screen: a heading row, up to 20 match rows (a description line and an
// entry each) and the summary block of stake, selections, stake tax, gross stake and possible win.
class TMatchDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowCount = 20;
    enum TSummary { SumStake = 0, SumSelections, SumStakeTax, SumGrossStake, SumWin, SummaryCount };
    static constexpr int SummaryTop = 36;
    static constexpr int SummaryStep = 17;

    explicit TMatchDisplay(QWidget* parent);
    // Hides every row, empties its texts and the summary values and stacks the summary again.
    void Clear();
    // Shows the next free row; false when all rows are taken.
    bool AddMatch(const QString& description, const QString& number, const QString& blank,
                  const QString& home, const QString& away, const QString& tip, const QString& value);
    void SetSummary(TSummary line, const QString& value);
    QString SummaryValue(TSummary line) const;
    int ShownRows() const { return FShown; }
    QLabel* Description(int row) const { return FDescriptions[static_cast<std::size_t>(row)]; }
    TMatchEntry* Entry(int row) const { return FEntries[static_cast<std::size_t>(row)]; }
    QLabel* SummaryLabel(TSummary line) const { return FSummaryLabels[line]; }

private:
    std::array<QLabel*, RowCount> FDescriptions{};
    std::array<TMatchEntry*, RowCount> FEntries{};
    std::array<QLabel*, SummaryCount> FSummaryLabels{};
    std::array<QLabel*, SummaryCount> FSummaryValues{};
    int FShown = 0;
};
