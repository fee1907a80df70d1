/*
 * Builds the silver header row of a fixture list. Each column given to the constructor becomes a
 * bold label, either left-aligned or centred, and the default constructor supplies six of them.
 * LayoutColumns later sizes the labels from the same column rectangles the rows use
 * (TRowColumns::Extras), so each caption sits over the control it names. Labels are placed in
 * construction order, so the caption list and the rectangle list must stay in the same order.
 */
#include "coupon/BaseFixtureSelectionHeader.h"

#include "coupon/FixtureRowView.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"

#include <QLabel>

TBaseFixtureSelectionHeader::TBaseFixtureSelectionHeader(QWidget* parent)
    : TBaseFixtureSelectionHeader(parent, {{QStringLiteral(" Code"), false},
                                           {Spaced(453), false},
                                           {Spaced(64), true},
                                           {Spaced(63), true},
                                           {Spaced(6), true},
                                           {QStringLiteral("M"), true}}) {}

QString TBaseFixtureSelectionHeader::Spaced(int n) {
    return u' ' + Worded(n);
}

QString TBaseFixtureSelectionHeader::Worded(int n) {
    return Texts().Text(n);
}

TBaseFixtureSelectionHeader::TBaseFixtureSelectionHeader(QWidget* parent,
                                                         std::initializer_list<TColumn> columns)
    : TFixPanel(parent) {
    setObjectName(QStringLiteral("Header"));
    SetColour(FixtureColours::Silver);
    for (const TColumn& column : columns) {
        auto* label = new QLabel(column.Caption, this);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setAlignment((column.Centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        FLabels.push_back(label);
    }
}

void TBaseFixtureSelectionHeader::PlaceLabels(std::initializer_list<QRect> rects, int rowHeight) {
    size_t i = 0;
    for (QRect rect : rects) {
        // Rectangles beyond the last label are ignored. If there are fewer rectangles than labels,
        // the remaining labels keep their old geometry.
        if (i >= FLabels.size())
            return;
        // Only the horizontal extent of each rectangle is kept; every label is forced to span the
        // full header height from the top.
        rect.setTop(0);
        rect.setHeight(rowHeight);
        FLabels[i++]->setGeometry(rect);
    }
}

void TBaseFixtureSelectionHeader::LayoutColumns(int width, int rowHeight) {
    const TRowColumns c = TRowColumns::Extras(width, rowHeight);
    // Each odds caption spans both the price cell and the box of its outcome, hence the united
    // rectangles. This gives six rectangles for the six default captions.
    PlaceLabels({c.Code, c.Name, c.HomeOdds.united(c.Home), c.DrawOdds.united(c.Draw),
                 c.AwayOdds.united(c.Away), c.MinAcc},
                rowHeight);
}
