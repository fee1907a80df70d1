#include "settings/ParamBaseClass.h"
#include "GlobalsFixture.h"
#include "LocaleScope.h"
#include "platform/Globals.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"
#include "settings/ShopTime.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString P = TRegistryBase::ParametersKey();

} // namespace

class ParamBaseClassTest : public TGlobalsFixture {
protected:
    bool Download(const std::string& reply) {
        Server->Reply("/scripts/termparams", reply);
        TParamBaseClass params;
        const bool ok = params.DownloadAndStore();
        LastError = params.ErrorCode();
        return ok;
    }
    QString Stored(const QString& name) { return TermSettings().PeekText(P, name, "<none>"); }
    int LastError = 0;
};

TEST_F(ParamBaseClassTest, TheDownloadSendsTheSessionPairAndStoresTheStandardParameters) {
    FakeLogon(3, 44, 555);
    ASSERT_TRUE(Download("STATUS=0\r\nTOTAX=5\r\nMAXFOLDS=3\r\nMINBET=2\r\nMINSTAKEFOLDS[2]=1.5\r\n"));
    // The logged-on values 44 and 555 go in the body, and 3 goes in the query as data1.
    EXPECT_EQ(Server->LastRequest().Body, "loginid=44&sessionid=555");
    EXPECT_EQ(Server->LastRequest().QueryValue("data1"), "3");
    // TOTAX 5 is stored as "5.00". Entries 1 to MAXFOLDS are written with 0 for those not sent, so
    // with 3 folds [4] stays absent.
    EXPECT_EQ(TermSettings().StakeTax(), "5.00");
    EXPECT_EQ(TermSettings().MaxFolds(), 3);
    EXPECT_EQ(TermSettings().MinStake().GetValue(), 2.0);
    EXPECT_EQ(Stored("MINSTAKEFOLDS[2]").toDouble(), 1.5);
    EXPECT_EQ(Stored("MINSTAKEFOLDS[1]").toDouble(), 0.0);
    EXPECT_EQ(Stored("MINSTAKEFOLDS[4]"), "<none>");
}

TEST_F(ParamBaseClassTest, FractionalTaxReadsZeroAndMissingFoldsGiveTen) {
    ASSERT_TRUE(Download("STATUS=0\r\nTOTAX=2.5\r\n"));
    // A fractional TOTAX of 2.5 is stored as "0.00", and without MAXFOLDS ten entries are written,
    // [1] to [10].
    EXPECT_EQ(TermSettings().StakeTax(), "0.00");
    EXPECT_EQ(TermSettings().MaxFolds(), 10);
    EXPECT_NE(Stored("MINSTAKEFOLDS[10]"), "<none>");
    EXPECT_EQ(Stored("MINSTAKEFOLDS[11]"), "<none>");
}

TEST_F(ParamBaseClassTest, TheShopsTimeZoneIsKeptAndForgottenWhenAServerNamesNone) {
    // The zone is stored and applied to TShopTime; a reply without it removes it and TShopTime
    // falls back to the system zone.
    ASSERT_TRUE(Download("STATUS=0\r\nTOTAX=0\r\nTIMEZONE=America/New_York\r\n"));
    EXPECT_EQ(TermSettings().ShopTimeZoneName(), "America/New_York");
    EXPECT_EQ(TShopTime::Current().Zone().id(), "America/New_York");
    ASSERT_TRUE(Download("STATUS=0\r\nTOTAX=0\r\n"));
    EXPECT_EQ(Stored("TIMEZONE_PARAM"), "<none>");
    EXPECT_EQ(TShopTime::Current().Zone(), QTimeZone::systemTimeZone());
}

TEST_F(ParamBaseClassTest, TypedParametersAreStoredAndOldOnesDeleted) {
    TermSettings().WriteParamText("PARAM_7", "old");
    TermSettings().WriteParamText("FEATUREID[9]", "1");
    TermSettings().WriteParamText("STAKETAX_PARAM", "7.00");
    // PTYPE 2 and 1 keep the value as sent, PTYPE 4 turns "3" into "1", and a value with no PTYPE,
    // an empty value, PTYPE 9 and a lower-case name are not stored. Earlier PARAM_ and FEATUREID
    // values are removed, and FEATUREID "yes" is stored as "0".
    ASSERT_TRUE(Download("STATUS=0\r\nPARAM_12=7\r\nPTYPE_12=2\r\nPARAM_7=5\r\nPARAM_13=on\r\nPTYPE_13=1\r\n"
                         "PARAM_14=3\r\nPTYPE_14=4\r\nPARAM_15=\r\nPTYPE_15=1\r\nPARAM_16=x\r\nPTYPE_16=9\r\n"
                         "FEATUREID[3]=1\r\nFEATUREID[2]=yes\r\nparam_17=1\r\nPTYPE_17=1\r\n"));
    EXPECT_EQ(Stored("PARAM_12"), "7");
    EXPECT_EQ(Stored("PARAM_7"), "<none>");
    EXPECT_EQ(Stored("PARAM_13"), "on");
    EXPECT_EQ(Stored("PARAM_14"), "1");
    EXPECT_EQ(Stored("PARAM_15"), "<none>");
    EXPECT_EQ(Stored("PARAM_16"), "<none>");
    EXPECT_EQ(Stored("param_17"), "<none>");
    EXPECT_EQ(Stored("FEATUREID[9]"), "<none>");
    EXPECT_EQ(Stored("FEATUREID[2]"), "0");
    EXPECT_TRUE(TermSettings().IsFeatureSet(3));
    EXPECT_EQ(TermSettings().StakeTax(), "0.00"); // a reply with lines rewrites the standard ones
}

TEST_F(ParamBaseClassTest, LogoParametersSetTheirFlags) {
    TRegistryPrinterCfg(ApplicationName()).SetSheetReceiptLogoSelected(true);
    // PARAM_4 sets the slip logo file and its flag, and clears the sheet logo file and flag set
    // before.
    ASSERT_TRUE(Download("STATUS=0\r\nPARAM_4=till.bmp\r\n"));
    TRegistryPrinterCfg printer(ApplicationName());
    EXPECT_EQ(printer.SlipLogoFile(), "till.bmp");
    EXPECT_EQ(Stored("SlipLogoSelected"), "1");
    EXPECT_FALSE(printer.SheetReceiptLogoSelected());
    EXPECT_EQ(printer.SheetReceiptLogoFile(), "");
}

TEST_F(ParamBaseClassTest, UnreadableFloatStopsTheRestButKeepsWhatWasStored) {
    // Under the C locale "1,5" cannot be read, so PARAM_21 and everything after it, FEATUREID[1]
    // included, is left out with error 1108, while PARAM_20 stays stored.
    const TLocaleScope c(QLocale::c());
    ASSERT_TRUE(Download("STATUS=0\r\nPARAM_20=1.5\r\nPTYPE_20=3\r\nPARAM_21=1,5\r\nPTYPE_21=3\r\n"
                         "FEATUREID[1]=1\r\n"));
    EXPECT_EQ(LastError, 1108);
    EXPECT_EQ(Stored("PARAM_20").toDouble(), 1.5);
    EXPECT_EQ(Stored("PARAM_21"), "<none>");
    EXPECT_FALSE(TermSettings().IsFeatureSet(1));
}

TEST_F(ParamBaseClassTest, FailedDownloadKeepsPreviousValues) {
    TermSettings().WriteParamText("FEATUREID[3]", "1");
    // A non-zero STATUS fails with 1108 and leaves the earlier feature flag in place.
    EXPECT_FALSE(Download("STATUS=7\r\n"));
    EXPECT_EQ(LastError, 1108);
    EXPECT_TRUE(TermSettings().IsFeatureSet(3));
}

TEST_F(ParamBaseClassTest, GarbageReplyDoesNoHarm) {
    TermSettings().WriteParamText("STAKETAX_PARAM", "3.00");
    // Lines without a usable name or number are ignored; a MAXFOLDS of 2000000000 is stored but
    // fold entries stop at [100], and the non-text byte harms nothing.
    ASSERT_TRUE(Download("STATUS=0\r\n=\r\nPARAM=\r\nPARAMX=1\r\nPTYPE_X=zz\r\nFEATUREID=\xff\r\n"
                         "MAXFOLDS=2000000000\r\nPARAM_99999999=4\r\nPTYPE_999=2\r\n"));
    EXPECT_EQ(TermSettings().MaxFolds(), 2000000000);
    EXPECT_EQ(Stored("MINSTAKEFOLDS[100]").toDouble(), 0.0);
    EXPECT_EQ(Stored("MINSTAKEFOLDS[101]"), "<none>");
    EXPECT_EQ(Stored("PARAM_99999999"), "4");
}
