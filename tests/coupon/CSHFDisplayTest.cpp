/*
 * Tests the correct-score and half/full price dialog against a recorded server. Opening it posts
 * the event id and a category, and the reply's lines are sorted into home, draw and away columns.
 * Clicking a row makes it the single pending pick, shown in the pick list, and enables OK.
 * Removing that pick allows another. An empty market closes the dialog on its timer, and a pick
 * confirmed inside the real modal loop accepts it.
 */
#include "ExecRecorder.h"

#include "coupon/BasePanel.h"
#include "coupon/CSHFDisplay.h"
#include "coupon/ScrollPanel.h"
#include "platform/TerminalButton.h"

#include "GlobalsFixture.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class CSHFDisplay : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(31, 4400, 987654321);
        StoreNumberedTexts({3, 73, 80, 81, 82, 102, 129, 214, 384});
    }

    // Lines "RES:ID" of a price reply, priced 5.00, 6.00 ...
    static std::string PriceReply(const QStringList& lines) {
        QString text = QStringLiteral("STATUS=0\r\nITEM_COUNT=%1").arg(lines.size());
        for (int n = 1; n <= lines.size(); ++n) {
            const QStringList parts = lines[n - 1].split(':');
            // Line n gets odds n + 4, so the first is 5.00 and the second 6.00; each line's text
            // and id come from its RES:ID pair.
            text += QStringLiteral("\r\nRES_%1=%2\r\nCOMPID_%1=%3\r\nODDS_%1=%4.00")
                        .arg(n)
                        .arg(parts[0], parts[1])
                        .arg(n + 4);
        }
        return text.toStdString();
    }

    std::unique_ptr<TF_CSHFDisplay> Open(int kind) {
        // The home name is padded with spaces, yet "North" lines still go to the home column and
        // the pending title reads "North - South".
        auto d = std::make_unique<TF_CSHFDisplay>(nullptr, " North ", "South", "North v South", kind, 77,
                                                  "2.10", "3.30", "3.60", 5);
        d->show();
        return d;
    }

    static QStringList Column(TScrollPanel* list) {
        QStringList texts;
        // A null list yields an empty column.
        for (int i = 0; list && i < list->RowCount(); ++i)
            texts << list->Row(i)->CellText(0);
        return texts;
    }
};

TEST_F(CSHFDisplay, LinesGoToTheirColumns) {
    struct TCase {
        int Kind;
        const char* Path;
        QStringList Lines;
        QStringList Home, Draw, Away;
    };
    // Half/full lines are sorted by their second part: "/1" to home, "/X" to draw, "/2" to away.
    const QStringList hf = {"1/1:1", "X/1:2", "2/1:3", "1/X:4", "X/X:5", "2/X:6", "1/2:7", "X/2:8", "2/2:9"};
    const TCase cases[] = {
        {BetTypes::CorrectScore,
         "/scripts/csurl",
         {"North 2-1:1", "Draw 1-1:2", "South 1-0:3", "Any other:999999"},
         {"North 2-1"},
         {"Draw 1-1", "Any other"},
         {"South 1-0"}},
        {BetTypes::HalfFull,
         "/scripts/hfurl",
         hf,
         {"1/1", "X/1", "2/1"},
         {"1/X", "X/X", "2/X"},
         {"1/2", "X/2", "2/2"}},
    };
    for (const TCase& c : cases) {
        Server->Reply(c.Path, PriceReply(c.Lines));
        auto d = Open(c.Kind);
        // Opening sends category 5 and event 77 taken from the constructor.
        EXPECT_EQ(Server->LastRequest().Form("cat"), "5");
        EXPECT_EQ(Server->LastRequest().Form("evid"), "77");
        EXPECT_EQ(Column(d->HomeList), c.Home);
        EXPECT_EQ(Column(d->DrawList), c.Draw);
        EXPECT_EQ(Column(d->AwayList), c.Away);
    }
}

TEST_F(CSHFDisplay, OnePickAtATimeAndOkOnlyWithAPick) {
    Server->Reply("/scripts/csurl", PriceReply({"North 2-1:41", "Any other:999999"}));
    auto d = Open(BetTypes::CorrectScore);
    EXPECT_FALSE(d->OkButton->isEnabled());
    QTest::mouseClick(d->HomeList->Row(0), Qt::LeftButton);
    EXPECT_TRUE(d->OkButton->isEnabled());
    // A click records the pick in the pick list and leaves the row unselected.
    EXPECT_FALSE(d->HomeList->Row(0)->Selected);
    EXPECT_EQ(d->Picks->Record(0).NameLabel->text(), "T80 [North 2-1]");
    EXPECT_EQ(d->Pending->ObjectId, 41);
    EXPECT_EQ(d->Pending->Title, "North - South");

    // A second pick while one is pending shows T214 and keeps the first pick.
    QTest::mouseClick(d->DrawList->Row(0), Qt::LeftButton);
    EXPECT_EQ(Recorder->Messages(), QStringList{"T214"});
    EXPECT_EQ(d->Pending->ObjectId, 41);

    // Clicking the pick record removes it and turns OK off.
    QTest::mouseClick(&d->Picks->Record(0), Qt::LeftButton);
    EXPECT_FALSE(d->HasPick());
    EXPECT_FALSE(d->OkButton->isEnabled());
    QTest::mouseClick(d->DrawList->Row(0), Qt::LeftButton);
    EXPECT_EQ(d->Pending->ObjectId, 999999);
    // "Any other" takes the name T81, keeps its text and gets the second line's odds of 6.00.
    EXPECT_EQ(d->Pending->SelName, "T81");
    EXPECT_EQ(d->Pending->SelText, "Any other");
    EXPECT_DOUBLE_EQ(d->Pending->Odds.GetValue(), 6.0);
    EXPECT_TRUE(d->OkButton->isEnabled());
}

TEST_F(CSHFDisplay, AnEmptyMarketClosesItselfOnItsTimer) {
    Server->Reply("/scripts/hfurl", "STATUS=0\r\nITEM_COUNT=0\r\n");
    TExecRecorder exec;
    TF_CSHFDisplay d(nullptr, "North", "South", "North v South", BetTypes::HalfFull, 77, "2.10", "3.30",
                     "3.60", 5);
    // An empty reply shows T102 and the dialog rejects itself on Timer1; the helper ends the loop
    // only if that does not happen.
    EndUnlessItClosesItself(d, d.Timer1, exec);
    EXPECT_EQ(Dialogs::RunModal(d), QDialog::Rejected);
    EXPECT_EQ(exec.Messages(), QStringList{"T102"});
}

TEST_F(CSHFDisplay, APickIsConfirmedInTheModalLoop) {
    Server->Reply("/scripts/csurl", PriceReply({"South 0-1:43"}));
    TExecRecorder exec;
    TF_CSHFDisplay d(nullptr, "North", "South", "North v South", BetTypes::CorrectScore, 77, "2.10", "3.30",
                     "3.60", 5);
    // Queued with zero delay so that the click and OK run inside RunModal's loop.
    QTimer::singleShot(0, &d, [&d] {
        QTest::mouseClick(d.AwayList->Row(0), Qt::LeftButton);
        d.OkButton->Click();
    });
    EXPECT_EQ(Dialogs::RunModal(d), QDialog::Accepted);
    EXPECT_EQ(d.Pending->ObjectId, 43);
    EXPECT_TRUE(exec.Messages().isEmpty());
}

} // namespace
