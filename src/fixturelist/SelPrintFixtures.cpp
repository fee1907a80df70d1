/*
 * Lets the operator pick fixture sets from the server and build a print list from them. FormShow
 * runs once and loads the sets into a TScrollPanel. Choosing a set fills sgFixtures as an odds
 * list or a two-up list, and the price menu on an odds row fills sgCSHF with correct score or
 * half-time/full-time prices. FView records which grid and layout is on show, and AddToPrint uses
 * it to hand that grid to the TF_PrintFixtures form. FillOddsRow reads the connection's reply anew
 * for each row, so the odds query's reply must stay in place until the fill ends.
 */
#include "fixturelist/SelPrintFixtures.h"

#include "coupon/BasePanel.h"
#include "coupon/OfferTypeSelection.h"
#include "coupon/ScrollPanel.h"
#include "fixturelist/PrintFixtures.h"
#include "net/DFValueClass.h"
#include "net/FormRequest.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/DateTimeText.h"
#include "platform/Dialogs.h"
#include "platform/FormParts.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "settings/ShopTime.h"
#include "slip/Odds.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The set number that is listed under text 209 instead of the name the server sends.
constexpr int SpecialsSet = 999999;
// Timer1's interval; on its first timeout the timer stops itself and the dialog is rejected.
constexpr int TickMs = 500;

QString T(int n) {
    return Texts().Text(n);
}

// The grids are read-only and select one whole row at a time. Their headers are hidden because row
// 0 of each grid carries the headings, which GridRows in the print form skips.
QTableWidget* MakeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    return grid;
}

// The lists are printed for the shop's customers: months in the counter's language once its texts
// name one.
QString Kickoff(const QDateTime& at) {
    // The C locale keeps the fallback's month abbreviations the same whatever the system locale.
    const QString date = HasTexts() && Texts().NamesDateFormat()
                             ? Texts().DateText(at.date())
                             : QLocale::c().toString(at.date(), QStringLiteral("dd MMM yyyy"));
    return date + QStringLiteral(", ") + at.time().toString(QStringLiteral("hh:mm"));
}

QString TwoDecimals(double value) {
    return TDFValueClass(value, 0, 2).AsText();
}

// A two-up record may carry its event's own kick-off, a day count like every indexed one; without it
// the reply's one kick-off for the whole list stands, already a date-time.
double TwoUpKickoff(const TBaseStringList& reply, int n) {
    const QString key = QStringLiteral("KICKOFFVAL");
    // An empty indexed value means the event has no kick-off of its own. The indexed value gets
    // the same 2.0 added as in FillOddsRow before FromUtcDays, while the list's value is passed on
    // unchanged.
    if (!reply.Value(key, n).isEmpty())
        return reply.FloatValue(key, n) + 2.0;
    return reply.FloatValue(key);
}

// The odds list asks for the offer types the operator chose last, kept in the settings; none
// chosen means the match offer alone.
QString OfferCodesOrMatchOffer(const QString& codes) {
    return codes.isEmpty() ? QStringLiteral("0") : codes;
}

} // namespace

TF_SelPrintFixtures::TF_SelPrintFixtures(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_SelPrintFixtures"));
    setWindowTitle(QStringLiteral("Select Fixtures"));
    // Asks for a title bar without the default window buttons, so the dialog is closed by its
    // Close button, which rejects it, or by Timer1.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* offerTypes = menuBar->addMenu(QStringLiteral("&Offer Types"));
    SelectOfferTypes1 = offerTypes->addAction(QStringLiteral("&Select OfferTypes"));
    SelectOfferTypes1->setObjectName(QStringLiteral("SelectOfferTypes1"));
    layout->setMenuBar(menuBar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    labFixSetHdr = new QLabel(this);
    labFixSetHdr->setObjectName(QStringLiteral("labFixSetHdr"));
    panFixtureSets = new QWidget(this);
    panFixtureSets->setObjectName(QStringLiteral("panFixtureSets"));
    panFixtureSets->setMinimumWidth(300);
    left->addWidget(labFixSetHdr);
    left->addWidget(panFixtureSets, 1);
    auto* right = new QVBoxLayout;
    labFixHdr = new QLabel(this);
    labFixHdr->setObjectName(QStringLiteral("labFixHdr"));
    panMatchFixtures = new QWidget(this);
    panMatchFixtures->setObjectName(QStringLiteral("panMatchFixtures"));
    // sgFixtures and sgCSHF share this panel and only one of them is shown at a time. sgCSHF holds
    // a price list of result and odds, hence its two columns.
    auto* grids = new QVBoxLayout(panMatchFixtures);
    grids->setContentsMargins(0, 0, 0, 0);
    sgFixtures = MakeGrid(panMatchFixtures, "sgFixtures");
    sgCSHF = MakeGrid(panMatchFixtures, "sgCSHF");
    sgCSHF->setColumnCount(2);
    sgCSHF->hide();
    grids->addWidget(sgFixtures);
    grids->addWidget(sgCSHF);
    right->addWidget(labFixHdr);
    right->addWidget(panMatchFixtures, 1);
    body->addLayout(left, 1);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    btnAddToPrint = MakeButton(this, "btnAddToPrint", QStringLiteral("Add to Print"), 44);
    btnPrint = MakeButton(this, "btnPrint", QStringLiteral("Print"), 44);
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Close"), 44);
    // btnShowMatches is never shown, yet its click is wired to ShowOddsList, like a click on a
    // price cell.
    btnShowMatches = MakeButton(this, "btnShowMatches", QStringLiteral(""), 44);
    btnShowMatches->hide();
    // Adding and printing wait until a list has loaded.
    btnAddToPrint->setEnabled(false);
    btnPrint->setEnabled(false);
    buttons->addWidget(btnAddToPrint);
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    pupCSHFMenu = new QMenu(this);
    pupCSHFMenu->setObjectName(QStringLiteral("pupCSHFMenu"));
    // The price menu pops up over sgFixtures only while LoadOddsList has set a custom context-menu
    // policy; LoadTwoUpList turns the menu off.
    CorrectScore1 = pupCSHFMenu->addAction(T(96));
    CorrectScore1->setObjectName(QStringLiteral("CorrectScore1"));
    HalfTimeFullTime1 = pupCSHFMenu->addAction(T(97));
    HalfTimeFullTime1->setObjectName(QStringLiteral("HalfTimeFullTime1"));

    setWindowTitle(T(346));
    btnClose->setText(T(1));
    btnAddToPrint->setText(T(295));
    btnPrint->setText(T(45));
    labFixHdr->setText(T(18));
    labFixSetHdr->setText(T(27));

    // Touch buttons like every other task's; the form goes on switching the buttons they cover.
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    for (QPushButton* source : {btnAddToPrint, btnPrint, btnClose}) {
        auto* cover = new TTerminalButton(this, source, colour, 0, false, true);
        cover->setObjectName(source->objectName() + QStringLiteral("Touch"));
        cover->FollowSourceEnabling();
    }

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAddToPrint, &QPushButton::clicked, this, &TF_SelPrintFixtures::AddToPrint);
    connect(btnPrint, &QPushButton::clicked, this, &TF_SelPrintFixtures::ShowPrintPreview);
    connect(btnShowMatches, &QPushButton::clicked, this, &TF_SelPrintFixtures::ShowOddsList);
    connect(sgCSHF, &QTableWidget::cellClicked, this, [this] { ShowOddsList(); });
    connect(CorrectScore1, &QAction::triggered, this, [this] { ShowPrices(CorrectScore); });
    connect(HalfTimeFullTime1, &QAction::triggered, this, [this] { ShowPrices(HalfFull); });
    connect(SelectOfferTypes1, &QAction::triggered, this, &TF_SelPrintFixtures::SelectOfferTypes);
    connect(sgFixtures, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pupCSHFMenu->popup(sgFixtures->viewport()->mapToGlobal(at)); });
    Timer1.setInterval(TickMs);
    // The timer stops itself before rejecting, so one start gives one rejection.
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        reject();
    });
}

TF_SelPrintFixtures::~TF_SelPrintFixtures() {
    // data() gives the raw form pointer; deleting a null pointer does nothing.
    delete FPrintForm.data();
}

void TF_SelPrintFixtures::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only on the first showing over the dialog's life. Later showings keep the
    // loaded sets, odds type and offer codes.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TF_SelPrintFixtures::closeEvent(QCloseEvent* event) {
    // The print form, and with it its list, goes with the close. The match panel is hidden and
    // sgFixtures becomes the visible grid again.
    delete FPrintForm.data();
    panMatchFixtures->hide();
    sgFixtures->show();
    QDialog::closeEvent(event);
}

void TF_SelPrintFixtures::FormShow() {
    // The odds type is read once here and used by every later query and price text.
    FOddsType = TermSettings().OddsType();
    panMatchFixtures->show();
    LoadFixtureSets();
    FOfferCodes = OfferCodesOrMatchOffer(TermSettings().SelectedCodes());
    // The print form is made before any block is added, so its first showing makes its list.
    FPrintForm = new TF_PrintFixtures(this);
}

void TF_SelPrintFixtures::LoadFixtureSets() {
    setCursor(Qt::WaitCursor);
    // When the query cannot be sent the operator is told and the dialog closes after Timer1's
    // tick. An empty reply leaves the dialog open with no sets to choose.
    if (!PostQueryToKey("LEAGUEURL", {QStringLiteral("prn=1")})) {
        unsetCursor();
        Dialogs::ShowMessage(T(384));
        DelayedClose(Timer1);
        return;
    }
    unsetCursor();
    const TBaseStringList reply = Connection().ReplyList();
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    if (count == 0) {
        Dialogs::ShowMessage(T(66));
        return;
    }
    const int rowHeight = TermSettings().FixEntryHeight();
    // Column widths come from the panel width less one row height, at least 100. With w at 300,
    // the name column gets 258 pixels (0.9·300−12) and the fixture count gets 40 (0.1·300+10).
    const int w = std::max(100, panFixtureSets->width() - rowHeight);
    FSetList =
        new TScrollPanel(this, 0, TermSettings().ScrollBarWidth(), rowHeight, QStringList{T(18), T(16)},
                         {static_cast<int>(0.9 * w - 12), static_cast<int>(0.1 * w + 10)}, panFixtureSets);
    FSetList->setObjectName(QStringLiteral("SetList"));
    for (int n = 1; n <= count; ++n) {
        const int number = reply.IntValue(QStringLiteral("LIGANUM"), n);
        const QString name = number == SpecialsSet ? T(209) : reply.Value(QStringLiteral("LIGANAME"), n);
        const int fixtures = StrToInt(reply.Value(QStringLiteral("FIXNUM"), n));
        const QString kindText = reply.Value(QStringLiteral("EVENT_TYPE"), n);
        // Each set row carries its number as id and its event type as kind; a type that is not a
        // number falls back to kind 1. Clicking the row calls ChooseSet.
        bool isNumber = false;
        const int kind = kindText.toInt(&isNumber);
        FSetList->AddRow({name, QString::number(fixtures)}, number, isNumber ? kind : 1, TOdds(),
                         [this](TBasePanel& row) { ChooseSet(row); });
    }
}

void TF_SelPrintFixtures::ChooseSet(TBasePanel& row) {
    // FView first becomes OddsList and is then replaced by the row's kind, cast to a TView. Any
    // kind not handled sets Nothing, leaves the fixture panel hidden and loads nothing, so Add to
    // Print then adds nothing.
    FView = OddsList;
    sgCSHF->hide();
    sgFixtures->show();
    FSetList->ClearHighlights();
    FSetList->Highlight(row);
    FSetName = row.CellText(0);
    FSetNumber = row.Id;
    // The panel is hidden while the new list loads; each load shows it again.
    panMatchFixtures->hide();
    FView = static_cast<TView>(row.Kind);
    switch (row.Kind) {
    case OddsList:
        btnAddToPrint->setEnabled(true);
        LoadOddsList();
        break;
    case OddsListOfKind4:
        LoadOddsList();
        break;
    case TwoUpList:
        LoadTwoUpList();
        break;
    default:
        FView = Nothing;
        break;
    }
}

void TF_SelPrintFixtures::PrepareGrid(int columns, const std::vector<double>& shares, int margin) {
    // Leaves a heading row and one empty row, and gives each column its share of the grid's width
    // less the margin. With a grid 916 wide, margin 16 and share 0.48, the column is 432 pixels.
    sgFixtures->setColumnCount(columns);
    sgFixtures->setRowCount(2);
    sgFixtures->clearContents();
    const int b = sgFixtures->width() - margin;
    for (int c = 0; c < columns; ++c)
        sgFixtures->setColumnWidth(c, static_cast<int>(b * shares[c]));
}

void TF_SelPrintFixtures::SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

void TF_SelPrintFixtures::LoadOddsList() {
    ShowProgress(QString());
    // Lets the progress window paint before the long query.
    Dialogs::ProcessMessages(3);
    sgFixtures->show();
    sgFixtures->setContextMenuPolicy(Qt::CustomContextMenu);
    PrepareGrid(7, {0.09, 0.48, 0.07, 0.07, 0.07, 0.03, 0.18}, 16);
    const QStringList heads = {QStringLiteral("Code"), T(17), T(64), T(63), T(6), T(92), T(71)};
    for (int c = 0; c < 7; ++c)
        SetCell(sgFixtures, 0, c, heads[c]);
    labFixHdr->setText(FSetName);
    panMatchFixtures->show();
    // The query carries the odds type, the set number and the offer codes chosen last.
    const bool sent = PostQueryToKey(
        "LLPRNURL", {Pair("oddstype", FOddsType), Pair("cat", FSetNumber), Pair("ot", FOfferCodes)});
    // On a failed query the headings stay and both buttons keep their state.
    if (!sent) {
        CloseProgress();
        Dialogs::ShowMessage(T(384));
        return;
    }
    btnAddToPrint->setEnabled(false);
    btnPrint->setEnabled(false);
    const int count = Connection().ReplyList().IntValue(QStringLiteral("ITEM_COUNT"));
    // An empty list leaves both buttons disabled.
    if (count <= 0) {
        CloseProgress();
        Dialogs::ShowMessage(T(66));
        return;
    }
    // Indexed by reply item from 1 to count, which is also the grid row, so CorrectScoreEventId
    // and HalfFullEventId take a grid row. Index 0, the heading row, stays 0.
    FCsEventIds.assign(count + 1, 0);
    FHfEventIds.assign(count + 1, 0);
    // Painting is held off while the rows are added, one setRowCount per row.
    sgFixtures->setUpdatesEnabled(false);
    // Row 1 already exists from PrepareGrid; each later row first grows the grid to n+1 rows.
    FillOddsRow(1, 1);
    for (int n = 2; n <= count; ++n) {
        // The progress text is refreshed only every 100 rows, showing the row reached and the
        // total.
        if (n % 100 == 0)
            ShowProgress(T(460).arg(n).arg(count));
        sgFixtures->setRowCount(n + 1);
        FillOddsRow(n, n);
    }
    sgFixtures->setUpdatesEnabled(true);
    btnAddToPrint->setEnabled(true);
    btnPrint->setEnabled(true);
    CloseProgress();
}

void TF_SelPrintFixtures::FillOddsRow(int row, int n) {
    const TBaseStringList& reply = Connection().ReplyList();
    const auto v = [&](const char* key) { return reply.Value(QLatin1String(key), n); };
    // The event ids of the two price lists are kept per row for ShowPrices.
    FCsEventIds[n] = reply.IntValue(QStringLiteral("CS_EVID"), n);
    FHfEventIds[n] = reply.IntValue(QStringLiteral("HF_EVID"), n);
    const QDateTime kickoff =
        TShopTime::Current().FromUtcDays(reply.FloatValue(QStringLiteral("KICKOFFVAL"), n) + 2.0);
    SetCell(sgFixtures, row, 0, v("EVENTCODE"));
    SetCell(sgFixtures, row, 1, v("FIXNAME"));
    SetCell(sgFixtures, row, 2, TwoDecimals(reply.FloatValue(QStringLiteral("ODDS1"), n)));
    SetCell(sgFixtures, row, 3, TwoDecimals(reply.FloatValue(QStringLiteral("ODDSX"), n)));
    SetCell(sgFixtures, row, 4, TwoDecimals(reply.FloatValue(QStringLiteral("ODDS2"), n)));
    SetCell(sgFixtures, row, 5, v("MIN_ACC"));
    // The full kick-off is written only on the first row of a date different from FLastDate. Later
    // rows of that date get padding and the time alone, so the date reads as the heading of its
    // group.
    if (kickoff.date() != FLastDate) {
        FLastDate = kickoff.date();
        SetCell(sgFixtures, row, 6, Kickoff(kickoff));
    } else {
        SetCell(sgFixtures, row, 6, QStringLiteral("         ") + kickoff.toString(QStringLiteral("hh:mm")));
    }
}

void TF_SelPrintFixtures::LoadTwoUpList() {
    panMatchFixtures->show();
    // The price menu is an odds-list feature, so it is off here.
    sgFixtures->setContextMenuPolicy(Qt::NoContextMenu);
    sgFixtures->show();
    sgFixtures->setColumnCount(4);
    sgFixtures->setRowCount(2);
    sgFixtures->clearContents();
    // On failure the grid is left cleared with two empty rows, and the buttons keep their state.
    if (!PostQueryToKey("SPALLURL", {Pair("ot", FOddsType), Pair("cat", FSetNumber)})) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    btnAddToPrint->setEnabled(false);
    btnPrint->setEnabled(false);
    labFixHdr->setText(FSetName);
    const TBaseStringList& reply = Connection().ReplyList();
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    PrepareGrid(4, {0.34, 0.24, 0.10, 0.24}, 15);
    const int heads[] = {27, 79, 22, 71};
    for (int c = 0; c < 4; ++c)
        SetCell(sgFixtures, 0, c, T(heads[c]));
    // Records come grouped by EVENTID. An event's first record opens a band row with its name and
    // kick-off in columns 0 and 3, then each record gets its own row with result and odds in
    // columns 1 and 2. Two events of three and two results fill rows 1 to 7: A at 1, its results
    // at 2 to 4, B at 5, its results at 6 and 7; row ends at 8.
    int lastEvent = 0;
    int row = 1;
    for (int n = 1; n <= count; ++n) {
        const int eventId = reply.IntValue(QStringLiteral("EVENTID"), n);
        if (eventId != lastEvent) {
            lastEvent = eventId;
            const QDateTime kickoff = TShopTime::Current().FromUtcDays(TwoUpKickoff(reply, n));
            SetCell(sgFixtures, row, 0, reply.Value(QStringLiteral("EVENTNAME"), n));
            SetCell(sgFixtures, row, 3, Kickoff(kickoff));
            sgFixtures->setRowCount(++row + 1);
        }
        SetCell(sgFixtures, row, 1, reply.Value(QStringLiteral("RESULT"), n));
        SetCell(sgFixtures, row, 2, TOdds::ReadFromReply(reply, n, 0, FOddsType).GetText());
        sgFixtures->setRowCount(++row + 1);
    }
    // Rows are added ahead of their filling; the spare one goes, so no empty band is printed.
    sgFixtures->setRowCount(row);
    btnAddToPrint->setEnabled(true);
    btnPrint->setEnabled(true);
}

TScrollPanel* TF_SelPrintFixtures::SetList() const {
    return FSetList.data();
}

TF_PrintFixtures* TF_SelPrintFixtures::PrintForm() const {
    return FPrintForm.data();
}

int TF_SelPrintFixtures::CorrectScoreEventId(int row) const {
    // Out-of-range rows, a current row of -1 among them, give 0, which ShowPrices takes as no
    // price list for the row.
    return row >= 0 && row < static_cast<int>(FCsEventIds.size()) ? FCsEventIds[row] : 0;
}

int TF_SelPrintFixtures::HalfFullEventId(int row) const {
    return row >= 0 && row < static_cast<int>(FHfEventIds.size()) ? FHfEventIds[row] : 0;
}

void TF_SelPrintFixtures::ShowPrices(int tag) {
    // The current odds row picks the event. Row 0, no selection, or a row without the market gives
    // an id below 1 and only a message.
    const int row = sgFixtures->currentRow();
    const auto cell = [&](int c) {
        const QTableWidgetItem* item = sgFixtures->item(row, c);
        return item ? item->text() : QString();
    };
    const int eventId = tag == CorrectScore ? CorrectScoreEventId(row) : HalfFullEventId(row);
    if (eventId < 1) {
        Dialogs::ShowMessage(T(tag == CorrectScore ? 82 : 102));
        return;
    }
    // The title joins the code, the name and the next two cells of the row, and is kept as the
    // title of the print block.
    FPriceTitle = cell(0) + QLatin1Char(' ') + cell(1) + QStringLiteral(", ") + cell(2) +
                  QStringLiteral(", ") + cell(3);
    // tag is CorrectScore or HalfFull, which are TView values too, so FView tells AddToPrint to
    // add the price grid.
    FView = static_cast<TView>(tag);
    const char* key = tag == CorrectScore ? "CSURL" : "HFURL";
    // A plain query, as a server built for this dialog expects it; bt is 3 for both markets.
    if (!GetFromKey(key, {Pair("bt", 3), Pair("cat", FSetNumber), Pair("evid", eventId)})) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    const TBaseStringList& reply = Connection().ReplyList();
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    // No prices leaves the odds grid on show.
    if (count <= 0)
        return;
    sgFixtures->hide();
    sgCSHF->show();
    sgCSHF->clearContents();
    // Row 0 holds the title and a heading; results and odds start at row 1.
    sgCSHF->setRowCount(count + 1);
    SetCell(sgCSHF, 0, 0, FPriceTitle);
    SetCell(sgCSHF, 0, 1, T(22));
    for (int n = 1; n <= count; ++n) {
        SetCell(sgCSHF, n, 0, reply.Value(QStringLiteral("RES"), n));
        SetCell(sgCSHF, n, 1, TOdds::ReadFromReply(reply, n, 0, FOddsType).GetText());
    }
}

void TF_SelPrintFixtures::ShowOddsList() {
    // Returns to the odds grid, whose rows stay loaded while prices were shown.
    FView = OddsList;
    sgCSHF->hide();
    sgFixtures->show();
}

void TF_SelPrintFixtures::AddToPrint() {
    // The form is made again when FPrintForm holds none, then placed and shown before the block is
    // added, so its showing has made the list. List blocks take the set name from labFixHdr as
    // title; a price block takes FPriceTitle and passes the view, CorrectScore or HalfFull, as the
    // offer kind.
    if (!FPrintForm)
        FPrintForm = new TF_PrintFixtures(this);
    Dialogs::PlaceOverOwner(*FPrintForm);
    FPrintForm->show();
    btnPrint->setEnabled(true);
    switch (FView) {
    case OddsList:
    case OddsListOfKind4:
        FPrintForm->AddOddsBlock(labFixHdr->text(), *sgFixtures);
        break;
    case TwoUpList:
        FPrintForm->AddTwoUpBlock(labFixHdr->text(), *sgFixtures);
        break;
    case CorrectScore:
    case HalfFull:
        FPrintForm->AddPriceBlock(FPriceTitle, *sgCSHF, FView);
        break;
    case Nothing:
        break;
    }
}

void TF_SelPrintFixtures::ShowPrintPreview() {
    // Shows the print form and what it lists, making the form again when FPrintForm holds none.
    if (!FPrintForm)
        FPrintForm = new TF_PrintFixtures(this);
    Dialogs::PlaceOverOwner(*FPrintForm);
    FPrintForm->show();
}

void TF_SelPrintFixtures::SelectOfferTypes() {
    TF_OfferTypeSelection selection(this);
    // Any result of Open other than 1 keeps the offer codes as they were.
    if (selection.Open(FSetNumber) != 1)
        return;
    FOfferCodes = OfferCodesOrMatchOffer(selection.CurrentCodes);
    // New codes reload the odds list only when a set is chosen and an odds or price view is on
    // show; the two-up query does not send offer codes.
    if (FSetNumber != 0 &&
        (FView == OddsList || FView == OddsListOfKind4 || FView == CorrectScore || FView == HalfFull))
        LoadOddsList();
}
