/*
 * Runs a generated-coupon bet from the choice of amounts to the receipt. On first show,
 * GETCGBPARAMS fills the stake and payout lists. Choosing both, with the stake below the payout,
 * enables Generate. GENCGB returns a coupon that is shown in the match display, and Accept sends
 * it as PLACECGB and prints the receipt. Stake, Payout and Coupon are shared between these steps,
 * so the placing lines carry the amounts and coupon of the last generation. Accept is enabled only
 * when a coupon is shown, and each new generation and each answered placing disable it again.
 */
#include "betting/ZephynBet.h"

#include "betting/MatchDisplay.h"
#include "betting/ZephynReceipt.h"
#include "net/AgentBaseData.h"
#include "net/FormRequest.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "slip/UBBet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// The server reads amounts with a "." whatever the counter's locale, so the shortest text of the
// number is sent in that form.
QString Shortest(double value) {
    // Precision 15 with 'g' gives the shortest form, so 2.5 becomes "2.5" and 10 becomes "10".
    return QString::number(value, 'g', 15);
}

QPushButton* DesignButton(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    // The design button takes the name with "Design" added, which leaves the plain name for the
    // touch button that covers it.
    button->setObjectName(QLatin1String(name) + QStringLiteral("Design"));
    button->setMinimumSize(TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight);
    return button;
}

} // namespace

TF_ZephynBet::TF_ZephynBet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_ZephynBet"));
    setWindowTitle(T(344));
    resize(760, 700);
    auto* column = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    labStake = new QLabel(T(121), this);
    labStake->setObjectName(QStringLiteral("labStake"));
    labWin = new QLabel(T(264), this);
    labWin->setObjectName(QStringLiteral("labWin"));
    cbStakes = new QComboBox(this);
    cbStakes->setObjectName(QStringLiteral("cbStakes"));
    cbPayouts = new QComboBox(this);
    cbPayouts->setObjectName(QStringLiteral("cbPayouts"));
    for (QComboBox* list : {cbStakes, cbPayouts})
        list->setMinimumHeight(40);
    choices->addWidget(labStake, 0, 0);
    choices->addWidget(cbStakes, 0, 1);
    choices->addWidget(labWin, 1, 0);
    choices->addWidget(cbPayouts, 1, 1);
    column->addLayout(choices);

    sbMatches = new QScrollArea(this);
    sbMatches->setObjectName(QStringLiteral("sbMatches"));
    sbMatches->setWidgetResizable(true);
    column->addWidget(sbMatches, 1);

    auto* buttons = new QHBoxLayout;
    FGenBetDesign = DesignButton(this, "btnGenBet", T(262));
    FAcceptDesign = DesignButton(this, "btnAccept", T(4));
    FCancelDesign = DesignButton(this, "btnCancel", T(3));
    FGenBetDesign->setEnabled(false);
    FAcceptDesign->setEnabled(false);
    buttons->addWidget(FGenBetDesign);
    buttons->addWidget(FAcceptDesign);
    buttons->addStretch();
    buttons->addWidget(FCancelDesign);
    column->addLayout(buttons);

    // Both lists feed ChooseAmount, which keeps Stake, Payout and the Generate button in step with
    // the current choices.
    connect(cbStakes, &QComboBox::currentIndexChanged, this, [this] { ChooseAmount(TagStakes); });
    connect(cbPayouts, &QComboBox::currentIndexChanged, this, [this] { ChooseAmount(TagPayouts); });
    // The single-shot timer rejects the dialog; GenerateFailed starts it through DelayedClose.
    FCloseTimer.setSingleShot(true);
    connect(&FCloseTimer, &QTimer::timeout, this, &QDialog::reject);
    // The touch buttons are made at once, so btnGenBet, btnAccept and btnCancel are valid for the
    // whole life of the dialog.
    WrapButtons();
}

TF_ZephynBet::~TF_ZephynBet() = default;

void TF_ZephynBet::WrapButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    const auto wrap = [&](QPushButton* design, const char* name, int tag, std::function<void()> click) {
        auto* button = new TTerminalButton(this, design, colour, tag, false, true);
        button->setObjectName(QLatin1String(name));
        button->setClick(std::move(click));
        return button;
    };
    // After a generation the cancel button reads text 3, and after a placing it reads text 8.
    btnGenBet = wrap(FGenBetDesign, "btnGenBet", 262, [this] {
        Generate();
        btnCancel->setCaption(T(3));
    });
    btnAccept = wrap(FAcceptDesign, "btnAccept", 4, [this] {
        PlaceGenerated();
        btnCancel->setCaption(T(8));
    });
    btnCancel = wrap(FCancelDesign, "btnCancel", 3, [this] { reject(); });
}

void TF_ZephynBet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so FormShow runs only on the first show of this dialog
    // object.
    if (std::exchange(FShown, true))
        return;
    FormShow();
}

void TF_ZephynBet::FormShow() {
    // The scroll area takes ownership of the display.
    MatchDisplay = new TMatchDisplay(sbMatches);
    sbMatches->setWidget(MatchDisplay);
    // Each list opens on its own label's text, a prompt that chooses nothing.
    for (QComboBox* list : {cbStakes, cbPayouts}) {
        const QSignalBlocker quiet(list);
        list->addItem(list == cbStakes ? labStake->text() : labWin->text());
    }
    LoadParameters();
}

void TF_ZephynBet::FillAmounts(QComboBox* list, const TBaseStringList& reply, const QString& countKey,
                               const QString& amountKey) {
    // Filling the list is no choice of the operator's.
    const QSignalBlocker quiet(list);
    // SCOUNT=2 with SAMOUNT_1=5 and SAMOUNT_2=10 adds "5.00" and "10.00" below the prompt.
    const int count = StrToInt(reply.Value(countKey));
    for (int i = 1; i <= count; ++i)
        list->addItem(
            FormatFixed(TolerantStrToFloat(reply.Value(amountKey + QString::number(i))), 2).trimmed());
    // Index 0 is the prompt, reselected while signals are still blocked, so no amount counts as
    // chosen.
    list->setCurrentIndex(0);
}

void TF_ZephynBet::LoadParameters() {
    // If the post gets no reply, the lists hold only their prompts and Generate stays disabled.
    if (!PostToKey("GETCGBPARAMS", {})) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    const TBaseStringList& reply = Connection().ReplyList();
    FillAmounts(cbStakes, reply, QStringLiteral("SCOUNT"), QStringLiteral("SAMOUNT_"));
    FillAmounts(cbPayouts, reply, QStringLiteral("PCOUNT"), QStringLiteral("PAMOUNT_"));
}

void TF_ZephynBet::ChooseAmount(int tag) {
    QComboBox* list = tag == TagStakes ? cbStakes : cbPayouts;
    const double amount = TolerantStrToFloat(list->currentText());
    // Zero, a negative amount or text that reads as no number leaves this list unchosen and clears
    // its amount.
    const bool chosen = amount > 0.0;
    if (tag == TagStakes) {
        Stake = chosen ? amount : 0.0;
        StakeChosen = chosen;
    } else {
        Payout = chosen ? amount : 0.0;
        PayoutChosen = chosen;
    }
    // An unchosen list shows its own message: text 266 for stakes and text 265 for payouts.
    if (!chosen)
        Dialogs::ShowMessage(T(tag == TagStakes ? 266 : 265));
    bool enabled = StakeChosen && PayoutChosen;
    // The stake must be below the payout: a stake of 10 with a payout of 10 shows text 267 and
    // keeps Generate disabled.
    if (enabled && Stake >= Payout) {
        Dialogs::ShowMessage(T(267));
        enabled = false;
    }
    btnGenBet->setEnabled(enabled);
}

void TF_ZephynBet::Generate() {
    // Accept is disabled first, so no earlier coupon can be placed during this request or after it
    // goes wrong.
    btnAccept->setEnabled(false);
    try {
        const QStringList lines = {QStringLiteral("stake=") + Shortest(Stake),
                                   QStringLiteral("win=") + Shortest(Payout),
                                   QStringLiteral("cid=") + QString::number(Session().REGIONID)};
        if (!PostToKey("GENCGB", lines)) {
            Dialogs::ShowMessage(T(384));
            return;
        }
        const TBaseStringList& reply = Connection().ReplyList();
        // A negative CGBID is a refusal (text 66); the previous coupon stays on screen, but Accept
        // stays disabled.
        if (StrToInt(reply.Value(QStringLiteral("CGBID"))) < 0) {
            Dialogs::ShowMessage(T(66));
            return;
        }
        Coupon.CgbId = reply.Value(QStringLiteral("CGBID"));
        ShowCoupon(reply);
    } catch (const Exception& e) {
        GenerateFailed(e.Message());
    } catch (const std::exception& e) {
        GenerateFailed(QString::fromUtf8(e.what()));
    } catch (...) {
        GenerateFailed(QString());
    }
}

void TF_ZephynBet::GenerateFailed(const QString& message) {
    Dialogs::ShowMessage(message.isEmpty() ? QStringLiteral("An Unexpected Zephyn error occured.")
                                           : QStringLiteral("A Zephyn error occured: ") + message +
                                                 QStringLiteral(",\r\n."));
    // The dialog closes on the timer after the message.
    DelayedClose(FCloseTimer);
}

void TF_ZephynBet::ShowCoupon(const TBaseStringList& reply) {
    // Clearing first ensures a shorter coupon leaves none of the previous coupon's rows on show.
    MatchDisplay->Clear();
    Coupon.ReadItems(reply);
    // This generation's amounts go with the coupon to its receipt.
    Coupon.Stake = Stake;
    Coupon.Payout = Payout;
    // The money as the server works it out for this coupon, which is what the receipt will say; a
    // server that sends none leaves the customer's own choice on show.
    TUBBetData figures;
    figures.GrossStake.SetValue(Stake);
    figures.NetStake.SetValue(Stake);
    figures.NetWin.SetValue(Payout);
    // Figures are read only from a reply that has a MAXWIN value; otherwise the figures set above
    // are shown.
    if (!reply.Value(QStringLiteral("MAXWIN")).isEmpty())
        figures.ReadFigures(reply);
    ShowFigures(figures);
    MatchDisplay->SetSummary(TMatchDisplay::SumSelections, QString::number(Coupon.ItemCount));
    for (int i = 0; i < Coupon.ItemCount; ++i) {
        const TZephynItem& item = Coupon.Item(i);
        // The description row reads league, " ,  " and kickoff time. The entry gets a 1-based
        // number, a one-space blank, the two sides, the tipped team and its odds.
        MatchDisplay->AddMatch(item.League + QStringLiteral(" ,  ") + item.KickoffDisplay(),
                               QString::number(i + 1), QStringLiteral(" "), item.HomeTeam(), item.AwayTeam(),
                               item.Team, item.Odds);
    }
    btnAccept->setEnabled(true);
}

void TF_ZephynBet::ShowFigures(const TUBBetData& figures) {
    const auto money = [](double value) { return FormatFixed(value, 2).trimmed(); };
    MatchDisplay->SetSummary(TMatchDisplay::SumStake, money(figures.NetStake.Value));
    // Shown as the amount taken, as the server states it: stake and tax add up to the total.
    MatchDisplay->SetSummary(TMatchDisplay::SumStakeTax, money(std::abs(figures.StakeTax.Value)));
    MatchDisplay->SetSummary(TMatchDisplay::SumGrossStake, money(figures.GrossStake.Value));
    MatchDisplay->SetSummary(TMatchDisplay::SumWin, money(figures.NetWin.Value));
}

int TF_ZephynBet::PlaceGenerated() {
    TUBBet bet;
    // -1 stands for no reply, and because it is below 0 no receipt is printed.
    int result = -1;
    // Without an answer that could be read nobody knows whether the coupon became a bet. The server
    // answers the same coupon sent again with its first bet, so the coupon stays for Enter Bet again.
    bool answered = false;
    try {
        const QStringList lines = {
            QStringLiteral("CT=%1").arg(Coupon.CouponType),
            QStringLiteral("MCOUNT=%1").arg(Coupon.ItemCount),
            QStringLiteral("CGBID=") + Coupon.CgbId,
            QStringLiteral("CGBPAYOUT=") + FormatFixed(Payout, 2),
            QStringLiteral("COUPON_TYPE=%1").arg(Coupon.CouponType),
            QStringLiteral("STAKE=") + FormatFixed(Stake, 2),
        };
        if (!PostToKey("PLACECGB", lines)) {
            Dialogs::ShowMessage(T(384));
        } else {
            const TBaseStringList& reply = Connection().ReplyList();
            // A missing ERRCODE reads as 0 and goes on to the place reply, whose reader judges it.
            result = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 0);
            if (result != 0) {
                // A refusal is a clear answer, so the coupon is dropped after the message.
                answered = true;
                Dialogs::ShowMessage(reply.Value(QStringLiteral("ERRMSG")));
            } else {
                BetId = StrToInt(reply.Value(QStringLiteral("BETID")));
                ReceiptText = reply.Value(QStringLiteral("RECEIPT"));
                result = bet.ReadPlaceReply(reply, 0.0);
                // Only an unreadable reply leaves the coupon in place to be sent again.
                answered = result != TUBBet::CodeUnreadable;
                if (result >= 0) {
                    // The placed bet's figures replace those of the generation, and its date and
                    // time go to the receipt.
                    ShowFigures(bet);
                    Coupon.DateTimeText = bet.DateTimeText;
                }
            }
        }
        // The receipt prints only for a result of 0 or above, and only when ChooseReceipt returns
        // true.
        if (result >= 0 && TF_SelectReceiptType::ChooseReceipt(QString::number(BetId), this))
            PrintZephynReceipt(Coupon, ReceiptText, bet);
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("An error occured during processing, Error:") + e.Message());
    } catch (...) {
        Dialogs::ShowMessage(QStringLiteral("An UNKnown error occured during processing "));
    }
    // An answered placing, even one whose receipt step threw, disables Accept and empties the
    // display.
    if (answered) {
        btnAccept->setEnabled(false);
        MatchDisplay->Clear();
    }
    return result;
}
