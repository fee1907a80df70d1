/*
 * Fetches the terminal parameters from TERMPARAMS and writes them into the terminal settings in
 * three passes, then flushes once. The first pass stores the fixed stake-tax, fold-count and
 * minimum-stake values and the time zone. The second deletes each stored FEATUREID and PARAM
 * value, clears both logo selections, then stores the switches and typed values the reply holds.
 * The third stores the per-fold minimum stakes. A failed post sets FErrorCode to 1108 and stores
 * nothing.
 */
#include "settings/ParamBaseClass.h"

#include "platform/Globals.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <algorithm>

namespace {

QString N(const char* name) {
    return QString::fromLatin1(name);
}

// Callers pass the name in upper case so that stored names match whatever their case.
bool IsSwitchOrParam(const QString& name) {
    return name.startsWith(QStringLiteral("FEATUREID")) || name.startsWith(QStringLiteral("PARAM"));
}

} // namespace

bool TParamBaseClass::DownloadAndStore() {
    return DownloadAndStore(TermSettings());
}

bool TParamBaseClass::DownloadAndStore(TRegistryTermApp& settings) {
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(N("TERMPARAMS")))) {
        FErrorCode = 1108;
        return false;
    }
    FParams.SetText(connection.ReplyText());
    // An empty reply skips the fixed values but still runs the typed pass. The old switches and
    // parameters are then deleted and none are stored.
    if (FParams.Count() > 0)
        StoreStandard(settings);
    StoreTyped(settings);
    StoreFoldMinimums(settings);
    settings.Flush();
    return true;
}

void TParamBaseClass::StoreStandard(TRegistryTermApp& settings) {
    // Missing or unreadable values fall back: tax and minimum stake to 0, the fold count to 10.
    const int tax = StrToIntDef(FParams.Value(N("TOTAX")), 0);
    settings.WriteParamText(N("STAKETAX_PARAM"), FormatFixed(tax, 2));
    const int maxFolds = StrToIntDef(FParams.Value(N("MAXFOLDS")), 10);
    settings.WriteParamText(N("MAXFOLD_PARAM"), QString::number(maxFolds));
    const int minBet = StrToIntDef(FParams.Value(N("MINBET")), 0);
    settings.WriteParamText(N("MINSTAKE_PARAM"), FormatFixed(minBet, 2));
    // A server that names no zone leaves the computer's own, not a zone another server once named.
    settings.SetShopTimeZoneName(FParams.Value(N("TIMEZONE")).trimmed());
}

void TParamBaseClass::StoreTyped(TRegistryTermApp& settings) {
    // Switches and typed parameters the server no longer sends must not stay in force.
    const QString params = TRegistryBase::ParametersKey();
    for (const QString& name : settings.ValueNames(params))
        if (IsSwitchOrParam(name.toUpper()))
            settings.DeleteValue(params, name);
    {
        TRegistryPrinterCfg printer(settings.AppName());
        // Both logo selections are switched off on every download; the typed pass sets only the
        // logo files.
        printer.SetSheetReceiptLogoSelected(false);
        printer.SetSlipLogoSelected(false);
    }

    try {
        for (int i = 0; i < FParams.Count(); ++i) {
            const QString name = FParams.Names(i);
            if (name.isEmpty())
                continue;
            if (name.startsWith(QStringLiteral("PARAM"))) {
                const QString value = FParams.Values(name);
                if (!value.isEmpty())
                    StoreTypedParam(settings, name, value);
            } else if (name.startsWith(QStringLiteral("FEATUREID"))) {
                const int value = StrToIntDef(FParams.Values(name), 0);
                settings.WriteParamText(name, QString::number(value));
            }
        }
    } catch (const Exception&) {
        // A float the locale cannot read: what is stored so far stays, the rest is left alone.
        FErrorCode = 1108;
    }
}

void TParamBaseClass::StoreTypedParam(TRegistryTermApp& settings, const QString& name, const QString& value) {
    // The three characters after the separator give the number. For example, PARAM_012 gives 012,
    // whose PTYPE_012 entry says how the value is stored.
    const QString number = name.mid(6, 3);
    const int n = StrToIntDef(number, 0);
    // Numbers 4 and 5 are logo files, stored in the printer settings instead of as parameters.
    if (n == 4 || n == 5) {
        TRegistryPrinterCfg printer(settings.AppName());
        if (n == 4)
            printer.SetSlipLogoFile(value);
        else
            printer.SetSheetReceiptLogoFile(value);
        printer.Flush();
        return;
    }
    // Type 1 is stored as text, 2 as an integer, 3 as a float and 4 as a 0 or 1 flag. Any other or
    // missing type stores nothing.
    switch (StrToIntDef(FParams.Values(QStringLiteral("PTYPE_") + number), 0)) {
    case 1:
        settings.WriteParamText(name, value);
        break;
    case 2:
        settings.WriteParamInt(name, StrToIntDef(value, 0));
        break;
    case 3:
        settings.WriteParamFloat(name, StrToFloat(value));
        break;
    case 4:
        settings.WriteParamInt(name, StrToIntDef(value, 0) != 0 ? 1 : 0);
        break;
    default:
        break;
    }
}

// Stores MINSTAKEFOLDS[1] up to the smaller of MaxFolds and FoldLimit. For example, MaxFolds 10
// with a larger limit gives entries 1 to 10, each read with TolerantStrToFloat.
void TParamBaseClass::StoreFoldMinimums(TRegistryTermApp& settings) {
    const int folds = std::min(settings.MaxFolds(), FoldLimit);
    for (int i = 1; i <= folds; ++i) {
        const QString name = QStringLiteral("MINSTAKEFOLDS[%1]").arg(i);
        settings.WriteParamFloat(name, TolerantStrToFloat(FParams.Value(name)));
    }
}
