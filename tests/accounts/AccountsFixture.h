#pragma once

#include "CanvasProxy.h"
#include "GlobalsFixture.h"
#include "net/AgentBaseData.h"
#include "platform/Globals.h"
#include "platform/RecordingCanvas.h"
#include "settings/RegistryPrinterCfg.h"

#include <functional>

// The process-wide objects against a fake server that knows the country codes, display texts that
// read "T" and their number, a shop with a receipt header and currency, and a recording canvas behind
// the receipt printer.
class TAccountsFixture : public TGlobalsFixture {
protected:
    static constexpr const char* CodesReply =
        "STATUS=0\r\nERRCODE=0\r\n"
        "CID_1=1\r\nCCODE_1=SE\r\nTELCODE_1=46\r\nCOUNTRY_1=Sweden\r\nEU_1=1\r\n"
        "CID_2=2\r\nCCODE_2=NO\r\nTELCODE_2=47\r\nCOUNTRY_2=Norway\r\nEU_2=0\r\n"
        "CID_3=3\r\nCCODE_3=FI\r\nTELCODE_3=358\r\nCOUNTRY_3=Finland\r\nEU_3=1\r\n"
        "TERMTELCODE=44\r\n";

    void SetUp() override {
        TGlobalsFixture::SetUp();
        StoreNumberedTexts({1,   3,   8,   38,  45,  47,  73,  175, 177, 178, 179, 180, 181, 182, 183, 184,
                            187, 219, 220, 224, 225, 226, 227, 228, 229, 231, 232, 234, 235, 237, 238, 239,
                            241, 242, 243, 244, 246, 247, 248, 249, 250, 260, 270, 272, 273, 274, 275, 277,
                            278, 279, 280, 281, 289, 292, 340, 341, 352, 356, 384, 385, 395, 455});
        Server->Reply("/scripts/inttelcodes", CodesReply);
        Session().ReceiptHeader = QStringLiteral("Corner Bets");
        Session().Currency = QStringLiteral("EUR");
    }

    // The texts printed while print runs, on a sheet or a till-roll printer.
    QStringList Printed(bool tillRoll, const std::function<void()>& print) {
        TRegistryPrinterCfg(ApplicationName()).SetIsTillRollPrinter(tillRoll);
        Canvas = TRecordingCanvas(1000, 1400);
        TCanvasScope scope(Canvas);
        print();
        QStringList out;
        for (const auto& t : Canvas.Texts())
            out << t.Text;
        return out;
    }

    // A rule across the recording canvas: its page is 100 characters of the body font wide.
    static QString Rule(QChar c) { return QString(100, c); }

    TRecordingCanvas Canvas{1000, 1400};
};
