/*
 * The coupon dialog in which an operator picks fixtures and places a bet. The left side lists
 * fixture sets and shows the slip listing, the totals line and the stake. The right side shows a
 * web page, a match fixture list, or winner events beside their competitors, above the action
 * buttons. FormShow, run on the first show only, reads the settings and loads the sets. Choosing a
 * set loads match fixtures or winner events, and each pick (outcome box, correct-score or
 * half/full dialog, extras dialog, competitor) goes into Slip, after which RenderSlip and
 * UpdateTotals refresh the coupon. Timer1 ticks every 500 ms and counts down the idle time;
 * RestartIdle resets the count, and when it runs out the coupon is cleared. FormClose runs once,
 * from close, done or the destructor.
 */
#include "coupon/SelectFixtures.h"

#include "betting/PlaceBet.h"
#include "coupon/BasePanel.h"
#include "coupon/CSHFDisplay.h"
#include "coupon/EventNumbers.h"
#include "coupon/FixtureEventList.h"
#include "coupon/FixtureSelectExtras.h"
#include "coupon/ScrollPanel.h"
#include "coupon/StakeKeyFilter.h"
#include "net/AgentBaseData.h"
#include "net/FormRequest.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/FormParts.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The idle countdown runs in these ticks, two per second.
constexpr int TickMs = 500;

QString T(int n) {
    return Texts().Text(n);
}

// Headings over the lists keep one height, whatever their text.
QLabel* MakeListHeader(QWidget* parent, const char* name) {
    QLabel* label = MakeHeader(parent, name);
    label->setMinimumHeight(28);
    return label;
}

// Each button keeps its tag as a "Tag" property and starts at the default terminal width and 48 px
// high.
QPushButton* MakeDesignButton(QWidget* parent, const char* name, int tag, bool enabled) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("Tag", tag);
    button->setEnabled(enabled);
    button->resize(TTerminalButton::DefaultWidth, 48);
    return button;
}

} // namespace

// Example: 3 picks, 2 required, odds 4.50, stake 10 and factor 0.95 give a return of 42.75 and
// enable Enter Bet. With 0 picks the odds read "0.00", there is no return part and the button
// stays off.
TCouponTotals TCouponTotals::Compute(int count, int required, const TOdds& totalOdds, double stake,
                                     double stakeFactor) {
    TCouponTotals totals;
    QString oddsPart = QStringLiteral("0.00");
    QString returnPart;
    if (count > 0) {
        oddsPart = totalOdds.GetText();
        const double potentialReturn = totalOdds.GetValue() * stake * stakeFactor;
        // A stake of 0 gives no return, so the line leaves out the return and Enter Bet stays
        // disabled whatever the count.
        if (potentialReturn > 0) {
            // Enter Bet needs both a positive return and at least the required number of picks.
            totals.EnterBetEnabled = count >= required;
            returnPart = QStringLiteral(", ") + T(264) + QStringLiteral(": ") +
                         TDFValueClass(potentialReturn, 3, 2).AsText();
        }
    }
    // The server's caption ends in a colon; the figure must not run into it.
    totals.Line = T(116) + QLatin1Char(' ') + QString::number(count) + QStringLiteral(", ") + T(117).trimmed() +
                  QLatin1Char(' ') + oddsPart + returnPart;
    return totals;
}

// Spaces inside each ", "-separated part become non-breaking, so the word-wrapped label breaks
// lines only between the parts.
QString TCouponTotals::ShownLine() const {
    const QString separator = QStringLiteral(", ");
    QStringList parts = Line.split(separator);
    for (QString& part : parts)
        part.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    return parts.join(separator);
}

double TCouponTotals::StakeFactorFromTax(const QString& storedTax) {
    // The stored tax is a percentage: "5" gives 1 − 0.05 = 0.95, so 5% comes off every potential
    // return.
    return 1.0 - TolerantStrToFloat(storedTax.trimmed()) / 100.0;
}

TF_SelectFixtures::TF_SelectFixtures(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_SelectFixtures"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(T(343));
    resize(1280, 800);
    BuildControls();
    // CoverButtons wraps buttons that BuildControls made, so it has to run second.
    CoverButtons();
    labFixSetHdr->setText(T(27));
    labCpnHdr->setText(T(90));
    panTotalSelection->setText(T(116) + QStringLiteral(" 0"));
    // The timer is only set up here; it first starts through RestartIdle or the failure path in
    // FormShow.
    Timer1.setInterval(TickMs);
    connect(&Timer1, &QTimer::timeout, this, &TF_SelectFixtures::Timer1Timer);
    // The wait cursor stays until FormShow has loaded the sets.
    setCursor(Qt::WaitCursor);
}

TF_SelectFixtures::~TF_SelectFixtures() {
    // The timer stops before teardown so that no tick runs while the lists are being freed.
    Timer1.stop();
    FormClose();
}

void TF_SelectFixtures::BuildControls() {
    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);

    auto* left = MakePanel(Splitter2, "panLeft");
    Splitter1 = new QSplitter(Qt::Vertical, left);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto* sets = MakePanel(Splitter1, "panSets");
    labFixSetHdr = MakeListHeader(sets, "labFixSetHdr");
    panFixtureSets = MakePanel(sets, "panFixtureSets");
    auto* setsColumn = new QVBoxLayout(sets);
    setsColumn->setContentsMargins(0, 0, 0, 0);
    setsColumn->addWidget(labFixSetHdr);
    setsColumn->addWidget(panFixtureSets, 1);

    panCoupon = MakePanel(Splitter1, "panCoupon");
    labCpnHdr = MakeListHeader(panCoupon, "labCpnHdr");
    panTotalSelection = new QLabel(panCoupon);
    panTotalSelection->setObjectName(QStringLiteral("panTotalSelection"));
    panTotalSelection->setWordWrap(true);
    memCoupon = new QPlainTextEdit(panCoupon);
    memCoupon->setObjectName(QStringLiteral("memCoupon"));
    memCoupon->setReadOnly(true);
    memCoupon->setLineWrapMode(QPlainTextEdit::NoWrap);
    memCoupon->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCoupon->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* couponColumn = new QVBoxLayout(panCoupon);
    couponColumn->setContentsMargins(0, 0, 0, 0);
    couponColumn->addWidget(labCpnHdr);
    couponColumn->addWidget(panTotalSelection);
    couponColumn->addWidget(memCoupon, 1);
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);
    // Sets and coupon share the left column 2:3 when resized, starting at 300 and 450 px.
    Splitter1->setSizes({300, 450});

    panBottom = MakePanel(left, "panBottom");
    labTotalStake = new QLabel(panBottom);
    labTotalStake->setObjectName(QStringLiteral("labTotalStake"));
    edTotalStake = new QLineEdit(panBottom);
    edTotalStake->setObjectName(QStringLiteral("edTotalStake"));
    edTotalStake->setMinimumHeight(40);
    // The filter is parented to the edit field and is deleted with it.
    edTotalStake->installEventFilter(new TStakeKeyFilter(edTotalStake));
    // Every edit updates the slip's stake and the totals, and counts as activity.
    connect(edTotalStake, &QLineEdit::textChanged, this, [this] { StakeChanged(); });
    auto* stakeRow = new QHBoxLayout(panBottom);
    stakeRow->addWidget(labTotalStake);
    stakeRow->addWidget(edTotalStake, 1);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(2, 2, 2, 2);
    leftColumn->addWidget(Splitter1, 1);
    leftColumn->addWidget(panBottom);

    panMainFixtures = MakePanel(Splitter2, "panMainFixtures");
    labFixHdr = MakeListHeader(panMainFixtures, "labFixHdr");
    auto* area = MakePanel(panMainFixtures, "panFixtureArea");
    CppWebBrowser1 = new TWebView(area);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    panMatchFixtures = MakePanel(area, "panMatchFixtures");
    panVinnerFixtures = MakePanel(area, "panVinnerFixtures");
    panVinnerComps = MakePanel(area, "panVinnerComps");
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    // The web view and the match list take the whole cell; the winner events and competitors split
    // it into two equal halves.
    grid->addWidget(CppWebBrowser1, 0, 0, 1, 2);
    grid->addWidget(panMatchFixtures, 0, 0, 1, 2);
    grid->addWidget(panVinnerFixtures, 0, 0);
    grid->addWidget(panVinnerComps, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // All three fixture panels start hidden, so only the web view shows until a set is chosen.
    panMatchFixtures->hide();
    panVinnerFixtures->hide();
    panVinnerComps->hide();

    panBottomRight = MakePanel(panMainFixtures, "panBottomRight");
    btnNumberSel = MakeDesignButton(panBottomRight, "btnNumberSel", 0, true);
    btnCpnCancel = MakeDesignButton(panBottomRight, "btnCpnCancel", TagClear, true);
    btnEnterBet = MakeDesignButton(panBottomRight, "btnEnterBet", TagEnterBet, false);
    btnClose = MakeDesignButton(panBottomRight, "btnClose", TagClose, true);
    auto* buttons = new QHBoxLayout(panBottomRight);
    buttons->addWidget(btnNumberSel);
    buttons->addStretch(1);
    buttons->addWidget(btnCpnCancel);
    buttons->addWidget(btnEnterBet);
    buttons->addWidget(btnClose);
    auto* rightColumn = new QVBoxLayout(panMainFixtures);
    rightColumn->setContentsMargins(2, 2, 2, 2);
    rightColumn->addWidget(labFixHdr);
    rightColumn->addWidget(area, 1);
    rightColumn->addWidget(panBottomRight);

    // When the form resizes, only the fixture side stretches and the left pane keeps its width.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({360, 920});
    connect(Splitter2, &QSplitter::splitterMoved, this, [this](int pos, int) { SplitterMoved(pos); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Splitter2);
}

void TF_SelectFixtures::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    btnEnterBet->setText(T(4));
    btnCpnCancel->setText(T(3));
    btnClose->setText(T(1));
    btnNumberSel->setText(T(389));
    // Each QPushButton is wrapped in a TTerminalButton, and its clicks arrive through setClick
    // rather than the QPushButton signal.
    EnterBetButton = new TTerminalButton(this, btnEnterBet, colour, TagEnterBet, false, true);
    ClearButton = new TTerminalButton(this, btnCpnCancel, colour, TagClear, false, true);
    CloseButton = new TTerminalButton(this, btnClose, colour, TagClose, false, true);
    NumberSelButton = new TTerminalButton(this, btnNumberSel, colour, 0, false, true);
    for (TTerminalButton* button : {EnterBetButton, ClearButton, CloseButton}) {
        const int tag = button->getTag();
        // The tag is captured by value, so each button calls ButtonClick with its own tag.
        button->setClick([this, tag] { ButtonClick(tag); });
    }
    NumberSelButton->setClick([this] { OpenEventNumbers(); });
    // Enter Bet stays off until UpdateTotals finds a qualifying coupon.
    EnterBetButton->setEnabled(false);
}

void TF_SelectFixtures::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FShown makes FormShow run only on the first show, so later shows keep the loaded state.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TF_SelectFixtures::FormShow() {
    ShowProgress();
    // Events are processed once so the progress display paints before the blocking network calls.
    Dialogs::ProcessMessages(1);
    Events = std::make_unique<TEventDataListClass>();
    RowHeight = TermSettings().FixEntryHeight();
    ScrollBarWidth = TermSettings().ScrollBarWidth();
    StakeFactor = TCouponTotals::StakeFactorFromTax(TermSettings().StakeTax());
    labTotalStake->setText(T(24) + QLatin1Char('(') + Session().Currency + QLatin1Char(')'));
    panMatchFixtures->hide();
    CppWebBrowser1->show();
    CppWebBrowser1->raise();
    // The text value is read as a whole number (0 when it is not one) and doubled into 500 ms
    // ticks: 60 gives 120 ticks, about 60 s. With 0 the countdown never reaches 1, so the idle
    // reset does not fire.
    IdleTicksStart = IdleTicks = 2 * StrToIntDef(T(204).trimmed(), 0);
    Timer1.setInterval(TickMs);
    OddsNotation = TermSettings().OddsType();
    // The vertical splitter's handle is as thick as a row, and at least 1 px.
    Splitter1->setHandleWidth(std::max(1, RowHeight));
    // LoadFixtureSets fails only when the post fails; then CloseOnTick makes the first timer tick
    // close the dialog after the message.
    if (LoadFixtureSets()) {
        CppWebBrowser1->Navigate(T(290));
        // The list is created only after the sets have loaded, and every row event is sent back to
        // this dialog by row index.
        FixtureList = new TFixtureEventList(
            this, panMatchFixtures, RowHeight, ScrollBarWidth,
            [this](int row, int tag) { BoxMouseDown(row, tag); },
            [this](int row, int tag) { BoxMouseUp(row, tag); },
            [this](int row, int tag) { BoxClick(row, tag); },
            [this](int row, int tag) { CsHfClick(row, tag); },
            [this](int row, int fixtureId) { ExtraClick(row, fixtureId); });
        labFixHdr->setText(T(18));
        setCursor(Qt::ArrowCursor);
        // SplitLeft records the left pane's starting width for SplitterMoved.
        SplitLeft = Splitter2->sizes().value(0);
    } else {
        CloseOnTick = true;
        Timer1.start(TickMs);
    }
    CloseProgress();
}

bool TF_SelectFixtures::LoadFixtureSets() {
    if (!PostToKey("LEAGUEURL")) {
        Dialogs::ShowMessage(T(384));
        return false;
    }
    RestartIdle();
    const TBaseStringList& reply = Connection().ReplyList();
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    // An empty set list still counts as success: the dialog stays open, with no list made.
    if (count == 0) {
        Dialogs::ShowMessage(T(66));
        return true;
    }
    // With the panel 360 wide and rows 30 high, w = 330, and the count column gets the larger of
    // 31 and five digits plus 6 px; the name column takes the rest minus 4.
    const int w = std::max(100, panFixtureSets->width() - RowHeight);
    // A tenth of the width, but never too narrow for a count of thousands of fixtures.
    const int countWidth =
        std::max(static_cast<int>(w * 0.1 - 2), fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 6);
    SetList = new TScrollPanel(this, 0, ScrollBarWidth, RowHeight, QStringList{T(18), T(16)},
                               {w - countWidth - 4, countWidth}, panFixtureSets);
    SetList->setObjectName(QStringLiteral("SetList"));
    for (int n = 1; n <= count; ++n) {
        const int number = reply.IntValue(QStringLiteral("LIGANUM"), n);
        // The specials set is left out of the list.
        if (number == SpecialsSet)
            continue;
        const int kind = StrToInt(reply.Value(QStringLiteral("EVENT_TYPE"), n));
        const int fixtures = StrToInt(reply.Value(QStringLiteral("FIXNUM"), n));
        SetList->AddRow({reply.Value(QStringLiteral("LIGANAME"), n), QString::number(fixtures)}, number, kind,
                        TOdds(), [this](TBasePanel& row) { ChooseFixtureSet(row); });
    }
    return true;
}

void TF_SelectFixtures::HideFixturePanels() {
    panVinnerFixtures->hide();
    panVinnerComps->hide();
    panMatchFixtures->hide();
}

void TF_SelectFixtures::FreeWinnerLists() {
    // Deleting through the pointers is a no-op when they are null, and each pointer clears itself
    // once its list is destroyed.
    delete CompetitorList.data();
    delete WinnerEventList.data();
}

void TF_SelectFixtures::ChooseFixtureSet(TBasePanel& row) {
    SetName = row.CellText(0);
    labFixHdr->setText(SetName);
    SetNumber = row.Id;
    const int kind = row.Kind;
    HideFixturePanels();
    // Earlier winner lists are freed whatever kind the new set is, so old competitors never show
    // beside a match set.
    FreeWinnerLists();
    CppWebBrowser1->hide();
    panMainFixtures->show();
    panMainFixtures->raise();
    // A set of any other kind hides all fixture panels and loads nothing.
    if (kind == MatchSetKind) {
        panMatchFixtures->show();
        panMatchFixtures->raise();
        LoadMatchFixtures();
    } else if (kind == WinnerSetKind) {
        LoadWinnerEvents();
    }
    RestartIdle();
}

void TF_SelectFixtures::SetLoadingButtons(bool enabled) {
    ClearButton->setEnabled(enabled);
    CloseButton->setEnabled(enabled);
}

void TF_SelectFixtures::LoadMatchFixtures() {
    // FixtureList exists only after the sets have loaded and until FormClose.
    if (!FixtureList)
        return;
    FixtureList->ScrollBox()->hide();
    ShowProgress(T(459));
    Dialogs::ProcessMessages(5);
    try {
        const bool sent = PostToKey("LLOFFERURL", {Pair("cat", SetNumber), Pair("oddstype", OddsNotation)});
        // The timer stays stopped while the rows are built; ChooseFixtureSet restarts it through
        // RestartIdle afterwards.
        Timer1.stop();
        if (!sent) {
            Dialogs::ShowMessage(T(384));
        } else {
            // Clear and Close are disabled while the list is rebuilt.
            SetLoadingButtons(false);
            const TBaseStringList& reply = Connection().ReplyList();
            if (reply.IntValue(QStringLiteral("ITEM_COUNT")) == 0) {
                Dialogs::ShowMessage(T(66));
            } else {
                FixtureList->ClearRows();
                FixtureList->ScrollBox()->show();
                Events->Clear();
                // n counts from 1, so the progress text shows n − 1 of count as done.
                Events->LoadFromReply(reply, SetNumber, OddsNotation, [](int n, int count) {
                    if (HasProgressMonitor())
                        ProgressMonitor().SetLogText(T(460).arg(n - 1).arg(count));
                    Dialogs::ProcessMessages(1);
                });
                FixtureList->AddMatchEvents(*Events, Slip);
                // The header shows the name from the reply, not the caption of the chosen row.
                const QString ligaName = reply.Value(QStringLiteral("LigaName")).trimmed();
                labFixHdr->setText(ligaName);
                FixtureList->FixtureSetName = ligaName;
            }
            FixtureList->ScrollBox()->show();
            SetLoadingButtons(true);
        }
    } catch (...) {
        // A damaged reply must not take the coupon down: the operator keeps the picks and can choose
        // another set.
    }
    CloseProgress();
}

void TF_SelectFixtures::LoadWinnerEvents() {
    const bool sent = PostToKey("SPURL", {Pair("bt", 2), Pair("cat", SetNumber)});
    Timer1.stop();
    if (!sent) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    labFixHdr->setText(SetName);
    SetLoadingButtons(false);
    const TBaseStringList& reply = Connection().ReplyList();
    // A single-column list of events, at least 50 px wide.
    WinnerEventList = new TScrollPanel(this, 0, ScrollBarWidth, RowHeight, T(27),
                                       std::max(50, panVinnerFixtures->width() - 5), panVinnerFixtures);
    WinnerEventList->setObjectName(QStringLiteral("WinnerEventList"));
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    // Each event row keeps FIXID as its Id, which becomes WinnerEventId when chosen.
    for (int n = 1; n <= count; ++n)
        WinnerEventList->AddRow({reply.Value(QStringLiteral("FIXNAME"), n)},
                                reply.IntValue(QStringLiteral("FIXID"), n), 0, TOdds(),
                                [this](TBasePanel& row) { ChooseWinnerEvent(row); });
    panVinnerFixtures->show();
    SetLoadingButtons(true);
}

void TF_SelectFixtures::ChooseWinnerEvent(TBasePanel& row) {
    WinnerEventName = row.CellText(0);
    WinnerEventId = row.Id;
    LoadCompetitors();
}

void TF_SelectFixtures::LoadCompetitors() {
    labFixHdr->setText(SetName);
    // The previous competitor list is deleted before the post, so a failed post leaves no
    // competitors showing.
    delete CompetitorList.data();
    const bool sent = PostToKey("SPURL", {Pair("cat", SetNumber), Pair("evid", WinnerEventId)});
    Timer1.stop();
    if (!sent) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    const TBaseStringList& reply = Connection().ReplyList();
    const int count = StrToInt(reply.Value(QStringLiteral("ITEM_COUNT")));
    const int w = std::max(100, panVinnerComps->width());
    // Names take 70%: with w = 400 and rows 30 high, the columns are 280 and 400 − 280 − 30 − 2 =
    // 88.
    const int nameWidth = static_cast<int>(w * 0.7);
    CompetitorList = new TScrollPanel(this, 0, ScrollBarWidth, RowHeight, QStringList{T(79), T(22)},
                                      {nameWidth, w - nameWidth - RowHeight - 2}, panVinnerComps);
    CompetitorList->setObjectName(QStringLiteral("CompetitorList"));
    for (int n = 1; n <= count; ++n) {
        const TOdds price = TOdds::ReadFromReply(reply, n, 0, OddsNotation);
        CompetitorList->AddRow({reply.Value(QStringLiteral("RES"), n), price.GetText()},
                               reply.IntValue(QStringLiteral("COMPID"), n), 0, price,
                               [this](TBasePanel& row) { PickCompetitor(row); });
    }
    // If the slip already holds a pick for this event, the row whose Id matches its ObjectId is
    // highlighted again.
    if (const TBetEvent400* held = Slip.FindByEventId(WinnerEventId)) {
        for (int i = 0; i < CompetitorList->RowCount(); ++i) {
            TBasePanel* row = CompetitorList->Row(i);
            if (row && row->Id == held->ObjectId) {
                CompetitorList->Highlight(*row);
                break;
            }
        }
    }
    panVinnerComps->show();
}

void TF_SelectFixtures::PickCompetitor(TBasePanel& row) {
    // The grid has already highlighted the clicked row, so a full slip shows the message and takes
    // the highlight back off.
    if (Slip.Count() >= TBetSlip400::MaxSelections) {
        Dialogs::ShowMessage(T(40));
        CompetitorList->UnHighlight(row);
        UpdateTotals();
        return;
    }
    // Each winner event allows one pick; a second competitor only brings up the message.
    if (Slip.HasEventId(WinnerEventId)) {
        Dialogs::ShowMessage(T(120));
    } else {
        auto selection =
            std::make_unique<TBetEvent400>(WinnerEventName, SetName, QString(), 0, QStringLiteral("0"),
                                           WinnerEventId, WinnerEventId, BetTypes::Outright, 1, QString(),
                                           row.Id, row.CellText(0), row.CellText(0), row.Id, row.Price, 0.0);
        // When Slip.Add reports failure, any entry for this event is removed and the row loses its
        // highlight.
        if (!Slip.Add(selection)) {
            Slip.RemoveByEventId(WinnerEventId);
            CompetitorList->UnHighlight(row);
        }
    }
    RenderSlip();
    UpdateTotals();
}

void TF_SelectFixtures::BoxMouseDown(int row, int outcomeTag) {
    // Guard gets the box's current checked state and the slip count so it can decide whether the
    // click may go on.
    Guard.Press(FixtureList->Row(row).Box(outcomeTag).Checked, Slip.Count());
}

void TF_SelectFixtures::BoxMouseUp(int row, int outcomeTag) {
    // When Press refused the click, Release flips the box's Checked back through the reference.
    Guard.Release(FixtureList->Row(row).Box(outcomeTag).Checked);
}

void TF_SelectFixtures::BoxClick(int row, int outcomeTag) {
    RestartIdle();
    // Only a click that Guard.Press allowed goes any further.
    if (!Guard.MouseAllowed)
        return;
    TFixtureEvent& fixture = FixtureList->CouponRow(row);
    // picked is the box's state after the click: true means it was just checked.
    const bool picked = fixture.Box(outcomeTag).Checked;
    if (picked && MatchOnSlip(fixture)) {
        // The row should not have let the click through; the slip still keeps one pick per match.
        Dialogs::ShowMessage(T(MatchOnCouponText));
        fixture.RestoreFromSlip(Slip);
        return;
    }
    fixture.HasSelection = picked;
    // A checked box adds the outcome; an unchecked one removes the match's pick.
    if (fixture.HasSelection)
        PickOutcome(fixture, outcomeTag);
    else
        RemoveOutcome(fixture);
    RenderSlip();
    RestartIdle();
    UpdateTotals();
}

void TF_SelectFixtures::PickOutcome(TFixtureEvent& row, int outcomeTag) {
    ++FixtureList->SelectionCount;
    row.ExtraButton.Enabled = false;
    // The other two outcome boxes are disabled, so a match holds one outcome at a time.
    for (TRowBoxState* box : {&row.HomeBox, &row.DrawBox, &row.AwayBox})
        if (box->Tag != outcomeTag)
            box->Enabled = false;
    const TEventDataClass& e = row.EventData;
    // Any tag other than Home or Draw is taken as the away outcome.
    const TEventDataObjectClass& outcome = outcomeTag == OutcomeCodes::Home   ? e.Outcome1
                                           : outcomeTag == OutcomeCodes::Draw ? e.OutcomeX
                                                                              : e.Outcome2;
    // The draw is named from a text string; home and away use the outcome's own SelName.
    const QString name = outcomeTag == OutcomeCodes::Draw ? T(108) : outcome.SelName;
    auto selection = std::make_unique<TBetEvent400>(SetName, e.FixName, e.OfferName, 0, e.EventCode,
                                                    e.FixtureId, e.EventId, BetTypes::MatchResult, e.MinAcc,
                                                    e.KickoffText, row.Box(outcomeTag).ObjectId, name, name,
                                                    outcomeTag, outcome.Odds, e.Kickoff);
    if (!Slip.Add(selection))
        Dialogs::ShowMessage(T(85));
    row.CsButton.Enabled = row.HfButton.Enabled = false;
}

void TF_SelectFixtures::RemoveOutcome(TFixtureEvent& row) {
    Slip.RemoveByEventId(row.EventData.EventId);
    // Kept at 0 or above, so a removal without a counted pick cannot make it negative.
    FixtureList->SelectionCount = std::max(0, FixtureList->SelectionCount - 1);
    row.HasSelection = false;
    row.ExtraButton.Enabled = true;
    for (TRowBoxState* box : {&row.HomeBox, &row.DrawBox, &row.AwayBox})
        box->Enabled = box->Visible;
    // Correct-score and half/full return only where the fixture offers them.
    row.CsButton.Enabled = row.CsAvailable;
    row.HfButton.Enabled = row.HfAvailable;
}

bool TF_SelectFixtures::MatchOnSlip(const TFixtureEvent& row) const {
    // A match counts as on the slip if any pick shares its fixture group or its event id.
    return Slip.HasEventGroup(row.EventData.FixtureId) || Slip.HasEventId(row.EventData.EventId);
}

void TF_SelectFixtures::RenderSlip() {
    QStringList lines;
    // FillCouponListing fills the lines and returns the total odds as text; TotalOdds takes it as
    // a decimal for UpdateTotals.
    const QString total = Slip.FillCouponListing(lines);
    memCoupon->setPlainText(lines.join(QLatin1Char('\n')));
    TotalOdds.SetDecimal(TolerantStrToFloat(total.trimmed()));
}

void TF_SelectFixtures::CsHfClick(int row, int buttonTag) {
    // The timer stays stopped while the modal dialog is open; every way out ends in RestartIdle.
    Timer1.stop();
    if (Slip.Count() >= TBetSlip400::MaxSelections) {
        Dialogs::ShowMessage(T(40));
        RestartIdle();
        return;
    }
    TFixtureEvent& fixture = FixtureList->CouponRow(row);
    // Any button tag other than CsTag is treated as half/full.
    const bool correctScore = buttonTag == TFixtureEvent::CsTag;
    const bool available = correctScore ? fixture.CsAvailable : fixture.HfAvailable;
    if (!available) {
        Dialogs::ShowMessage(T(correctScore ? 82 : 102));
        RestartIdle();
        return;
    }
    if (MatchOnSlip(fixture)) {
        Dialogs::ShowMessage(T(MatchOnCouponText));
        RestartIdle();
        return;
    }
    const TEventDataClass& e = fixture.EventData;
    const int kind = correctScore ? BetTypes::CorrectScore : BetTypes::HalfFull;
    TF_CSHFDisplay dialog(this, e.Outcome1.SelName, e.Outcome2.SelName, e.FixName, kind,
                          correctScore ? e.CsEventId : e.HfEventId, e.Outcome1.Odds.GetText(),
                          e.OutcomeX.Odds.GetText(), e.Outcome2.Odds.GetText(), e.LeagueNum);
    // Only an accepted dialog that holds a pick changes anything; a cancelled one just refreshes
    // the totals.
    if (Dialogs::RunModal(dialog) == QDialog::Accepted && dialog.HasPick()) {
        const TBetEvent400& pending = *dialog.Pending;
        FixtureList->LockRow(row);
        auto selection = std::make_unique<TBetEvent400>(
            e.Outcome1.SelName + QStringLiteral(" - ") + e.Outcome2.SelName, SetName,
            T(correctScore ? 80 : 129), 0, e.EventCode, e.FixtureId, e.EventId, kind, pending.MinFolds,
            fixture.KickoffLabel.Text, pending.ObjectId, pending.SelName, pending.SelText, 0, pending.Odds,
            0.0);
        if (Slip.Add(selection))
            RenderSlip();
        else
            Dialogs::ShowMessage(T(85));
    }
    UpdateTotals();
    RestartIdle();
}

void TF_SelectFixtures::ExtraClick(int row, int fixtureId) {
    // The row argument is not used; the row is found again by fixture id.
    Q_UNUSED(row);
    Timer1.stop();
    int index = -1;
    for (int i = 0; i < FixtureList->RowCount() && index < 0; ++i) {
        const TEventDataClass& e = FixtureList->Row(i).EventData;
        // The first match-offer row with this fixture id is used; a fixture id of 0 never matches.
        if (e.IsMatchOffer() && e.FixtureId == fixtureId && fixtureId != 0)
            index = i;
    }
    if (index < 0) {
        RestartIdle();
        return;
    }
    TFixtureEvent& fixture = FixtureList->CouponRow(index);
    TF_FixtureSelectExtras extras(this, fixtureId, Slip);
    Dialogs::RunModal(extras);
    // Cancel may have taken an earlier extra pick off the slip, so the row follows the slip, not the
    // dialog's result.
    const bool had = fixture.HasSelection;
    fixture.RestoreFromSlip(Slip);
    // The count moves by one in whichever direction the row's selection changed, and stays at 0 or
    // above.
    if (fixture.HasSelection != had)
        FixtureList->SelectionCount =
            std::max(0, FixtureList->SelectionCount + (fixture.HasSelection ? 1 : -1));
    FixtureList->RefreshRow(index);
    RenderSlip();
    UpdateTotals();
    RestartIdle();
}

void TF_SelectFixtures::UpdateTotals() {
    const TCouponTotals totals = TCouponTotals::Compute(
        Slip.Count(), Slip.FoldsRequired, TotalOdds, TolerantStrToFloat(edTotalStake->text()), StakeFactor);
    panTotalSelection->setText(totals.ShownLine());
    EnterBetButton->setEnabled(totals.EnterBetEnabled);
}

void TF_SelectFixtures::StakeChanged() {
    // Slip.Stake is kept in step with the field.
    Slip.Stake = TolerantStrToFloat(edTotalStake->text());
    UpdateTotals();
    RestartIdle();
}

void TF_SelectFixtures::ClearCoupon() {
    // FixtureList is null before the sets load and after FormClose.
    if (FixtureList)
        FixtureList->ResetSelections();
    Slip.Clear();
    if (CompetitorList)
        CompetitorList->ClearHighlights();
    memCoupon->clear();
    UpdateTotals();
    RestartIdle();
}

void TF_SelectFixtures::OpenEventNumbers() {
    ClearCoupon();
    TF_EventNumbers numbers(this);
    Dialogs::RunModal(numbers);
}

void TF_SelectFixtures::PlaceBet() {
    Timer1.stop();
    // The placing dialog gets the slip and the stake exactly as typed.
    TF_PlaceBet placing(this, Slip, edTotalStake->text());
    if (placing.Place() == TF_PlaceBet::ResultPlaced) {
        ClearCoupon();
        // The next customer's stake must be typed afresh, never appended to this one.
        edTotalStake->clear();
    }
    // The timer restarts whatever the result, without resetting IdleTicks.
    Timer1.start();
}

void TF_SelectFixtures::ButtonClick(int tag) {
    switch (tag) {
    case TagEnterBet:
        PlaceBet();
        break;
    case TagClear:
        ClearCoupon();
        break;
    case TagClose:
        // The overridden done runs FormClose before the dialog ends.
        done(QDialog::Rejected);
        break;
    default:
        break;
    }
}

void TF_SelectFixtures::RestartIdle() {
    IdleTicks = IdleTicksStart;
    // Stopping before starting makes the next tick a full interval from now.
    Timer1.stop();
    Timer1.start();
}

void TF_SelectFixtures::Timer1Timer() {
    // CloseOnTick is set only when the sets could not load; the first tick then closes the dialog.
    if (CloseOnTick) {
        Timer1.stop();
        hide();
        done(QDialog::Rejected);
        return;
    }
    // Post-decrement: with IdleTicksStart 120, the reset runs on the 120th tick without activity
    // (60 s), and the countdown then starts over.
    if (IdleTicks-- == 1) {
        CppWebBrowser1->show();
        CppWebBrowser1->raise();
        // ClearCoupon also restarts the idle timer.
        ClearCoupon();
        HideFixturePanels();
        IdleTicks = IdleTicksStart;
    }
    Dialogs::ProcessMessages(1);
}

void TF_SelectFixtures::SplitterMoved(int pos) {
    // The fixtures keep their width: the form grows or shrinks by what the coupon side gained.
    resize(width() + pos - SplitLeft, height());
    SplitLeft = pos;
}

void TF_SelectFixtures::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TF_SelectFixtures::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TF_SelectFixtures::FormClose() {
    // FClosed makes teardown run once, even though closeEvent, done and the destructor all call
    // it.
    if (FClosed)
        return;
    FClosed = true;
    Timer1.stop();
    panMatchFixtures->hide();
    // FixtureList is nulled after deletion so that later ClearCoupon and LoadMatchFixtures calls
    // skip it.
    delete FixtureList;
    FixtureList = nullptr;
    Events.reset();
}
