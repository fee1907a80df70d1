/*
 * Runs the pick dialog for a correct-score or half-time/full-time market. The constructor builds
 * the widgets and starts a 50 ms timer. The first show posts the set and event ids to the market's
 * URL and fills three price lists. Clicking a line turns it into the single pick held in Picks and
 * Pending. Removing the pick resets Pending to a default event, and OK is enabled only while a
 * pick exists. When no lines load, FormShow only sets CloseOnTick, and the timer rejects the
 * dialog on its next tick.
 */
#include "coupon/CSHFDisplay.h"

#include "coupon/BasePanel.h"
#include "coupon/ScrollPanel.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/FormParts.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int SpacerWidth = 20;
constexpr int CloseTickMs = 50;

QString T(int n) {
    return Texts().Text(n);
}

// A price column: its header over a host for the price list.
// A heading that wraps: the captions come from the server and may be long.
QLabel* MakeWrappingHeader(QWidget* parent, const char* name) {
    QLabel* label = MakeHeader(parent, name);
    label->setWordWrap(true);
    return label;
}

// The column's Tag property holds its outcome code. Its price host is named panPrices so that
// PriceHost can find it later. The header gets no stretch, and the host takes the remaining
// height.
QWidget* MakeColumn(QWidget* parent, const char* name, int tag, QLabel*& header, const char* headerName) {
    auto* column = MakePanel(parent, name);
    column->setProperty("Tag", tag);
    header = MakeWrappingHeader(column, headerName);
    auto* host = MakePanel(column, "panPrices");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(host, 1);
    return column;
}

// Returns nullptr if the column has no child named panPrices.
QWidget* PriceHost(QWidget* column) {
    return column->findChild<QWidget*>(QStringLiteral("panPrices"));
}

} // namespace

TF_CSHFDisplay::TF_CSHFDisplay(QWidget* owner, const QString& homeName, const QString& awayName,
                               const QString& fixName, int kind, int marketEventId, const QString& homeOdds,
                               const QString& drawOdds, const QString& awayOdds, int setNumber)
    : QDialog(owner), SetNumber(setNumber), MarketEventId(marketEventId), Kind(kind), FixName(fixName),
      HomeName(homeName.trimmed()), AwayName(awayName.trimmed()), HomeOdds(homeOdds), DrawOdds(drawOdds),
      AwayOdds(awayOdds) {
    setObjectName(QStringLiteral("F_CSHFDisplay"));
    // CustomizeWindowHint with only WindowTitleHint requests a title bar without a close button.
    // The dialog therefore ends through OK, Cancel or the timer.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    BuildControls();
    memInstructions->setPlainText(
        QStringList{T(254), QStringLiteral(" "), T(252), QStringLiteral(" "), T(253)}.join(
            QLatin1Char('\n')));
    // Pending starts as a default event and returns to one whenever the pick is removed.
    Pending = std::make_unique<TBetEvent400>();
    setWindowTitle(
        QStringLiteral("    %1 - %2  %3 %4 %5 ").arg(HomeName, AwayName, HomeOdds, DrawOdds, AwayOdds));
    labHomeWinHdr->setText(HomeName + QLatin1Char(' ') + T(123));
    labAwayWinHdr->setText(AwayName + QLatin1Char(' ') + T(123));
    Timer1.setInterval(CloseTickMs);
    connect(&Timer1, &QTimer::timeout, this, &TF_CSHFDisplay::Timer1Timer);
    Timer1.start();
}

TF_CSHFDisplay::~TF_CSHFDisplay() {
    Timer1.stop();
}

void TF_CSHFDisplay::BuildControls() {
    resize(960, 640);
    panTopHdr = new QLabel(this);
    panTopHdr->setObjectName(QStringLiteral("panTopHdr"));
    panTopHdr->setAlignment(Qt::AlignCenter);
    panTopHdr->setMinimumHeight(32);
    panTopHdr->setStyleSheet(QStringLiteral("background-color: silver; color: navy; font-weight: bold;"));

    panTopDisplay = MakePanel(this, "panTopDisplay");
    // Each column is tagged with the outcome code that PriceList maps back to its list.
    panLeft = MakeColumn(panTopDisplay, "panLeft", OutcomeCodes::Home, labHomeWinHdr, "labHomeWinHdr");
    panMiddle = MakeColumn(panTopDisplay, "panMiddle", OutcomeCodes::Draw, labDrawHdr, "labDrawHdr");
    panRight = MakeColumn(panTopDisplay, "panRight", OutcomeCodes::Away, labAwayWinHdr, "labAwayWinHdr");
    auto* columns = new QHBoxLayout(panTopDisplay);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(SpacerWidth);
    for (QWidget* column : {panLeft, panMiddle, panRight})
        columns->addWidget(column, 1);

    panSelection = MakePanel(this, "panSelection");
    labSelHdr = MakeWrappingHeader(panSelection, "labSelHdr");
    sbSelection = new QScrollArea(panSelection);
    sbSelection->setObjectName(QStringLiteral("sbSelection"));
    sbSelection->setWidgetResizable(true);
    sbSelection->setWidget(MakePanel(sbSelection, "panPicks"));
    // Tall enough for one pick record plus the scroll area's frame.
    sbSelection->setMinimumHeight(TCS_HFRecord::Height + 8);
    auto* selection = new QVBoxLayout(panSelection);
    selection->setContentsMargins(0, 0, 0, 0);
    selection->addWidget(labSelHdr);
    selection->addWidget(sbSelection, 1);
    panSelection->setMinimumWidth(480);

    memInstructions = new QPlainTextEdit(this);
    memInstructions->setObjectName(QStringLiteral("memInstructions"));
    memInstructions->setReadOnly(true);
    memInstructions->setMaximumHeight(110);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK stays disabled until a line is picked.
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(panSelection, 2);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panTopHdr);
    layout->addWidget(panTopDisplay, 3);
    layout->addLayout(bottom, 1);
    layout->addWidget(memInstructions);
    layout->addLayout(buttons);
}

void TF_CSHFDisplay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; FShown limits FormShow, and with it the network load, to the
    // first one.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TF_CSHFDisplay::FormShow() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    btnOk->setText(T(73));
    btnCancel->setText(T(3));
    OkButton = new TTerminalButton(this, btnOk, colour, 73, false, true);
    CancelButton = new TTerminalButton(this, btnCancel, colour, 3, false, true);
    // Both buttons end the dialog through done, so exec() returns Accepted or Rejected and the
    // caller reads Pending.
    OkButton->setClick([this] { done(QDialog::Accepted); });
    CancelButton->setClick([this] { done(QDialog::Rejected); });
    OkButton->setEnabled(false);
    panTopHdr->setText(T(Kind == BetTypes::CorrectScore ? 96 : 97));
    labDrawHdr->setText(T(63));
    labSelHdr->setText(T(21));
    // Picks must exist before LoadPrices, because row clicks go to PickLine and HasPick, which use
    // it. Each record's click calls back with its slot.
    Picks = std::make_unique<TCS_HFRecordContainer>(sbSelection->widget(),
                                                    [this](int slot) { RemovePick(slot); });
    // A count of zero means either a failed request, which has already shown its own message, or
    // an empty reply. The dialog cannot be used then, so it is closed from the timer.
    if (LoadPrices() < 1) {
        Dialogs::ShowMessage(T(MissingMarketText()));
        CloseOnTick = true;
    }
}

int TF_CSHFDisplay::LoadPrices() {
    const QString key = QLatin1String(Kind == BetTypes::CorrectScore ? "CSURL" : "HFURL");
    const QStringList pairs = {QStringLiteral("cat=%1").arg(SetNumber),
                               QStringLiteral("evid=%1").arg(MarketEventId)};
    // A failed post or any status other than OK shows text 384 and counts as no lines.
    if (!Connection().PostForm(UrlList().URL(key), pairs) ||
        Connection().StatusCode() != THttpConnectStatus::StatusOk) {
        Dialogs::ShowMessage(T(384));
        return 0;
    }
    Reply = Connection().ReplyList();
    const int count = Reply.IntValue(QStringLiteral("ITEM_COUNT"));
    if (count <= 0)
        return 0;
    // Forcing the layout gives panLeft its real width before the column widths are derived from
    // it. For example, width 300 with a 16-pixel scroll bar gives w=284, so the columns are 227
    // and 42, with the third at 0.
    layout()->activate();
    const int w = panLeft->width() - TermSettings().ScrollBarWidth();
    ColumnWidths = {static_cast<int>(w * 0.8), static_cast<int>(w * 0.15), 0};
    const int rowHeight = TermSettings().FixEntryHeight();
    const std::vector<int> widths(ColumnWidths.begin(), ColumnWidths.end());
    const QStringList headers = {T(75), T(22), QStringLiteral(" ")};
    // All three lists share the same headers and widths, and each is hosted in its own column's
    // panPrices.
    HomeList = new TScrollPanel(this, 0, 2, rowHeight, headers, widths, PriceHost(panLeft));
    DrawList = new TScrollPanel(this, 0, 2, rowHeight, headers, widths, PriceHost(panMiddle));
    AwayList = new TScrollPanel(this, 0, 2, rowHeight, headers, widths, PriceHost(panRight));
    const int notation = TermSettings().OddsType();
    int loaded = 0;
    // Records are numbered from 1. A line counts only when AddRow accepts it, so the result can be
    // lower than ITEM_COUNT.
    for (int n = 1; n <= count; ++n) {
        const QString result = Reply.Value(QStringLiteral("RES"), n);
        const TOdds price = TOdds::ReadFromReply(Reply, n, 0, notation);
        const int id = StrToInt(Reply.Value(QStringLiteral("COMPID"), n));
        if (ColumnFor(n, result)->AddRow({result, price.GetText()}, id, Kind, price,
                                         [this](TBasePanel& row) { PickLine(row); }))
            ++loaded;
    }
    return loaded;
}

TScrollPanel* TF_CSHFDisplay::ColumnFor(int n, const QString& result) const {
    if (Kind == BetTypes::CorrectScore) {
        // Lines name the winning side first; a draw names neither.
        if (!HomeName.isEmpty() && result.startsWith(HomeName))
            return HomeList;
        if (!AwayName.isEmpty() && result.startsWith(AwayName))
            return AwayList;
        return DrawList;
    }
    // Half-time/full-time lines are placed by record position: 1–3 home, 4–6 draw, 7 onward away.
    // For example, record 5 goes to DrawList.
    if (n <= 3)
        return HomeList;
    return n <= 6 ? DrawList : AwayList;
}

TScrollPanel* TF_CSHFDisplay::PriceList(int columnTag) const {
    if (columnTag == OutcomeCodes::Home)
        return HomeList;
    // Any tag other than Home or Draw returns AwayList.
    return columnTag == OutcomeCodes::Draw ? DrawList : AwayList;
}

QString TF_CSHFDisplay::MarketLabel() const {
    return T(Kind == BetTypes::CorrectScore ? 80 : 129);
}

void TF_CSHFDisplay::PickLine(TBasePanel& row) {
    // Clears the highlight on the clicked row in whichever list holds it. data() is null for a
    // list that was never built, hence the check.
    for (TScrollPanel* list : {HomeList.data(), DrawList.data(), AwayList.data()})
        if (list && list->isAncestorOf(&row))
            list->UnHighlight(row);
    // Only one pick is allowed: a second click shows text 214 and changes nothing.
    if (HasPick()) {
        Dialogs::ShowMessage(T(214));
        return;
    }
    const QString label = MarketLabel();
    const QString result = row.CellText(0);
    // The pick reads "market [result]" and carries the row's price, id and kind.
    Picks->Add(label + QStringLiteral(" [") + result + QLatin1Char(']'), row.Price.GetText(), row.Id, Kind,
               row.Price);
    // The line whose Id equals OtherScoreLine gets display text 81 as its selection label instead
    // of the market label.
    const QString pendingLabel = row.Id == OtherScoreLine ? T(81) : label;
    Pending = std::make_unique<TBetEvent400>(
        HomeName + QStringLiteral(" - ") + AwayName, label, QString(), 0, QStringLiteral("0"), MarketEventId,
        MarketEventId, Kind, 1, QStringLiteral("0"), row.Id, pendingLabel, result, row.Id, row.Price, 0.0);
    // Enables OK only if Add actually stored the pick.
    OkButton->setEnabled(HasPick());
}

void TF_CSHFDisplay::RemovePick(int slot) {
    // There is at most one pick, so removing any slot also empties Pending.
    Pending = std::make_unique<TBetEvent400>();
    Picks->Remove(slot);
    OkButton->setEnabled(HasPick());
}

void TF_CSHFDisplay::Timer1Timer() {
    // Each tick first lets pending events run. Closing waits for CloseOnTick, which comes at most
    // one tick after FormShow sets it.
    Dialogs::ProcessMessages(1);
    if (!CloseOnTick)
        return;
    Timer1.stop();
    done(QDialog::Rejected);
}
