/*
 * Tests reading a server reply into TUBBetData, TUBBet and TUBDeposit. Covered are the amounts
 * with their signs, captions, the transaction number and a date assembled from the DATE* parts, as
 * well as the codes ReadPlaceReply returns and the messages it shows. Placed is one accepted reply
 * shared by several tests, and TDialogRecorder records the messages shown so tests can check what
 * the operator would read. Conversion failures raise EConvertError with fixed message texts, and
 * fields read before the failure keep their new values. The last test shows receipt and kickoff
 * dates following the counter's stored texts rather than the machine locale.
 */
#include "DialogRecorder.h"
#include "GlobalsFixture.h"
#include "net/BaseStringList.h"
#include "platform/Exceptions.h"
#include "settings/ShopTime.h"
#include "slip/BetEvent400.h"
#include "slip/UBBet.h"
#include "slip/UBDeposit.h"

#include "LocaleScope.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

constexpr auto Reply = &TBaseStringList::FromText;

// Gross stake 10.00 less stake tax 0.50 gives net stake 9.50; MAXWIN, WINBONUS and WINTAX feed the
// win figures checked below.
const char* const Placed =
    "STATUS=0\r\nERRCODE=0\r\nBETID=5521\r\nXBDO=1\r\nNETSTAKE=9.50\r\nGROSSTAKE=10.00\r\n"
    "STAKETAX=0.50\r\nWINTAX=11\r\nWINBONUS=10\r\nMAXWIN=100\r\nWBDESC=Bonus 10%\r\n"
    "WTDESC=Win tax\r\nWINBTCAPTION=Win before tax\r\nWINATCAPTION=Win after tax\r\n"
    "TRANSNUM=778812\r\nDATEDAY=13\r\nDATEMONTH=12\r\nDATEYEAR=2026\r\nDATEHOUR=9\r\n"
    "DATEMIN=5\r\nDATESEC=7\r\nPREBETCODE=PB-99\r\n";

} // namespace

TEST(UBBetData, ReadsEveryFigureOfAPlacedBet) {
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TUBBetData bet;
    bet.ReadReceiptData(Reply(Placed));
    EXPECT_EQ(bet.BetId, 5521);
    EXPECT_TRUE(bet.Xbdo);
    EXPECT_EQ(bet.NetStake.AsText(), "9.50");
    EXPECT_EQ(bet.GrossStake.AsText(), "10.00");
    // Taxes are shown as negative amounts.
    EXPECT_EQ(bet.StakeTax.AsText(), "-0.50");
    EXPECT_EQ(bet.WinTax.AsText(), "-11.00");
    // MAXWIN 100 plus bonus 10 gives a gross win of 110.00, and 110.00 less the 11.00 tax gives a
    // net win of 99.00.
    EXPECT_EQ(bet.GrossWin.AsText(), "110.00");
    EXPECT_EQ(bet.NetWin.AsText(), "99.00");
    EXPECT_EQ(bet.WinBonusDescription, "Bonus 10%");
    EXPECT_EQ(bet.WinTaxDescription, "Win tax");
    EXPECT_EQ(bet.WinBeforeTaxCaption, "Win before tax");
    EXPECT_EQ(bet.WinAfterTaxCaption, "Win after tax");
    EXPECT_EQ(bet.TransNum, "778812");
    // DateHour keeps the raw unpadded part, while DateTimeText pads it to 09.
    EXPECT_EQ(bet.DateHour, "9");
    EXPECT_EQ(bet.DateTimeText, "13/12/2026 09:05:07");
    EXPECT_EQ(bet.PreBetCode, "PB-99");
}

// Zero taxes show without a minus sign and a missing XBDO reads false. A description given as NULL
// keeps its earlier text, while an empty one clears it.
TEST(UBBetData, ZeroTaxesStayPlainZeroAndNullCaptionsKeepTheirText) {
    TUBBetData bet;
    bet.WinTaxDescription = "kept";
    bet.WinBonusDescription = "emptied";
    bet.ReadReceiptData(
        Reply("STAKETAX=0\r\nWINTAX=0.00\r\nWTDESC=NULL\r\nWBDESC=\r\nWINBTCAPTION=null\r\n"
              "DATEDAY=1\r\nDATEMONTH=1\r\nDATEYEAR=2027\r\nDATEHOUR=0\r\nDATEMIN=0\r\nDATESEC=0\r\n"));
    EXPECT_EQ(bet.StakeTax.AsText(), "0.00");
    EXPECT_EQ(bet.WinTax.AsText(), "0.00");
    EXPECT_FALSE(bet.Xbdo);
    EXPECT_EQ(bet.WinTaxDescription, "kept");
    EXPECT_EQ(bet.WinBonusDescription, "");
    EXPECT_EQ(bet.WinBeforeTaxCaption, "");
    EXPECT_EQ(bet.WinAfterTaxCaption, "");
}

// Month 13 fails the date, hour 25 fails the time, a missing DATESEC is read as empty text, and a
// letter fails integer parsing.
TEST(UBBetData, BadDatePartsRaiseTheConversionError) {
    const struct {
        const char* Parts;
        const char* Message;
    } cases[] = {
        {"DATEDAY=1\r\nDATEMONTH=13\r\nDATEYEAR=2026\r\nDATEHOUR=1\r\nDATEMIN=1\r\nDATESEC=1",
         "Invalid argument to date encode"},
        {"DATEDAY=1\r\nDATEMONTH=1\r\nDATEYEAR=2026\r\nDATEHOUR=25\r\nDATEMIN=1\r\nDATESEC=1",
         "Invalid argument to time encode"},
        {"DATEDAY=1\r\nDATEMONTH=1\r\nDATEYEAR=2026\r\nDATEHOUR=1\r\nDATEMIN=1",
         "'' is not a valid integer value"},
        {"DATEDAY=x\r\nDATEMONTH=1\r\nDATEYEAR=2026\r\nDATEHOUR=1\r\nDATEMIN=1\r\nDATESEC=1",
         "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        TUBBetData bet;
        try {
            // TRANSNUM comes first in each reply, so it is read before the failing date part.
            bet.ReadReceiptData(Reply(QStringLiteral("TRANSNUM=5\r\n") + c.Parts));
            ADD_FAILURE() << c.Parts;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // What was read before the failure stays.
        EXPECT_EQ(bet.TransNum, "5");
    }
}

class UBBetTest : public ::testing::Test {
protected:
    TDialogRecorder Recorder;
    TUBBet Bet;
};

TEST_F(UBBetTest, AcceptedBetReadsItsReceiptData) {
    // Code 0 accepts the bet and reads its receipt data without showing any message.
    EXPECT_EQ(Bet.ReadPlaceReply(Reply(Placed), 2.0), 0);
    EXPECT_EQ(Bet.TransNum, "778812");
    EXPECT_EQ(Bet.BetId, 5521);
    EXPECT_TRUE(Recorder.Log().isEmpty());
}

TEST_F(UBBetTest, LimitCodesKeepMaxBetSilently) {
    // Both codes keep MAXBET and BETID but read no receipt data, so TransNum stays empty, and
    // nothing is shown.
    for (const int code : {-3516, -3522}) {
        Bet.MaxBetText.clear();
        EXPECT_EQ(Bet.ReadPlaceReply(Reply(QStringLiteral("ERRCODE=%1\r\nMAXBET=50.00\r\nBETID=77\r\n"
                                                          "BETERRMSG=Too much\r\n")
                                               .arg(code)),
                                     2.0),
                  code);
        EXPECT_EQ(Bet.MaxBetText, "50.00");
        EXPECT_EQ(Bet.BetId, 77);
        EXPECT_EQ(Bet.TransNum, "");
    }
    EXPECT_TRUE(Recorder.Log().isEmpty());
}

TEST_F(UBBetTest, OtherNegativeCodesShowTheServersMessage) {
    Bet.MaxBetText = "old";
    // The second argument, 2.0, is appended to the server's message as 2.00, and MaxBetText is
    // cleared rather than taken from MAXBET.
    EXPECT_EQ(Bet.ReadPlaceReply(
                  Reply("ERRCODE=-3523\r\nBETERRMSG=Stake below the minimum of\r\nMAXBET=9\r\n"), 2.0),
              -3523);
    EXPECT_EQ(Bet.MaxBetText, "");
    EXPECT_EQ(Bet.ReadPlaceReply(Reply("ERRCODE=-3800\r\nBETERRMSG=Limit reached\r\n"), 2.0), -3800);
    // A positive code is returned without showing its message.
    EXPECT_EQ(Bet.ReadPlaceReply(Reply("ERRCODE=12\r\nBETERRMSG=not shown here\r\n"), 2.0), 12);
    EXPECT_EQ(Recorder.Messages(), (QStringList{"Stake below the minimum of 2.00", "Limit reached"}));
}

TEST_F(UBBetTest, UnreadableRepliesGiveMinus300) {
    // Without ERRCODE the reply counts as unreadable, yet BETID was already taken; the third
    // message comes from an empty date part, not from month 13.
    EXPECT_EQ(Bet.ReadPlaceReply(Reply("BETID=3\r\nSTATUS=0\r\n"), 2.0), TUBBet::CodeUnreadable);
    EXPECT_EQ(Bet.BetId, 3);
    EXPECT_EQ(Bet.ReadPlaceReply(Reply("ERRCODE=abc\r\n"), 2.0), -300);
    EXPECT_EQ(Bet.ReadPlaceReply(Reply("ERRCODE=0\r\nDATEMONTH=13\r\n"), 2.0), -300);
    EXPECT_EQ(Recorder.Messages(),
              (QStringList{"A error occured when updating bet data: '' is not a valid integer value",
                           "A error occured when updating bet data: 'abc' is not a valid integer value",
                           "A error occured when updating bet data: '' is not a valid integer value"}));
}

// A deposit reads the same transaction and date keys; with no amount key the amount stays 0.00,
// and 31 February raises EConvertError after TRANSNUM has already been replaced.
TEST(UBDeposit, ReadsTransactionAndTime) {
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TUBDeposit deposit;
    deposit.ReadReceiptData(Reply(Placed));
    EXPECT_EQ(deposit.TransNum, "778812");
    EXPECT_EQ(deposit.DateTimeText, "13/12/2026 09:05:07");
    EXPECT_EQ(deposit.Amount.AsText(), "0.00");
    EXPECT_THROW(deposit.ReadReceiptData(Reply("TRANSNUM=1\r\nDATEDAY=31\r\nDATEMONTH=2\r\nDATEYEAR=2026\r\n"
                                               "DATEHOUR=1\r\nDATEMIN=1\r\nDATESEC=1")),
                 EConvertError);
    EXPECT_EQ(deposit.TransNum, "1");
}

class CounterDates : public TGlobalsFixture {};

// A German counter on a computer set up in English still prints German dates: the customer reads the
// counter's language.
TEST_F(CounterDates, ReceiptAndKickOffDatesFollowTheCountersTexts) {
    // The machine locale is fixed to UK, so only the stored texts change the output.
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const struct {
        const char* name;
        std::map<int, QString> texts;
        const char* receipt;
        const char* kickoff;
    } cases[] = {
        {"no language named yet", {}, "13/12/2026 09:05:07", "09/12/2025 18:00"},
        {"English", {{451, "en_GB"}, {452, "d MMM yyyy"}}, "13 Dec 2026 09:05:07", "9 Dec 2025 18:00"},
        {"German", {{451, "de_DE"}, {452, "d. MMM yyyy"}}, "13. Dez. 2026 09:05:07", "9. Dez. 2025 18:00"},
    };
    for (const auto& c : cases) {
        // With no texts stored the machine's short date is used, as in the first case.
        StoreTexts(c.texts);
        TUBBetData bet;
        bet.ReadReceiptData(Reply(Placed));
        EXPECT_EQ(bet.DateTimeText, c.receipt) << c.name;
        TBetEvent400 selection;
        selection.Kickoff = 46000.75; // 9 December 2025, 18:00 UTC
        // The kickoff is shown in the shop's time zone, here UTC, so 18:00 is unchanged.
        EXPECT_EQ(selection.KickoffDisplay(TShopTime(QTimeZone::utc())), c.kickoff) << c.name;
    }
}
