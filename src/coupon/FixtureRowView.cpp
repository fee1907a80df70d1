/*
 * Places and fills the widgets of one shown row of a fixture list. TColumnCursor turns shares of
 * the row width into rectangles laid left to right, and TRowColumns::Coupon and Extras use it to
 * fix each control's place for the two kinds of row. A view builds its widgets once, lays them out
 * on every resize and copies a row's state into them in Bind. Input goes back through the handler
 * set as the row index, taken from the panel tag Bind sets, plus an outcome code or button tag.
 */
#include "coupon/FixtureRowView.h"

#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEvent.h"
#include "slip/BetEvent400.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

// Lays controls out left to right, each a gap after the previous one ends.
class TColumnCursor {
public:
    // Controls are two pixels shorter than the row: at height 24 each is 22 tall.
    TColumnCursor(int width, int rowHeight) : FWidth(width), FHeight(rowHeight - 2) {}

    // Truncates: share 0.06 gives 60 at width 1000 and 59 at width 990.
    int Share(double share) const { return static_cast<int>(share * FWidth); }
    // A label or button: one pixel below the top.
    QRect Next(double share, int gap = 2) { return Take(Share(share), 1, gap); }
    // A check box: at the top.
    QRect NextBox(double share) { return Take(Share(share), 0, 2); }
    // Runs from a gap after the last control to the row's right edge: after a control ending at
    // 847 in a 1000-wide row it spans 849 to 1000; it is 0 wide when the columns already overrun.
    QRect Rest() { return Take(std::max(0, FWidth - FX - 2), 1, 2); }

private:
    QRect Take(int width, int top, int gap) {
        // The first control sits at x 2 whatever its gap; each later one starts gap pixels after
        // FX, where the one before ended.
        const int left = FFirst ? 2 : FX + gap;
        FFirst = false;
        FX = left + width;
        return QRect(left, top, width, FHeight);
    }

    int FWidth;
    int FHeight;
    int FX = 0;
    bool FFirst = true;
};

void StyleLabel(QLabel* label, const QColor& background, const QColor& text, bool bold, Qt::Alignment align) {
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void Show(QLabel* label, const TRowLabelState& state) {
    if (label->text() != state.Text)
        label->setText(state.Text);
    label->setVisible(state.Visible);
    label->setEnabled(state.Enabled);
}

// The narrow min-acc column holds "Single" or "Min. 3" in the server's words: the text shrinks to the
// column rather than being cut, down to a size still readable at the counter.
void FitToWidth(QLabel* label, int basePointSize) {
    // Tries each point size from the base down to 6 and keeps the first whose text fits the label
    // width less 2, or 6 if none fits; starting from the base each time lets a shorter text grow
    // back.
    QFont font = label->font();
    const int room = label->width() - 2;
    for (int size = basePointSize; size >= 6; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= room || size == 6)
            break;
    }
    // Bind and every layout pass call this, so the font is replaced only when the size found
    // changes.
    if (font != label->font())
        label->setFont(font);
}

void Show(TFixSelectBox* box, const TRowBoxState& state) {
    // Blocking signals keeps the state applied here, setChecked above all, from reaching connected
    // slots as if the user had changed the box.
    const QSignalBlocker block(box);
    box->ObjectId = state.ObjectId;
    box->OutcomeTag = state.OutcomeTag;
    if (box->text() != state.Caption)
        box->setText(state.Caption);
    box->setChecked(state.Checked);
    box->setEnabled(state.Enabled);
    box->setVisible(state.Visible);
    // Locked outcomes show silver and every other box white, over the row's stripe colour.
    box->SetColour(state.Locked ? FixtureColours::Silver : QColor(Qt::white));
}

void Show(QPushButton* button, const TRowButtonState& state) {
    // The extra button's click handler reads this property back.
    button->setProperty("Tag", state.Tag);
    button->setEnabled(state.Enabled);
    button->setVisible(state.Visible);
}

} // namespace

// At width 1000, height 24: code 2–62, "+" 64–104, name 106–486, boxes 80 wide from 488, 570 and
// 652, min-acc from 734, CS 766 and HF 807 (a one-pixel gap), both 40 wide, kick-off from 849 to
// the edge.
TRowColumns TRowColumns::Coupon(int width, int rowHeight) {
    TColumnCursor c(width, rowHeight);
    TRowColumns r;
    r.Code = c.Next(0.06);
    r.Extra = c.Next(0.04);
    r.Name = c.Next(0.38);
    r.Home = c.NextBox(0.08);
    r.Draw = c.NextBox(0.08);
    r.Away = c.NextBox(0.08);
    r.MinAcc = c.Next(0.03);
    r.Cs = c.Next(0.04);
    r.Hf = c.Next(0.04, 1);
    r.Kickoff = c.Rest();
    return r;
}

// No "+", CS, HF or kick-off column; the shares add up to 0.97 and nothing stretches to the right
// edge.
TRowColumns TRowColumns::Extras(int width, int rowHeight) {
    TColumnCursor c(width, rowHeight);
    TRowColumns r;
    r.Code = c.Next(0.06);
    r.Name = c.Next(0.32);
    r.HomeOdds = c.Next(0.18);
    r.Home = c.NextBox(0.05);
    r.DrawOdds = c.Next(0.05);
    r.Draw = c.NextBox(0.05);
    r.AwayOdds = c.Next(0.18);
    r.Away = c.NextBox(0.05);
    r.MinAcc = c.Next(0.03);
    return r;
}

// handlers is held by reference, so the handler set must outlive the view.
TFixtureRowView::TFixtureRowView(QWidget* parent, bool coupon, const TRowViewHandlers& handlers)
    : TFixPanel(parent), FCoupon(coupon), FHandlers(handlers) {
    setObjectName(QStringLiteral("Panel"));
    CodeLabel = MakeLabel(this, "CodeLabel");
    StyleLabel(CodeLabel, Qt::yellow, Qt::blue, true, Qt::AlignHCenter);
    NameLabel = MakeLabel(this, "NameLabel");
    StyleLabel(NameLabel, Qt::white, Qt::black, false, Qt::AlignLeft);
    MinAccLabel = MakeLabel(this, "MinAccLabel");
    StyleLabel(MinAccLabel, Qt::yellow, FixtureColours::Navy, true, Qt::AlignHCenter);
    // Taken before any fitting, so FitToWidth always starts from the label's own size.
    FMinAccPointSize = MinAccLabel->font().pointSize();
    HomeBox = MakeBox(OutcomeCodes::Home, "HomeBox");
    DrawBox = MakeBox(OutcomeCodes::Draw, "DrawBox");
    AwayBox = MakeBox(OutcomeCodes::Away, "AwayBox");
    HomeOddsLabel = MakeLabel(this, "HomeOddsLabel");
    DrawOddsLabel = MakeLabel(this, "DrawOddsLabel");
    AwayOddsLabel = MakeLabel(this, "AwayOddsLabel");
    for (QLabel* label : {HomeOddsLabel, DrawOddsLabel, AwayOddsLabel})
        StyleLabel(label, Qt::white, Qt::blue, true, Qt::AlignRight);
    // Only coupon views create these four; the odds labels exist in both kinds but are placed only
    // in extras views.
    if (coupon) {
        ExtraButton = MakeButton(QStringLiteral("+"), "ExtraButton");
        CsButton = MakeButton(QStringLiteral("CS"), "CsButton");
        HfButton = MakeButton(QStringLiteral("HF"), "HfButton");
        KickoffLabel = MakeLabel(this, "KickoffLabel");
        StyleLabel(KickoffLabel, Qt::white, Qt::black, false, Qt::AlignHCenter);
        // CS and HF report the fixed tags 3 and 5; "+" reports the Tag property Bind last stored,
        // the fixture id or 0.
        connect(CsButton, &QPushButton::clicked, this, [this] {
            if (FHandlers.CsHfClicked)
                FHandlers.CsHfClicked(RowIndex(), TFixtureEvent::CsTag);
        });
        connect(HfButton, &QPushButton::clicked, this, [this] {
            if (FHandlers.CsHfClicked)
                FHandlers.CsHfClicked(RowIndex(), TFixtureEvent::HfTag);
        });
        connect(ExtraButton, &QPushButton::clicked, this, [this] {
            if (FHandlers.ExtraClicked)
                FHandlers.ExtraClicked(RowIndex(), ExtraButton->property("Tag").toInt());
        });
    }
}

TFixSelectBox* TFixtureRowView::MakeBox(int tag, const char* name) {
    auto* box = new TFixSelectBox(tag, this);
    box->setObjectName(QLatin1String(name));
    box->SetColour(Qt::white);
    // RowIndex is read when the event arrives, so a re-bound view reports the row it now shows.
    box->OnMouseDown = [this, tag] {
        if (FHandlers.BoxDown)
            FHandlers.BoxDown(RowIndex(), tag);
    };
    box->OnMouseUp = [this, tag] {
        if (FHandlers.BoxUp)
            FHandlers.BoxUp(RowIndex(), tag);
    };
    connect(box, &QCheckBox::clicked, this, [this, tag](bool checked) {
        if (FHandlers.BoxClicked)
            FHandlers.BoxClicked(RowIndex(), tag, checked);
    });
    return box;
}

QPushButton* TFixtureRowView::MakeButton(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

TFixSelectBox* TFixtureRowView::Box(int outcomeTag) const {
    if (outcomeTag == OutcomeCodes::Draw)
        return DrawBox;
    if (outcomeTag == OutcomeCodes::Away)
        return AwayBox;
    return HomeBox;
}

QLabel* TFixtureRowView::OddsLabel(int outcomeTag) const {
    if (outcomeTag == OutcomeCodes::Draw)
        return DrawOddsLabel;
    if (outcomeTag == OutcomeCodes::Away)
        return AwayOddsLabel;
    return HomeOddsLabel;
}

void TFixtureRowView::Bind(const TBaseFixtureEvent& row) {
    SetTag(row.Index);
    // Even rows are money green and odd rows white: row 4 green, row 5 white.
    SetColour(row.Index % 2 == 0 ? FixtureColours::MoneyGreen : QColor(Qt::white));
    setEnabled(row.PanelEnabled);
    Show(CodeLabel, row.CodeLabel);
    Show(NameLabel, row.NameLabel);
    Show(MinAccLabel, row.MinAccLabel);
    // Refitted after the text is set, since the size found depends on it.
    FitToWidth(MinAccLabel, FMinAccPointSize);
    Show(HomeBox, row.HomeBox);
    Show(DrawBox, row.DrawBox);
    Show(AwayBox, row.AwayBox);
    Show(HomeOddsLabel, row.HomeOddsLabel);
    Show(DrawOddsLabel, row.DrawOddsLabel);
    Show(AwayOddsLabel, row.AwayOddsLabel);
    const auto* coupon = dynamic_cast<const TFixtureEvent*>(&row);
    // Coupon controls are filled only when this view built them and the row carries their states;
    // for any other row they are left as they were.
    if (!FCoupon || !coupon)
        return;
    Show(CsButton, coupon->CsButton);
    Show(HfButton, coupon->HfButton);
    Show(ExtraButton, coupon->ExtraButton);
    Show(KickoffLabel, coupon->KickoffLabel);
}

void TFixtureRowView::resizeEvent(QResizeEvent* event) {
    TFixPanel::resizeEvent(event);
    LayoutControls();
}

void TFixtureRowView::LayoutControls() {
    const TRowColumns c =
        FCoupon ? TRowColumns::Coupon(width(), height()) : TRowColumns::Extras(width(), height());
    CodeLabel->setGeometry(c.Code);
    NameLabel->setGeometry(c.Name);
    HomeBox->setGeometry(c.Home);
    DrawBox->setGeometry(c.Draw);
    AwayBox->setGeometry(c.Away);
    MinAccLabel->setGeometry(c.MinAcc);
    FitToWidth(MinAccLabel, FMinAccPointSize);
    // Extras views place the odds labels and stop before the coupon-only controls, which they
    // lack.
    if (!FCoupon) {
        HomeOddsLabel->setGeometry(c.HomeOdds);
        DrawOddsLabel->setGeometry(c.DrawOdds);
        AwayOddsLabel->setGeometry(c.AwayOdds);
        return;
    }
    ExtraButton->setGeometry(c.Extra);
    CsButton->setGeometry(c.Cs);
    HfButton->setGeometry(c.Hf);
    KickoffLabel->setGeometry(c.Kickoff);
}
