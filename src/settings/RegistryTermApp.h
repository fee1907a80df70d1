#pragma once

#include "net/DFValueClass.h"
#include "settings/RegistryBase.h"

// The terminal's own settings and the terminal parameters the server hands out at every logon.
// One instance lives for the whole run, reached through TermSettings().
class TRegistryTermApp : public TRegistryBase {
public:
    explicit TRegistryTermApp(const QString& appName, unsigned access = FullAccess);

    QString UserName();
    void SetUserName(const QString& name);
    bool ShowLastLogin();
    void SetShowLastLogin(bool show);
    bool TeleAreaIntl();
    void SetTeleAreaIntl(bool international);
    int FixEntryHeight();
    int ScrollBarWidth();
    // 1 decimal, 2 UK, 3 US.
    int OddsType();
    void SetOddsType(int type);
    int ReceiptType();
    QString SelectedCodes();
    void SetSelectedCodes(const QString& codes);

    // Terminal parameters (written by the download after each logon).
    // Feature switch n: a non-zero integer hides task button n and is checked by bet placing.
    bool IsFeatureSet(int n);
    // Feature n sent by the server and switched on: for tasks that a server without them never offers.
    bool IsFeatureOffered(int n);
    QString ParamText(int n) const;
    // Stake tax rate as stored, an amount text with two decimals; empty before the first download.
    QString StakeTax() const;
    TDFValueClass MinStake() const;
    int MaxFolds() const;
    // The shop's time zone as the server names it ("Europe/Berlin"); empty when it named none.
    QString ShopTimeZoneName() const;
    void SetShopTimeZoneName(const QString& name);
    void WriteParamText(const QString& name, const QString& text);
    void WriteParamInt(const QString& name, int value);
    void WriteParamFloat(const QString& name, double value);

    static QString FeatureName(int n) { return QStringLiteral("FEATUREID[%1]").arg(n); }
    static QString ParamName(int n) { return QStringLiteral("PARAM_%1").arg(n); }
};
