// Placing bets through the terminal's placing and authorisation forms against kalvo-server running
// in-process on a temporary, seeded database that decides authorisations by its rule at once (or leaves
// them to a trader), reached through a proxy that can lose a reply on its way back.
#include "DialogRecorder.h"
#include "KeyInput.h"
#include "TerminalEndToEnd.h"
#include "TestHome.h"
#include "betting/Authorise.h"
#include "betting/MatchDisplay.h"
#include "betting/PayoutBetWin.h"
#include "betting/PlaceBet.h"
#include "betting/ZephynBet.h"
#include "net/AgentBaseData.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/TerminalButton.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetSlip400.h"

#include "betting/Authorisations.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "InProcessServer.h"
#include "seed/Seeder.h"
#include "payouts/Settlement.h"
#include "coupon/PrebetCodes.h"

#include <map>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kalvo_server;

// Drives the terminal's real placing, authorisation, payout and generated-bet forms against the
// in-process server. Pick or PickHomeWin fill the slip, Place runs the placing form and records
// its outcome in the fields below, and the helpers read receipts back from PDFs or the database.
class PlaceBetEndToEnd : public TTerminalEndToEnd {
protected:
    // Zero seconds lets the server's rule decide each authorisation at once.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(0)); }

    // Replies may be lost on their way back to the terminal; autoAuthoriseSeconds -1 leaves every
    // authorisation to a trader.
    void Start(int autoAuthoriseSeconds) {
        // Must be set before StartLoggedOn so that traffic goes through the proxy whose
        // LoseNextReply the tests use.
        ThroughLossyProxy = true;
        // Maps each script the placing, receipt, payout and generated-bet forms call onto the
        // server's endpoints.
        ASSERT_NO_FATAL_FAILURE(StartLoggedOn("KalvoBetE2E",
                                              {"PLACE=place", "ZRTAUTHURL=zrtauth", "INTTELCODES=inttelcodes",
                                               "SMSRECEIPT=smsreceipt", "GETWIN=getwin", "INSPAY=inspay",
                                               "GETCGBPARAMS=getcgbparams", "GENCGB=gencgb",
                                               "PLACECGB=placecgb", "STRDATA=strdata"},
                                              [autoAuthoriseSeconds](TServerConfig& config) {
                                                  config.AutoAuthoriseSeconds = autoAuthoriseSeconds;
                                              }));
    }

    // Event n's outcome k (1 home, 2 draw, 3 away) as the coupon form would add it.
    void Pick(int event, int k, int code, double price, const QString& ukText = {}) {
        // With a UK text, the odds also carry fractional notation at the same decimal price, as in
        // "17/20" for 1.85.
        TOdds odds = TOdds::FromDecimal(price);
        if (!ukText.isEmpty())
            odds.SetAll(OddsNotation::Uk, price, ukText);
        auto selection =
            std::make_unique<TBetEvent400>("Match", "League", "Match result", 0, QString::number(event),
                                           event, event, 1, 1, "", event * 10 + k, "", "", code, odds, 0.0);
        ASSERT_TRUE(Slip.Add(selection));
    }

    // Runs the placing form on the current slip and copies its receipt number, bet id and
    // authorisation number into the fixture, where the tests read them.
    int Place(const QString& stake) {
        TF_PlaceBet placing(nullptr, Slip, stake);
        // Without the PDF printer the receipt step prints nothing. It records "gross/max win"
        // instead, such as "1000.00/1850.00" for 1000 at 1.85.
        if (!PrintReceipts)
            placing.ReceiptStep = [this](TF_PlaceBet& p) {
                Figures = p.BetData->GrossStake.AsText() + "/" + p.BetData->MaxWin.AsText();
            };
        const int result = placing.Place();
        Receipt = placing.ReceiptNumber;
        BetId = placing.BetId;
        AuthTransNum = placing.AuthTransNum;
        return result;
    }

    // The receipt number as the last printed receipt shows it.
    QString PrintedReceiptNumber() {
        // Takes the first non-blank token after the "Receipt no." caption, such as "1.1". The
        // caption exists only after UsePdfPrinter has stored it.
        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("Receipt no\\.\\s+(\\S+)")).match(PdfText(Pdfs().last()));
        return number.captured(1);
    }

    // The events' kick-offs pass and each given outcome wins its event.
    void Settle(const std::map<int, int>& winners) {
        // For each event, the kick-off is first moved one minute into the past so a result may be
        // set, and the given outcome id is then recorded as its only winner.
        TDatabasePool::TLease db = Server->Pool().Acquire();
        for (const auto& [event, outcome] : winners) {
            db->Query("UPDATE events SET kickoff = ?1 WHERE id = ?2")
                .Bind(1, TClock::Format(TClock::Current() - std::chrono::minutes(1)))
                .Bind(2, event)
                .Run();
            db->InTransaction([&] { ASSERT_EQ(TSettlement::SetResult(*db, event, {outcome}, false), ""); });
        }
    }

    // Returns only the first row, and an empty string when the query yields no rows.
    std::string One(const std::string& sql) {
        const std::string rows = Rows(sql, "\n");
        return rows.substr(0, rows.find('\n'));
    }

    // Receipts go to the PDF printer, in a folder of their own, and are read back as text.
    void UsePdfPrinter() {
        PrintReceipts = true;
        TakePrintedReceipts();
        // Stores text item 38 as "Receipt no." so that PrintedReceiptNumber's pattern matches the
        // printed caption.
        Texts().StoreText(TAppTextStrings::ItemName(38), "Receipt no.");
    }
    // The home win of the n-th open match of the plain home/draw/away offer, at its stored price.
    std::int64_t PickHomeWin(int n) {
        // Picks the home outcome (code 4) of the n-th open, not yet started event in kind-1 sets
        // with offer code 'X', in event id order. The row is returned as "outcome,event,price".
        const std::string row = One(
            "SELECT o.id || ',' || e.id || ',' || o.price FROM outcomes o JOIN events e ON e.id = o.event_id"
            " JOIN fixture_sets fs ON fs.id = e.fixture_set_id WHERE fs.kind = 1 AND e.offer_code = 'X'"
            " AND e.status = 'open' AND e.kickoff > '" +
            TClock::Now() + "' AND o.bet_type = 1 AND o.outcome_code = 4 ORDER BY e.id LIMIT 1 OFFSET " +
            std::to_string(n));
        const QStringList parts = QString::fromStdString(row).split(',');
        const int outcome = parts.value(0).toInt();
        const int event = parts.value(1).toInt();
        auto selection = std::make_unique<TBetEvent400>(
            "Match", "League", "Match result", 0, QString::number(event), event, event, 1, 1, "", outcome, "",
            "", 4, TOdds::FromDecimal(parts.value(2).toDouble() / 100.0), 0.0);
        EXPECT_TRUE(Slip.Add(selection)) << row;
        return outcome;
    }

    // The money lines of a printed sheet receipt as "caption=amount", top to bottom.
    static QStringList PrintedFigures(const QString& text) {
        // Matches a caption followed by "EUR" and an amount with exactly two decimals, possibly
        // negative, one match per line.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\S.*?)\\s+EUR\\s+(-?\\d+\\.\\d\\d)\\s*$"),
                                             QRegularExpression::MultilineOption);
        QStringList figures;
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            figures << m.captured(1) + "=" + m.captured(2);
        }
        return figures;
    }

    // The same lines as the stored bet says they must read, in the texts the server sent.
    QStringList StoredFigures(int betId) {
        // Builds the figure lines the receipt must show from the stored bet columns. Captions come
        // from downloaded texts, and the win-bonus and win-tax captions come from the reply the
        // server stored with the bet.
        const std::string id = std::to_string(betId);
        const auto cents = [&](const char* column) {
            return std::stoll(One(std::string("SELECT ") + column + " FROM bets WHERE id = " + id));
        };
        const auto money = [](long long c) { return QString::number(c / 100.0, 'f', 2); };
        const TBaseStringList reply = TBaseStringList::FromText(
            QString::fromStdString(Rows("SELECT reply FROM bets WHERE id = " + id, "")));
        const long long gross = cents("stake_cents"), tax = cents("stake_tax_cents");
        const long long net = cents("net_stake_cents"), paid = cents("potential_win_cents");
        const long long bonus = cents("win_bonus_cents"), winTax = cents("win_tax_cents");
        QStringList figures;
        // Without stake tax there is one stake line. With it, three lines follow: gross, minus the
        // tax, then net.
        if (tax == 0)
            figures << Texts().Text(121) + "=" + money(gross);
        else
            figures << Texts().Text(418) + "=" + money(gross) << Texts().Text(219) + "=" + money(-tax)
                    << Texts().Text(419) + "=" + money(net);
        // The stored potential win is after win tax. For example, paid 9500 with win tax 500 gives
        // 10000 before tax. With a bonus of 1000, the lines read 90.00, then the bonus 10.00,
        // before the tax lines.
        const long long beforeTax = paid + winTax;
        if (bonus > 0)
            figures << Texts().Text(405) + "=" + money(beforeTax - bonus)
                    << reply.Value("WBDESC") + "=" + money(bonus);
        // Without win tax the paid amount is the last line. With it, the lines are before tax,
        // minus tax, then after tax.
        if (winTax == 0)
            return figures << Texts().Text(218) + "=" + money(paid);
        return figures << reply.Value("WINBTCAPTION") + "=" + money(beforeTax)
                       << reply.Value("WTDESC") + "=" + money(-winTax)
                       << reply.Value("WINATCAPTION") + "=" + money(paid);
    }

    // Rebuilt per bet with Clear and Pick; Place may change its Stake to the authorised amount.
    TBetSlip400 Slip;
    int Receipt = 0;
    int BetId = 0;
    int AuthTransNum = 0;
    QString Figures;
    // Off by default, so Place records Figures instead of printing; UsePdfPrinter turns it on.
    bool PrintReceipts = false;
};

// The server stores the bet and its reply is lost on the way back: the operator is told so, presses
// Enter Bet again with the unchanged slip and gets the first bet's receipt, not a second bet.
TEST_F(PlaceBetEndToEnd, ABetWhoseReplyIsLostIsStoredOnceWhenSentAgain) {
    UsePdfPrinter();
    Pick(101, 1, 4, 1.85);
    Pick(102, 2, 2, 4.00);
    // The server still handles this request, but its reply never reaches the terminal.
    Proxy->LoseNextReply();
    EXPECT_EQ(Place("10"), TF_PlaceBet::ResultNoReply);
    EXPECT_EQ(Proxy->LostReplies(), 1);
    EXPECT_EQ(Recorder->Messages().size(), 1) << "the operator is told the outcome is unknown";
    EXPECT_EQ(Slip.Count(), 2) << "the slip stays for the retry";
    // The bet row exists even though the terminal got no reply.
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "1") << "the server placed it before the loss";
    EXPECT_TRUE(Pdfs().isEmpty());

    // The same slip sent again yields the stored bet and its receipt rather than a second row.
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "1");
    // Both selections of the single stored bet hold a check number of at least four characters.
    EXPECT_EQ(One("SELECT COUNT(*) FROM bet_selections WHERE length(check_number) >= 4"), "2");
    EXPECT_EQ(One("SELECT id || '/' || receipt_number FROM bets"),
              std::to_string(BetId) + "/" + std::to_string(Receipt));
    EXPECT_EQ(Receipt, 1);
    ASSERT_EQ(Pdfs().size(), 1);
    // Counter 1, a dot, then receipt 1.
    EXPECT_EQ(PrintedReceiptNumber(), "1.1");
    EXPECT_EQ(Recorder->Messages().size(), 1);

    // Cleared for the next customer, the same picks are a new bet.
    Slip.Clear();
    // The same picks with UK odds texts after a Clear form a new bet, with receipt 2.
    Pick(101, 1, 4, 1.85, "17/20");
    Pick(102, 2, 2, 4.00, "3/1");
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(Receipt, 2);
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "2");
}

TEST_F(PlaceBetEndToEnd, AnOverLimitStakeIsAuthorisedAndPlacedForTheAuthorisedAmount) {
    Pick(101, 1, 4, 1.85);
    // Confirms the question before authorisation, then handles the dialog: status 11 offers
    // 1000.00 and the operator accepts it.
    Recorder->AnswerConfirm(true);
    Recorder->OnModal("TF_Authorise", [](QDialog& d) {
        auto& dialog = dynamic_cast<TF_Authorise&>(d);
        EXPECT_EQ(dialog.AuthStatus, 11);
        EXPECT_EQ(dialog.labAllowedStake->text(), "1000.00");
        dialog.AcceptBetButton->Click();
        return dialog.result();
    });
    ASSERT_EQ(Place("1500"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    // The slip's stake drops from 1500 to the authorised 1000, and the win figure is 1000 × 1.85 =
    // 1850.00.
    EXPECT_DOUBLE_EQ(Slip.Stake, 1000.0);
    EXPECT_GT(AuthTransNum, 0);
    EXPECT_EQ(Receipt, 1);
    EXPECT_EQ(Figures, "1000.00/1850.00");
    EXPECT_FALSE(Slip.AuthDateTimeText.isEmpty());
    // Stake is stored in cents: 1000.00 becomes 100000.
    EXPECT_EQ(One("SELECT stake_cents || '/' || id FROM bets"), "100000/" + std::to_string(BetId));
    EXPECT_EQ(One("SELECT status || '/' || bet_id FROM authorisations"), "11/" + std::to_string(BetId));
}

TEST_F(PlaceBetEndToEnd, APlacedBetPrintsItsReceiptWithTheReplysFigures) {
    UsePdfPrinter();
    Pick(101, 1, 4, 1.85);
    Pick(102, 2, 2, 4.00);
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    // The first PDF of the test's print folder is print-0001.pdf.
    ASSERT_EQ(Pdfs(), QStringList{"print-0001.pdf"});
    const QString text = PdfText("print-0001.pdf");
    const std::string receipt = One("SELECT receipt_number FROM bets");
    // Counter 1's receipt: the counter, a dot and its receipt number.
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Receipt no\\.\\s+1\\.%1\\s*\\n").arg(QString::fromStdString(receipt)))))
        << text.toStdString();
    for (const char* selection : {"101 League", "102 League", "1.85", "4.00"})
        EXPECT_TRUE(text.contains(selection)) << selection << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("EUR\\s+10\\.00"))) << text.toStdString();
    // Potential win is 10 × 1.85 × 4.00 = 74.00.
    EXPECT_TRUE(text.contains(QRegularExpression("EUR\\s+74\\.00"))) << text.toStdString();
    EXPECT_TRUE(Recorder->Messages().isEmpty()) << Recorder->Messages().join("|").toStdString();
}

// Every money line of a printed receipt names its figure once and shows what the server stored for
// the bet; the pre-bet line is there only for the bet sold from a customer's code, with that code.
TEST_F(PlaceBetEndToEnd, EachReceiptLineShowsTheStoredFigureItNames) {
    // Downloads the server's texts so the captions built by StoredFigures match the printed ones.
    ASSERT_NO_FATAL_FAILURE(DownloadTexts());
    UsePdfPrinter();
    struct TCase {
        const char* Name;
        int Picks;
        const char* Stake;
        int StakeTaxPercent;
        bool FromPreBetCode;
    };
    // Three picks at stake 1500 go over the limit and need authorisation. That case is the one
    // expected to carry both a bonus and win tax, as the count after the loop shows.
    const TCase cases[] = {{"plain", 1, "10", 0, false},
                           {"stake and win tax", 2, "400", 5, false},
                           {"authorised, with bonus and win tax", 3, "1500", 0, false},
                           {"from a pre-bet code", 2, "10", 0, true}};
    Recorder->AnswerConfirm(true);
    // Presses request and then accept, so every case that reaches the dialog is placed.
    Recorder->OnModal("TF_Authorise", [](QDialog& d) {
        auto& dialog = dynamic_cast<TF_Authorise&>(d);
        dialog.ReqAuthButton->Click();
        dialog.AcceptBetButton->Click();
        return dialog.result();
    });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TDatabasePool::TLease db = Server->Pool().Acquire();
            // Sets the stake tax percentage on every terminal before each case.
            db->Query("UPDATE terminals SET stake_tax = ?1").Bind(1, c.StakeTaxPercent).Run();
        }
        Slip.Clear();
        std::vector<std::int64_t> outcomes;
        for (int i = 0; i < c.Picks; ++i)
            outcomes.push_back(PickHomeWin(i));
        std::string code;
        // Creates and records a pre-bet code for exactly these outcomes at this terminal, so the
        // placing is treated as sold from that code.
        if (c.FromPreBetCode) {
            TDatabasePool::TLease db = Server->Pool().Acquire();
            db->InTransaction([&] {
                code = std::get<std::string>(TPrebetCodes::Create(*db, outcomes, 48));
                TPrebetCodes::RecordLoad(*db, code, Session().TerminalID);
            });
        }
        // The PDF count before placing; each case must add exactly one receipt.
        const qsizetype printed = Pdfs().size();
        ASSERT_EQ(Place(c.Stake), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
        ASSERT_EQ(Pdfs().size(), printed + 1);
        const QString text = PdfText(Pdfs().last());
        const QStringList figures = PrintedFigures(text);
        EXPECT_EQ(figures, StoredFigures(BetId)) << text.toStdString();
        // A set of the lines has the same size only when no caption-and-amount line repeats.
        EXPECT_EQ(figures.size(), QSet<QString>(figures.begin(), figures.end()).size()) << "a caption twice";
        const QString preBet = Texts().Text(414) + ": ";
        EXPECT_EQ(text.contains(preBet + QString::fromStdString(code)), c.FromPreBetCode)
            << text.toStdString();
        // The pre-bet caption must appear only in the code case, and there only followed by that
        // code.
        EXPECT_EQ(text.contains(preBet), c.FromPreBetCode) << text.toStdString();
    }
    // Of the stored bets, exactly one was authorised and carries both a bonus and win tax, and
    // exactly one has both stake tax and win tax.
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets WHERE authorisation_id IS NOT NULL AND win_bonus_cents > 0"
                  " AND win_tax_cents > 0"),
              "1");
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets WHERE stake_tax_cents > 0 AND win_tax_cents > 0"), "1");
}

TEST_F(PlaceBetEndToEnd, AnAuthorisedBetPrintsTheAuthorisedStakeAndWin) {
    UsePdfPrinter();
    Pick(101, 1, 4, 1.85);
    Recorder->AnswerConfirm(true);
    Recorder->OnModal("TF_Authorise", [](QDialog& d) {
        auto& dialog = dynamic_cast<TF_Authorise&>(d);
        dialog.AcceptBetButton->Click();
        return dialog.result();
    });
    ASSERT_EQ(Place("1500"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    const QString text = PdfText("print-0001.pdf");
    EXPECT_TRUE(text.contains(QRegularExpression("EUR\\s+1000\\.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("EUR\\s+1850\\.00"))) << text.toStdString();
    // The requested 1500 must not appear anywhere on the receipt.
    EXPECT_FALSE(text.contains("1500.00"));
}

TEST_F(PlaceBetEndToEnd, ABetWhoseReceiptGoesBySmsPrintsNothing) {
    UsePdfPrinter();
    // Chooses SMS, selects Sweden's code by text and emits activated as the combo does on a user
    // pick, then types the number and confirms.
    Recorder->OperateModal<TF_SelectReceiptType>([](TF_SelectReceiptType& dialog) {
        dialog.rbSms->click();
        const int sweden = dialog.cbIntTelCodes->findText("Sweden, 46");
        dialog.cbIntTelCodes->setCurrentIndex(sweden);
        emit dialog.cbIntTelCodes->activated(sweden);
        TypeText(dialog.edMobNum, "701234567");
        dialog.OkButton()->Click();
    });
    Pick(101, 1, 4, 1.85);
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    EXPECT_TRUE(Pdfs().isEmpty());
    const std::string receipt = One("SELECT receipt_number FROM bets");
    const std::string sms = One("SELECT mobile || ' ' || message FROM sms_outbox");
    // The message goes to "+46" followed by the typed number, with a space after it.
    EXPECT_EQ(sms.rfind("+46701234567 ", 0), 0u) << sms;
    // The message names the receipt in the printed form, counter 1 then a dot.
    EXPECT_NE(sms.find("receipt 1." + receipt + ":"), std::string::npos) << sms;
    EXPECT_NE(sms.find("10.00"), std::string::npos) << sms;
}

// A bet sold at the counter wins and is paid out once at the counter; the second payout is refused.
TEST_F(PlaceBetEndToEnd, AWinningBetIsPaidOnceAtTheCounter) {
    Pick(101, 1, 4, 1.85);
    Pick(102, 2, 2, 4.00);
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    const QString receipt = QString::number(Receipt);
    {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->Query("UPDATE events SET kickoff = ?1 WHERE id IN (101, 102)")
            .Bind(1, TClock::Format(TClock::Current() - std::chrono::minutes(1)))
            .Run();
        db->InTransaction([&] {
            // 1011 and 1022 are the outcome ids Pick gave events 101 and 102, so both selections
            // win.
            ASSERT_EQ(TSettlement::SetResult(*db, 101, {1011}, false), "");
            ASSERT_EQ(TSettlement::SetResult(*db, 102, {1022}, false), "");
        });
    }
    // Fixed texts for the payout messages, so the recorded messages can be compared to them.
    for (const auto& [number, text] :
         std::map<int, QString>{{216, "Paid already"}, {217, "Paid"}, {424, "Refused"}})
        Texts().StoreText(TAppTextStrings::ItemName(number), text);

    TF_PayoutBetWin dialog(nullptr);
    dialog.show();
    TypeText(dialog.edReceiptNo, receipt);
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    const std::string promised =
        One("SELECT potential_win_cents FROM bets WHERE id = " + std::to_string(BetId));
    // The amount offered is the stored potential win in cents divided by 100, here 74.00.
    EXPECT_EQ(dialog.edAmount->text(), QString::number(std::stoll(promised) / 100.0, 'f', 2));
    dialog.PayoutButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"Paid"});

    TypeText(dialog.edReceiptNo, receipt);
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    // The second lookup of a paid receipt reports it and leaves the payout button disabled.
    EXPECT_FALSE(dialog.PayoutButton()->isEnabled());
    EXPECT_EQ(Recorder->Messages(), (QStringList{"Paid", "Paid already"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM bet_payouts"), "1");
    // The one payout is booked as a negative money movement equal to the promised win.
    EXPECT_EQ(One("SELECT amount_cents FROM money_audit WHERE kind = 'bet payout'"), "-" + promised);
}

// A computer generated bet from the customer's choice to the printed receipt, with the reply of the
// placing lost on its way back: the coupon stays, Enter Bet sends it again, and the server answers with
// the first bet. The stored bet holds exactly the generated selections.
TEST_F(PlaceBetEndToEnd, AGeneratedCouponWhoseReplyIsLostIsPlacedOnceWhenSentAgain) {
    UsePdfPrinter();
    TF_ZephynBet dialog;
    dialog.show();
    // A stake of 10.00 and a payout of 200.00 are chosen from the combo lists before generating.
    dialog.cbStakes->setCurrentIndex(dialog.cbStakes->findText("10.00"));
    dialog.cbPayouts->setCurrentIndex(dialog.cbPayouts->findText("200.00"));
    dialog.btnGenBet->Click();
    ASSERT_TRUE(dialog.btnAccept->isEnabled()) << Recorder->Log().join("|").toStdString();
    // The generated coupon's id, used below to compare its stored selections with those of the
    // bet.
    const std::string coupon = dialog.Coupon.CgbId.toStdString();
    EXPECT_EQ(dialog.MatchDisplay->ShownRows(), dialog.Coupon.ItemCount);

    // The accept click places the coupon, but the reply is dropped.
    Proxy->LoseNextReply();
    dialog.btnAccept->Click();
    EXPECT_EQ(Proxy->LostReplies(), 1);
    EXPECT_EQ(Recorder->Messages().size(), 1) << "the operator is told the placing failed";
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "1") << "the server placed it before the loss";
    ASSERT_TRUE(dialog.btnAccept->isEnabled()) << "the coupon stays for the retry";
    EXPECT_EQ(dialog.MatchDisplay->ShownRows(), dialog.Coupon.ItemCount);
    EXPECT_TRUE(Pdfs().isEmpty());

    dialog.btnAccept->Click();
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "1");
    const std::string bet = One("SELECT id FROM bets");
    EXPECT_EQ(std::to_string(dialog.BetId), bet);
    // The bet's selections must equal the coupon's generated ones, in the same order.
    EXPECT_EQ(Rows("SELECT outcome_id FROM bet_selections WHERE bet_id = " + bet + " ORDER BY position"),
              Rows("SELECT outcome_id FROM generated_selections WHERE coupon_id = " + coupon +
                   " ORDER BY position"));
    ASSERT_EQ(Pdfs(), QStringList{"print-0001.pdf"});
    EXPECT_EQ(PrintedReceiptNumber(), QString::fromStdString("1." + One("SELECT receipt_number FROM bets")));
    // The barcode encodes the same "counter.receipt" text that is printed.
    EXPECT_EQ(PdfBarcode("print-0001.pdf"), PrintedReceiptNumber());
    EXPECT_TRUE(PdfText("print-0001.pdf").contains(dialog.Coupon.Item(0).League.left(20)));
    EXPECT_FALSE(dialog.btnAccept->isEnabled());
    EXPECT_EQ(Recorder->Messages().size(), 1) << Recorder->Log().join("|").toStdString();
}

// Each counter numbers its receipts from 1, so both counters of the shop have a receipt 1. The second
// counter's receipt is paid at the first counter by the number printed on it; the plain number is
// answered with what to type instead.
TEST_F(PlaceBetEndToEnd, ASecondCountersReceiptIsPaidByTheNumberPrintedOnIt) {
    Pick(101, 1, 4, 1.85);
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    ASSERT_EQ(Receipt, 1);

    // Anna's logon lands on terminal 2, which restarts that counter's receipt numbering at 1.
    ASSERT_TRUE(Connection().Logon(UrlList().URL("LOGIN"), "anna", "anna1234", false));
    ASSERT_EQ(Session().TerminalID, 2) << "the shop's second counter";
    ASSERT_NO_FATAL_FAILURE(DownloadTexts());
    // Receipts from here on go to a fresh PDF folder, so the last PDF is anna's receipt.
    UsePdfPrinter();
    Slip.Clear();
    Pick(102, 2, 2, 4.00);
    ASSERT_EQ(Place("10"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    ASSERT_EQ(Receipt, 1);
    const QString printed = PrintedReceiptNumber();
    EXPECT_EQ(printed, "2.1");
    const std::string secondCounters = std::to_string(BetId);
    // Anna's bet was the draw of 102 at 4.00 for 10, so it wins 40.00.
    Settle({{101, 1011}, {102, 1022}});

    ASSERT_TRUE(Connection().Logon(UrlList().URL("LOGIN"), "demo", "demo1234", false));
    ASSERT_EQ(Session().TerminalID, 1);
    TF_PayoutBetWin dialog(nullptr);
    dialog.show();
    // A plain "1" could mean either counter's receipt 1, so the dialog answers with text 428 and
    // offers no payout.
    TypeText(dialog.edReceiptNo, "1");
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    EXPECT_EQ(Recorder->Messages(), QStringList{Texts().Text(428)});
    EXPECT_TRUE(Texts().Text(428).contains("a dot")) << Texts().Text(428).toStdString();
    EXPECT_FALSE(dialog.PayoutButton()->isEnabled());

    dialog.edReceiptNo->clear();
    // The printed "2.1" identifies anna's bet and offers 40.00.
    TypeText(dialog.edReceiptNo, printed);
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    EXPECT_EQ(dialog.edAmount->text(), "40.00");
    dialog.PayoutButton()->Click();
    EXPECT_EQ(Recorder->Messages().last(), Texts().Text(217));
    // The payout is booked at terminal 1 against the second counter's bet.
    EXPECT_EQ(One("SELECT bet_id || '/' || terminal_id FROM bet_payouts"), secondCounters + "/1");
    EXPECT_EQ(One("SELECT status FROM bets WHERE id = " + secondCounters), "paid");
}

// Here traders decide: the server decides nothing by itself.
class PlaceBetWithTraderEndToEnd : public PlaceBetEndToEnd {
protected:
    // An interval of -1 leaves every authorisation to a trader.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(-1)); }
};

// The authorisation dialog in its own modal loop, polling on its own timer: a trader accepts the
// stake on the server, the dialog offers it, the operator takes it, and the bet is placed and printed
// with its receipt number in text and in the barcode.
TEST_F(PlaceBetWithTraderEndToEnd, AStakeATraderAcceptsIsPlacedAndPrintedWithItsReceiptNumber) {
    UsePdfPrinter();
    Pick(101, 1, 4, 1.85);
    Recorder->AnswerConfirm(true);
    std::string traderSaid = "not asked";
    Recorder->OnModal("TF_Authorise", [this, &traderSaid](QDialog& d) {
        auto& dialog = dynamic_cast<TF_Authorise&>(d);
        // The counter polls every few seconds; the test need not wait that long between polls.
        dialog.Timer1.setInterval(20);
        // A second timer, inside the dialog's modal loop, plays the trader and then the operator.
        QTimer trader;
        QObject::connect(&trader, &QTimer::timeout, &dialog, [&] {
            // Decides only once, and only after the dialog shows that it is waiting, so the
            // request row exists.
            if (traderSaid == "not asked" && dialog.ShownStatus == TF_Authorise::StatusWaiting) {
                const std::int64_t request = std::stoll(One("SELECT id FROM authorisations"));
                TDatabasePool::TLease db = Server->Pool().Acquire();
                // An empty return means the decision was stored; the test checks this below.
                traderSaid = TAuthorisations::Decide(*db, request, TAuthorisations::TDecision::Accept, 0,
                                                     "trader", TTraderShops::Of(*db, "trader"));
            }
            // Once the dialog offers the accepted stake, the timer stops and the operator takes
            // it.
            if (dialog.Offered && dialog.AcceptBetButton->isEnabled()) {
                trader.stop();
                dialog.AcceptBetButton->Click();
            }
        });
        trader.start(10);
        // Runs the real modal loop, so the dialog's timer and the trader timer both fire inside
        // it.
        return dialog.exec();
    });
    ASSERT_EQ(Place("1500"), TF_PlaceBet::ResultPlaced) << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(traderSaid, "");
    EXPECT_GT(AuthTransNum, 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets"), "1");
    // The trader accepted the full stake: 1500.00 is stored as 150000.
    EXPECT_EQ(One("SELECT stake_cents || '/' || receipt_number FROM bets"),
              "150000/" + std::to_string(Receipt));
    // Status 12 for a trader's acceptance, where the rule-decided authorisation earlier stored 11.
    EXPECT_EQ(One("SELECT status || '/' || bet_id FROM authorisations"), "12/" + std::to_string(BetId));
    ASSERT_EQ(Pdfs(), QStringList{"print-0001.pdf"});
    const QString number = "1." + QString::number(Receipt);
    EXPECT_EQ(PrintedReceiptNumber(), number);
    EXPECT_TRUE(PdfText("print-0001.pdf").contains(QRegularExpression("EUR\\s+1500\\.00")));
    EXPECT_EQ(PdfBarcode("print-0001.pdf"), number);
}
