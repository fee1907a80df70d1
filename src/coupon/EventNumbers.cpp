/*
 * Builds and runs a keyboard coupon-entry dialog. Each match number, with optional offer letters,
 * is posted to the event-list script; the answered record becomes a selection on the bet slip and
 * a grid line, and a result key then sets its outcome. A pre-bet code loads many records the same
 * way. FRecords keeps each line's record by match number, and Current points at the slip selection
 * that result keys apply to. The flags HasSelections, ResultPending, ResultEntered and
 * DeleteRunning decide which buttons are live and whether leaving the result field is refused.
 */
#include "coupon/EventNumbers.h"

#include "betting/PlaceBet.h"
#include "coupon/SelectFixtures.h"
#include "coupon/StakeKeyFilter.h"
#include "net/HttpBaseConnection.h"
#include "net/HttpConnectStatus.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetEventByCode400.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One width per grid column; the left panel's minimum width is their sum plus 10.
constexpr int ColumnWidths[TF_EventNumbers::Columns] = {50, 200, 20, 200, 45, 45, 45, 100, 100};
// A 0 gives a column the fixed marker text as its header instead of a looked-up text.
constexpr int HeaderTexts[TF_EventNumbers::Columns] = {16, 64, 0, 6, 64, 63, 6, 71, 75};
constexpr int RightColumnWidth = 165;
// Passed to Dialogs::ProcessMessages so the progress display gets painted before LoadMatch blocks
// on its post.
constexpr int LoadingPumps = 10;
constexpr int TagEnterBet = 4;
constexpr int TagClose = 8;

QString T(int n) {
    return Texts().Text(n);
}

QWidget* Panel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A button of the design; a terminal button covers it once the form is built.
QPushButton* DesignButton(QWidget* parent, const char* name, bool enabled) {
    auto* button = Named(new QPushButton(parent), name);
    button->setEnabled(enabled);
    button->resize(TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight + 10);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A post of this form: the script of the URL key with one parameter text.
bool Ask(const char* urlKey, const QString& param) {
    // Succeeds only when the post went through and the server answered with the OK status; the
    // reply is then read from Connection().ReplyList().
    return Connection().PostForm(UrlList().URL(QLatin1String(urlKey)), {param}) &&
           Connection().StatusCode() == THttpConnectStatus::StatusOk;
}

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The match number is the event code's leading four digits, so the code 0123AB gives 123.
int MatchNumberOf(const QString& code) {
    return code.left(TF_EventNumbers::MatchDigits).toInt();
}

} // namespace

// The dialog creates and owns an empty slip. CoverButtons must run after BuildControls, because it
// wraps the design buttons that BuildControls makes.
TF_EventNumbers::TF_EventNumbers(QWidget* owner) : QDialog(owner), Slip(std::make_unique<TBetSlip400>()) {
    setObjectName(QStringLiteral("F_EventNumbers"));
    setWindowTitle(T(389));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildControls();
    CoverButtons();
}

TF_EventNumbers::~TF_EventNumbers() = default;

void TF_EventNumbers::BuildControls() {
    QWidget* panLeft = Panel(this, "panLeft");
    labPromptSelectCount = Named(new QLabel(panLeft), "labPromptSelectCount");
    // The grid has one row per possible slip selection, so slip line n is grid row n-1.
    sgEvents = Named(new QTableWidget(Lines, Columns, panLeft), "sgEvents");
    sgEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    sgEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgEvents->setFocusPolicy(Qt::NoFocus);
    sgEvents->verticalHeader()->hide();
    int width = 0;
    QStringList headers;
    for (int c = 0; c < Columns; ++c) {
        sgEvents->setColumnWidth(c, ColumnWidths[c]);
        width += ColumnWidths[c];
        headers << (HeaderTexts[c] == 0 ? QStringLiteral(" v ") : T(HeaderTexts[c]));
    }
    sgEvents->setHorizontalHeaderLabels(headers);
    panLeft->setMinimumWidth(width + 10);
    auto* left = new QVBoxLayout(panLeft);
    left->addWidget(labPromptSelectCount);
    left->addWidget(sgEvents, 1);
    // Grid rows count from 0 but lines count from 1, hence row + 1.
    connect(sgEvents, &QTableWidget::cellClicked, this, [this](int row, int) { SelectLine(row + 1); });

    QWidget* panRight = Panel(this, "panRight");
    panRight->setFixedWidth(RightColumnWidth);
    auto* right = new QVBoxLayout(panRight);
    edIdx = Named(new QLineEdit(panRight), "edIdx");
    edIdx->setMaxLength(MatchDigits);
    // Only digits may be typed into the match number, at most four of them.
    edIdx->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edIdx));
    edAlhpaCode = Named(new QLineEdit(panRight), "edAlhpaCode");
    edAlhpaCode->setMaxLength(3);
    btnGetEvNumber = DesignButton(panRight, "btnGetEvNumber", false);
    labHome = Named(new QLabel(panRight), "labHome");
    labDraw = Named(new QLabel(panRight), "labDraw");
    labAway = Named(new QLabel(panRight), "labAway");
    edRes = Named(new QLineEdit(panRight), "edRes");
    labPreBetCode = Named(new QLabel(panRight), "labPreBetCode");
    edPreBetCode = Named(new QLineEdit(panRight), "edPreBetCode");
    btnPreBetCode = DesignButton(panRight, "btnPreBetCode", false);
    labStake = Named(new QLabel(T(24), panRight), "labStake");
    edStake = Named(new QLineEdit(panRight), "edStake");
    btnEnterBet = DesignButton(panRight, "btnEnterBet", false);
    Label2 = Named(new QLabel(panRight), "Label2");
    labOddsWin = Named(new QLabel(panRight), "labOddsWin");
    QWidget* panButtons = Panel(panRight, "panButtons");
    auto* buttons = new QVBoxLayout(panButtons);
    btnDeleteEv = DesignButton(panButtons, "btnDeleteEv", false);
    btnClearSlip = DesignButton(panButtons, "btnClearSlip", false);
    btnClose = DesignButton(panButtons, "btnClose", true);
    for (QWidget* w :
         {static_cast<QWidget*>(edIdx), static_cast<QWidget*>(edAlhpaCode),
          static_cast<QWidget*>(btnGetEvNumber), static_cast<QWidget*>(labHome),
          static_cast<QWidget*>(labDraw), static_cast<QWidget*>(labAway), static_cast<QWidget*>(edRes),
          static_cast<QWidget*>(labPreBetCode), static_cast<QWidget*>(edPreBetCode),
          static_cast<QWidget*>(btnPreBetCode), static_cast<QWidget*>(labStake),
          static_cast<QWidget*>(edStake), static_cast<QWidget*>(btnEnterBet), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(labOddsWin)})
        right->addWidget(w);
    right->addStretch();
    for (QPushButton* b : {btnDeleteEv, btnClearSlip, btnClose})
        buttons->addWidget(b);
    right->addWidget(panButtons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(panLeft, 1);
    layout->addWidget(panRight);
    resize(width + 10 + RightColumnWidth, 620);

    // The form filter is installed last so it sees Enter before the stake's own key filter drops it.
    edStake->installEventFilter(new TStakeKeyFilter(edStake));
    // The dialog's eventFilter sees the focus and key events of these five fields and drives their
    // highlighting, their clearing on entry and their Enter handling.
    for (QLineEdit* field : {edIdx, edAlhpaCode, edRes, edPreBetCode, edStake})
        field->installEventFilter(this);
    // Once four digits are in, fetching is enabled and the focus jumps on to the offer letters, so
    // no Tab is needed.
    connect(edIdx, &QLineEdit::textEdited, this, [this](const QString& text) {
        GetEventButton->setEnabled(text.size() >= MatchDigits);
        if (text.size() >= MatchDigits)
            edAlhpaCode->setFocus(Qt::TabFocusReason);
    });
    connect(edAlhpaCode, &QLineEdit::textEdited, this, &TF_EventNumbers::AlphaCodeChanged);
    // Lower-case input is rewritten in capitals; text that is already upper case is left alone.
    connect(edPreBetCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper())
            edPreBetCode->setText(text.toUpper());
    });
    connect(edPreBetCode, &QLineEdit::textChanged, this,
            [this](const QString& text) { LoadBetButton->setEnabled(!text.isEmpty()); });
    // Each change re-parses the stake, recomputes the totals and re-decides whether Enter Bet is
    // enabled.
    connect(edStake, &QLineEdit::textChanged, this, [this](const QString& text) {
        Stake.SetFromText(text);
        UpdateTotals();
    });
}

void TF_EventNumbers::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    btnGetEvNumber->setText(T(390));
    btnEnterBet->setText(T(4));
    btnPreBetCode->setText(T(415));
    btnDeleteEv->setText(T(391));
    btnClose->setText(T(8));
    btnClearSlip->setText(T(400));
    // From here on, the terminal buttons are the ones enabled, disabled and clicked, not the
    // design buttons they cover.
    GetEventButton = new TTerminalButton(this, btnGetEvNumber, colour, 0, true, true);
    EnterBetButton = new TTerminalButton(this, btnEnterBet, colour, TagEnterBet, true, true);
    LoadBetButton = new TTerminalButton(this, btnPreBetCode, colour, 0, true, true);
    DeleteButton = new TTerminalButton(this, btnDeleteEv, colour, 0, true, true);
    ClearButton = new TTerminalButton(this, btnClearSlip, colour, 0, true, true);
    CloseButton = new TTerminalButton(this, btnClose, colour, TagClose, true, true);
    GetEventButton->setClick([this] { LoadMatch(); });
    EnterBetButton->setClick([this] { PlaceBet(); });
    LoadBetButton->setClick([this] { LoadPrebet(); });
    DeleteButton->setClick([this] { RemoveSelection(); });
    ClearButton->setClick([this] { ClearSelections(); });
    CloseButton->setClick([this] { reject(); });
}

void TF_EventNumbers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only, so a later show keeps the coupon that was entered.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TF_EventNumbers::FormShow() {
    TotalOdds.SetValue(0.0);
    OfferCodes.Clear();
    // The offer codes loaded here are what AlphaCodeChanged checks the typed letters against.
    LongestCode = OfferCodes.LoadAlphaCodes();
    ResetEntry();
    // UpdateTotals multiplies the potential return by this factor, which is derived from the
    // configured stake tax.
    StakeFactor.SetValue(TCouponTotals::StakeFactorFromTax(TermSettings().StakeTax()));
    FocusMatchNumber();
}

void TF_EventNumbers::ResetEntry() {
    labPreBetCode->setText(T(414));
    HasSelections = false;
    ButtonStates();
    edIdx->setEnabled(true);
    edIdx->clear();
    const int notation = TermSettings().OddsType();
    // Until a match is loaded, the event's odds and the total odds use the terminal's configured
    // notation.
    Event.Odds1 = Event.OddsX = Event.Odds2 = TOdds(notation);
    TotalOdds.OddsType = notation;
    UpdateTotals();
    labHome->setText(T(64) + QStringLiteral(" = 1 "));
    labDraw->setText(T(63) + QStringLiteral(" = 0"));
    labAway->setText(T(6) + QStringLiteral(" = 2 "));
}

void TF_EventNumbers::ButtonStates() {
    // HasSelections is recomputed from the slip count here, whatever callers set before.
    HasSelections = Slip->Count() > 0;
    edRes->setEnabled(HasSelections);
    sgEvents->setEnabled(HasSelections);
    DeleteButton->setEnabled(HasSelections);
    ClearButton->setEnabled(HasSelections);
    // Enter Bet is forced off here only when the slip is empty and no result was entered;
    // otherwise UpdateTotals decides it.
    if (!HasSelections && !ResultEntered)
        EnterBetButton->setEnabled(false);
}

bool TF_EventNumbers::EveryLineHasAnOutcome() const {
    for (int i = 0; i < Slip->Count(); ++i)
        if (Slip->Item(i).OutcomeCode == 0)
            return false;
    return true;
}

void TF_EventNumbers::UpdateTotals() {
    const int n = Slip->Count();
    EnterBetButton->setEnabled(Stake.GetValue() > 0 && n > 0 && EveryLineHasAnOutcome());
    // The total odds are the product of every line's odds, and an empty slip gives 0. For example,
    // lines at 2.00 and 1.50 give 3.00, and a stake of 10 with a factor of 1 returns 30.
    double total = n > 0 ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i)
        total *= Slip->Item(i).Odds.GetValue();
    TotalOdds.SetValue(total);
    const double potentialReturn = total * Stake.GetValue() * StakeFactor.GetValue();
    // The return text is left out while the return is zero, for example before a stake is typed.
    const QString returnPart =
        potentialReturn > 0 ? T(264) + QStringLiteral(": ") + TDFValueClass(potentialReturn, 3, 2).AsText()
                            : QString();
    labPromptSelectCount->setText(QString::asprintf(
        "%s %2d, %s, %s", qUtf8Printable(T(116)), n,
        qUtf8Printable(T(117) + QLatin1Char(' ') + TotalOdds.AsText()), qUtf8Printable(returnPart)));
}

void TF_EventNumbers::SetYellow(QLineEdit* field, bool yellow) {
    field->setStyleSheet(yellow ? QStringLiteral("background-color: yellow;") : QString());
}

void TF_EventNumbers::FocusMatchNumber() {
    edIdx->setEnabled(true);
    edIdx->setFocus(Qt::OtherFocusReason);
}

bool TF_EventNumbers::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return false;
    // On entry every field except the pre-bet code is highlighted. Entering the match number
    // disables fetching until four digits are typed again, and entering the result field marks a
    // result as pending.
    if (event->type() == QEvent::FocusIn) {
        if (field == edIdx) {
            GetEventButton->setEnabled(false);
            edIdx->clear();
        } else if (field == edAlhpaCode || field == edStake) {
            field->clear();
        } else if (field == edRes) {
            ResultPending = true;
            edRes->clear();
        }
        if (field != edPreBetCode)
            SetYellow(field, true);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        SetYellow(field, false);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box taking the focus is not the operator leaving the field.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // Leaving the result field empty after a match was loaded is refused: a message shows and
        // the focus goes back. This does not happen during a delete or once a result was entered.
        if (field == edRes && left && !DeleteRunning && ResultPending && !ResultEntered &&
            edRes->text().isEmpty() && Current) {
            Dialogs::Beep();
            Dialogs::ShowMessage(T(393));
            edRes->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // After a result, Tab from the match number skips straight to the stake.
    if (field == edIdx && key->key() == Qt::Key_Tab && ResultEntered) {
        edStake->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (field == edAlhpaCode)
        return AlphaKey(key);
    if (field == edRes) {
        // Keys without text, Tab and Backtab behave normally. Any other key is swallowed, and one
        // that is not a valid result digit beeps.
        if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        if (!ResultKey(key->text()))
            Dialogs::Beep();
        return true;
    }
    if (field == edPreBetCode)
        return IsEnter(key) ? (LoadPrebet(), true) : false;
    if (field == edStake)
        return StakeKey(key);
    return false;
}

bool TF_EventNumbers::AlphaKey(QKeyEvent* key) {
    const QString text = key->text();
    const bool enter = IsEnter(key);
    // Enter or a result digit ends the offer letters and fetches the match. Enter then moves to
    // the result field, while a digit is applied at once as the result.
    const bool digit = text == QLatin1String("0") || text == QLatin1String("1") || text == QLatin1String("2");
    if (!enter && !digit) {
        // Other keys type normally; only lower-case letters are intercepted.
        if (!text.isEmpty() && text != text.toUpper()) {
            // The codes are upper case; a lower-case key types its capital.
            edAlhpaCode->insert(text.toUpper());
            AlphaCodeChanged(edAlhpaCode->text());
            return true;
        }
        return false;
    }
    // A failed fetch clears both entry fields and restarts at the match number; the key is still
    // consumed.
    if (!LoadMatch()) {
        edAlhpaCode->clear();
        edIdx->clear();
        FocusMatchNumber();
        return true;
    }
    if (enter)
        edRes->setFocus(Qt::OtherFocusReason);
    else
        ResultKey(text);
    return true;
}

void TF_EventNumbers::AlphaCodeChanged(const QString& text) {
    // An empty field or the start of some offer code is accepted, so the letters can be typed one
    // at a time; anything else is rejected and cleared.
    if (text.isEmpty() || OfferCodes.AnyBeginsWith(text))
        return;
    Dialogs::Beep();
    Dialogs::ShowMessage(QStringLiteral("Invalid Code: ") + text);
    edAlhpaCode->clear();
}

bool TF_EventNumbers::StakeKey(QKeyEvent* key) {
    if (!IsEnter(key))
        return false;
    // Enter with no selections or no stake is swallowed without effect.
    if (!HasSelections || edStake->text().isEmpty())
        return true;
    if (!EveryLineHasAnOutcome()) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(393));
        return true;
    }
    PlaceBet();
    return true;
}

bool TF_EventNumbers::LoadMatch() {
    // The progress display stays up whatever the outcome and is closed at the end of this method.
    ShowProgress(T(461));
    Dialogs::ProcessMessages(LoadingPumps);
    bool loaded = false;
    // The checks run in order (slip full, too few digits, match already on the slip), and the
    // server is asked only after all three pass.
    if (Slip->Count() >= TBetSlip400::MaxSelections) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(40));
    } else if (edIdx->text().size() < MatchDigits) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(388));
    } else {
        MatchNumber = edIdx->text().toInt();
        BetTypeCode = edAlhpaCode->text();
        if (Slip->HasEventNumber(MatchNumber)) {
            Dialogs::Beep();
            Dialogs::ShowMessage(T(85));
        } else {
            // The event code is the match number padded to four digits followed by the offer
            // letters, so match 123 with AB posts evcode=0123AB.
            const QString code = QString::asprintf("%04d", MatchNumber) + BetTypeCode;
            const bool answered = Ask("EVENTLISTURL", QStringLiteral("evcode=") + code);
            if (!answered) {
                Dialogs::Beep();
                Dialogs::ShowMessage(T(384));
            }
            TEventNumberRecord record;
            // The reply must list at least one item, and its record at index 0 must have a
            // positive event id. A failed post also ends in the not-found message, after the
            // connection message.
            const bool found = answered &&
                               Connection().ReplyList().IntValue(QStringLiteral("ITEM_COUNT")) != 0 &&
                               record.Read(Connection().ReplyList(), 0, TermSettings().OddsType());
            if (!found) {
                Dialogs::Beep();
                Dialogs::ShowMessage(T(388));
            } else if (Slip->HasEventGroup(record.EventGroupId)) {
                Dialogs::Beep();
                Dialogs::ShowMessage(T(120));
            } else {
                // Event holds the record that result keys choose from, and Current is the new slip
                // selection they apply to.
                Event = record;
                Current = AddSelection(record, record.League, record.Teams, code);
                loaded = Current != nullptr;
            }
        }
    }
    // On success the focus waits in the result field; on failure only the match number is cleared.
    if (loaded) {
        ResultEntered = false;
        ButtonStates();
        UpdateTotals();
        edRes->setFocus(Qt::OtherFocusReason);
    } else {
        edIdx->clear();
    }
    CloseProgress();
    return loaded;
}

TBetEventByCode400* TF_EventNumbers::AddSelection(const TEventNumberRecord& record, const QString& title,
                                                  const QString& subTitle, const QString& eventCode) {
    auto owned =
        std::make_unique<TBetEventByCode400>(MatchNumber, eventCode, record.EventId, record.EventGroupId,
                                             record.MinFolds, title, subTitle, record.BetTypeName, QString());
    // The kick-off is copied after construction, and KickoffDisplay is then called so that
    // KickoffText can fill the grid's last text cell.
    owned->Kickoff = record.Kickoff;
    owned->KickoffDisplay();
    TBetEventByCode400* selection = owned.get();
    // The raw pointer is taken before ownership moves to the slip. If Add refuses the item,
    // nullptr is returned and neither the grid nor FRecords changes.
    std::unique_ptr<TBetEvent400> item = std::move(owned);
    if (!Slip->Add(item))
        return nullptr;
    // Keyed by match number, the same key that MatchNumberOf takes from the grid's code column.
    FRecords.insert(MatchNumber, record);
    // The new selection is the slip's last, so its grid line equals the slip count.
    WriteLine(Slip->Count(), *selection, record);
    HasSelections = true;
    DeleteButton->setEnabled(true);
    return selection;
}

void TF_EventNumbers::WriteLine(int line, const TBetEventByCode400& selection,
                                const TEventNumberRecord& record) {
    // Eight text cells fill columns 0 to 7; the result column stays empty until an outcome is
    // chosen.
    const QString cells[Columns - 1] = {
        selection.EventCode,    record.Desc1,           QStringLiteral(" - "),  record.Desc2,
        record.Odds1.GetText(), record.OddsX.GetText(), record.Odds2.GetText(), selection.KickoffText};
    for (int c = 0; c < Columns - 1; ++c)
        sgEvents->setItem(line - 1, c, new QTableWidgetItem(cells[c]));
    sgEvents->setItem(line - 1, ResultColumn, new QTableWidgetItem());
}

QString TF_EventNumbers::Cell(int line, int column) const {
    const QTableWidgetItem* item = sgEvents->item(line - 1, column);
    return item ? item->text() : QString();
}

// Slip positions count from 0 and lines from 1, so 0 means the selection is not on the slip.
int TF_EventNumbers::LineOf(const TBetEventByCode400* selection) const {
    for (int i = 0; i < Slip->Count(); ++i)
        if (&Slip->Item(i) == selection)
            return i + 1;
    return 0;
}

bool TF_EventNumbers::ResultKey(const QString& key) {
    // A key's position in this string indexes codes and labels: '1' is home, '0' is draw and '2'
    // is away.
    static const QString Keys = QStringLiteral("102");
    const int index = Keys.indexOf(key);
    // Multi-character or other text, or having no current selection, is not a result key, and
    // false is returned.
    if (key.size() != 1 || index < 0 || !Current)
        return false;
    const int codes[] = {OutcomeCodes::Home, OutcomeCodes::Draw, OutcomeCodes::Away};
    const int labels[] = {64, 63, 6};
    // A draw key is refused while the record's draw is inactive. True is returned so the caller
    // does not beep a second time.
    if (codes[index] == OutcomeCodes::Draw && !Event.DrawActive) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(392));
        return true;
    }
    TEventNumberRecord::TChoice choice = Event.Choice(codes[index]);
    // Name is overwritten with Text, so both carry the same description.
    choice.Name = choice.Text;
    ApplyChoice(choice);
    ResultEntered = true;
    ResultPending = false;
    ButtonStates();
    edRes->setText(T(labels[index]));
    // After a result, the focus returns to the match number for the next line.
    FocusMatchNumber();
    return true;
}

void TF_EventNumbers::ApplyChoice(const TEventNumberRecord::TChoice& choice) {
    // A choice without an outcome code, as Selected gives when no object id matched, keeps the
    // selection's existing outcome code.
    OutcomeCode = choice.OutcomeCode != 0 ? choice.OutcomeCode : Current->OutcomeCode;
    Current->SetOutcome(choice.ObjectId, choice.Name, choice.Text, OutcomeCode, choice.Odds);
    WriteResultCell(LineOf(Current));
    UpdateTotals();
}

void TF_EventNumbers::WriteResultCell(int line) {
    if (line <= 0 || !Current)
        return;
    // The result cell shows the selection text, or its name when the text is empty.
    const QString text = Current->SelText.isEmpty() ? Current->SelName : Current->SelText;
    sgEvents->setItem(line - 1, ResultColumn, new QTableWidgetItem(text));
}

void TF_EventNumbers::LoadPrebet() {
    const QString code = edPreBetCode->text();
    const bool answered = Ask("PREBETEVENTLISTURL", QStringLiteral("code=") + code);
    if (!answered) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(384));
    }
    const TBaseStringList& reply = Connection().ReplyList();
    // A failed post counts as zero items, so the no-items message follows as well.
    const int count = answered ? reply.IntValue(QStringLiteral("ITEM_COUNT")) : 0;
    if (count == 0)
        Dialogs::ShowMessage(T(416));
    // Records are numbered from 1 here. Unreadable records and refused selections are skipped, and
    // the rest still load.
    for (int n = 1; n <= count; ++n) {
        TEventNumberRecord record;
        if (!record.Read(reply, n, TermSettings().OddsType()))
            continue;
        if (Slip->Count() >= TBetSlip400::MaxSelections) {
            // The rest of the code cannot go on this coupon either; say so once.
            Dialogs::Beep();
            Dialogs::ShowMessage(T(40));
            break;
        }
        if (Slip->HasEventGroup(record.EventGroupId)) {
            Dialogs::Beep();
            Dialogs::ShowMessage(
                QString::asprintf("%s: %s,", qUtf8Printable(record.Teams), qUtf8Printable(T(85))));
            continue;
        }
        // No number was typed, so the match number comes from the record's event code.
        MatchNumber = MatchNumberOf(record.EventCode);
        TBetEventByCode400* selection = AddSelection(record, record.Teams, record.League, record.EventCode);
        if (!selection)
            continue;
        Current = selection;
        Event = record;
        // The reply's selected object id picks the outcome, so a line whose id matches one of the
        // three arrives with its result set.
        ApplyChoice(record.Selected());
        ResultEntered = true;
    }
    ButtonStates();
    UpdateTotals();
    edPreBetCode->clear();
    LoadBetButton->setEnabled(false);
    // The next key is a match number or, after Tab, the stake.
    FocusMatchNumber();
}

void TF_EventNumbers::RemoveSelection() {
    // DeleteRunning stops the result field's focus-out check from refusing while the delete moves
    // the focus.
    DeleteRunning = true;
    const int row = sgEvents->currentRow();
    const QTableWidgetItem* codeCell = row >= 0 ? sgEvents->item(row, 0) : nullptr;
    if (codeCell && !codeCell->text().isEmpty()) {
        const int number = MatchNumberOf(codeCell->text());
        // A blank row is inserted at the bottom to replace the removed one, so the grid keeps
        // Lines rows.
        sgEvents->removeRow(row);
        sgEvents->insertRow(Lines - 1);
        // When Current is the selection being removed, it is dropped before the slip removes that
        // selection.
        if (Current && Current->EventNumber == number)
            Current = nullptr;
        Slip->RemoveByEventNumber(number);
        FRecords.remove(number);
        HasSelections = Slip->Count() > 0;
        UpdateTotals();
    }
    FocusMatchNumber();
    edRes->setEnabled(false);
    ButtonStates();
    DeleteRunning = false;
}

void TF_EventNumbers::ClearSelections() {
    TotalOdds.SetValue(0.0);
    // Each row is replaced by an empty one, so the grid keeps Lines blank rows.
    for (int row = Lines - 1; row >= 0; --row) {
        sgEvents->removeRow(row);
        sgEvents->insertRow(row);
    }
    Current = nullptr;
    Slip->Clear();
    FRecords.clear();
    ResultEntered = false;
    UpdateTotals();
    ButtonStates();
    FocusMatchNumber();
}

void TF_EventNumbers::PlaceBet() {
    TF_PlaceBet placing(this, *Slip, edStake->text());
    // The slip is cleared only when the bet was placed; otherwise the coupon stays as entered.
    if (placing.Place() == TF_PlaceBet::ResultPlaced)
        ClearSelections();
    FocusMatchNumber();
}

void TF_EventNumbers::SelectLine(int line) {
    // With one line or none there is nothing to switch to.
    if (Slip->Count() <= 1)
        return;
    const int number = MatchNumberOf(Cell(line, 0));
    // Both Current and Event switch to the clicked line's selection and record; an empty or
    // unknown line changes neither.
    if (auto* selection = dynamic_cast<TBetEventByCode400*>(Slip->FindByEventNumber(number))) {
        Current = selection;
        Event = FRecords.value(number);
    }
    FocusMatchNumber();
}
