/*
 * Sets up the coupon form against the fake server. SetUp logs on, stores the texts the form shows
 * and answers the sets request with four sets: three of event type 1 and one of type 2. Offer
 * requests are answered per set from SetReplies; SetRecords fills it, and a test may overwrite it
 * before Open. Open builds and shows the form, and the helpers click set rows and outcome boxes by
 * row and tag. TearDown destroys the form before the globals it uses go.
 */
#pragma once

#include "coupon/BasePanel.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEventList.h"
#include "coupon/ScrollPanel.h"
#include "coupon/SelectFixtures.h"
#include "platform/Globals.h"
#include "settings/RegistryTermApp.h"

#include "FixtureReply.h"
#include "GlobalsFixture.h"

#include <QTest>
#include <memory>

// The coupon form against the fake server: two match sets (5 and 6), the specials set and a winner
// set; the texts it shows are "T<n>".
class TCouponFixture : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(31, 4400, 987654321);
        StoreNumberedTexts({1,  3,  4,  16,  18,  22,  24,  27,  40,  66,  79, 80,
                            82, 85, 90, 102, 108, 120, 129, 264, 343, 384, 389});
        StoreTexts({{116, "Selections"}, {117, "Odds"}, {204, "30"}});
        TermSettings().WriteInt(TermSettings().DataKey(), "FixEntryHeight", 30);
        Server->Reply("/scripts/leagueurl",
                      "STATUS=0\r\nITEM_COUNT=4\r\n"
                      "LIGANUM_1=5\r\nLIGANAME_1=Premier\r\nFIXNUM_1=21\r\nEVENT_TYPE_1=1\r\n"
                      "LIGANUM_2=999999\r\nLIGANAME_2=Specials\r\nFIXNUM_2=1\r\nEVENT_TYPE_2=1\r\n"
                      "LIGANUM_3=6\r\nLIGANAME_3=Second\r\nFIXNUM_3=2\r\nEVENT_TYPE_3=1\r\n"
                      "LIGANUM_4=7\r\nLIGANAME_4=Outrights\r\nFIXNUM_4=1\r\nEVENT_TYPE_4=2\r\n");
        // Set 5 gets 21 records with no fields, one more than the slip holds.
        SetRecords(5, std::vector<TRecordFields>(21));
        SetRecords(6,
                   {{{"FIXTUREID", "101"}, {"EVENTID", "101"}}, {{"FIXTUREID", "102"}, {"EVENTID", "102"}}});
        // The set is looked up when each request arrives, so SetRecords calls made after SetUp
        // still change what the next set choice receives.
        Server->ReplyWith("/scripts/llofferurl", [this](const TRecordedRequest& r) {
            return TCannedReply{SetReplies[r.Form("cat")]};
        });
    }

    void TearDown() override {
        // The form is destroyed first, while the globals it relies on still exist.
        Form.reset();
        TGlobalsFixture::TearDown();
    }

    void SetRecords(int set, const std::vector<TRecordFields>& records) {
        SetReplies[std::to_string(set)] = FixtureReply(records).Text().toStdString();
    }

    TF_SelectFixtures& Open() {
        Form = std::make_unique<TF_SelectFixtures>();
        Form->show();
        // The idle ticks are the test's to give.
        Form->Timer1.setInterval(24 * 3600 * 1000);
        return *Form;
    }

    // Clicks the set list's row showing this set number.
    static void ChooseSet(TF_SelectFixtures& form, int set) {
        // Every row carrying that Id is clicked; if no row matches, nothing happens.
        for (int i = 0; i < form.SetList->RowCount(); ++i)
            if (form.SetList->Row(i)->Id == set)
                QTest::mouseClick(form.SetList->Row(i), Qt::LeftButton);
    }
    void ChooseSet(int set) { ChooseSet(*Form, set); }

    // Scrolls the row into view before asking for its shown row and the box with that outcome tag.
    TFixSelectBox* Box(int row, int outcomeTag) {
        Form->FixtureList->EnsureRowVisible(row);
        return Form->FixtureList->ShownRow(row)->Box(outcomeTag);
    }

    void Click(int row, int outcomeTag) { QTest::mouseClick(Box(row, outcomeTag), Qt::LeftButton); }

    std::map<std::string, std::string> SetReplies;
    std::unique_ptr<TF_SelectFixtures> Form;
};
