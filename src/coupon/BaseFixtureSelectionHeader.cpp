#include "coupon/BaseFixtureSelectionHeader.h"

#include "coupon/FixtureRowView.h"

#include <QLabel>

TBaseFixtureSelectionHeader::TBaseFixtureSelectionHeader(QWidget* parent)
    : TBaseFixtureSelectionHeader(parent, {{" Code", false},
                                           {" Fixture/Offer type", false},
                                           {" Home", true},
                                           {" Draw", true},
                                           {" Away", true},
                                           {"M", true}}) {}

TBaseFixtureSelectionHeader::TBaseFixtureSelectionHeader(QWidget* parent,
                                                         std::initializer_list<TColumn> columns)
    : TFixPanel(parent) {
    setObjectName(QStringLiteral("Header"));
    SetColour(FixtureColours::Silver);
    for (const TColumn& column : columns) {
        auto* label = new QLabel(QString::fromLatin1(column.Caption), this);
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
        if (i >= FLabels.size())
            return;
        rect.setTop(0);
        rect.setHeight(rowHeight);
        FLabels[i++]->setGeometry(rect);
    }
}

void TBaseFixtureSelectionHeader::LayoutColumns(int width, int rowHeight) {
    const TRowColumns c = TRowColumns::Extras(width, rowHeight);
    PlaceLabels({c.Code, c.Name, c.HomeOdds.united(c.Home), c.DrawOdds.united(c.Draw),
                 c.AwayOdds.united(c.Away), c.MinAcc},
                rowHeight);
}
