/*
 * Gives typed access to the terminal's own settings under Data and OfferTypes and to the server's
 * terminal parameters under Parameters, all in the shared branch. Local settings use the writing
 * Read methods, so their defaults appear in the store. Downloaded parameters are mostly read with
 * PeekText, so a value the server never sent stays absent and its accessor falls back instead.
 * Parameters are stored by name through the WriteParam methods.
 */
#include "settings/RegistryTermApp.h"

#include "platform/Convert.h"

namespace {
QString N(const char* name) {
    return QString::fromLatin1(name);
}

// Not a "PARAM" name: the download clears those before it stores the typed parameters.
constexpr const char* ShopTimeZoneValue = "TIMEZONE_PARAM";
} // namespace

TRegistryTermApp::TRegistryTermApp(const QString& appName, unsigned access)
    : TRegistryBase(appName, access) {}

QString TRegistryTermApp::UserName() {
    return ReadText(DataKey(), N("UserName"), QString());
}
void TRegistryTermApp::SetUserName(const QString& name) {
    WriteText(DataKey(), N("UserName"), name);
}
bool TRegistryTermApp::ShowLastLogin() {
    return ReadBool(DataKey(), N("ShowLastLogin"), false);
}
void TRegistryTermApp::SetShowLastLogin(bool show) {
    WriteBool(DataKey(), N("ShowLastLogin"), show);
}
bool TRegistryTermApp::TeleAreaIntl() {
    return ReadBool(DataKey(), N("TeleAreaIntl"), true);
}
void TRegistryTermApp::SetTeleAreaIntl(bool international) {
    WriteBool(DataKey(), N("TeleAreaIntl"), international);
}
int TRegistryTermApp::FixEntryHeight() {
    return ReadInt(DataKey(), N("FixEntryHeight"), 20);
}
int TRegistryTermApp::ScrollBarWidth() {
    return ReadInt(DataKey(), N("ScrollBarWidth"), 15);
}
int TRegistryTermApp::OddsType() {
    return ReadInt(DataKey(), N("OddsType"), 1);
}
void TRegistryTermApp::SetOddsType(int type) {
    WriteInt(DataKey(), N("OddsType"), type);
}
int TRegistryTermApp::ReceiptType() {
    return ReadInt(DataKey(), N("ReceiptType"), 0);
}
QString TRegistryTermApp::SelectedCodes() {
    return ReadText(OfferTypesKey(), N("SelectedCodes"), QString());
}
void TRegistryTermApp::SetSelectedCodes(const QString& codes) {
    WriteText(OfferTypesKey(), N("SelectedCodes"), codes);
}

// A missing feature reads as "0" and is written back as "0", after which the value exists in
// Parameters.
bool TRegistryTermApp::IsFeatureSet(int n) {
    return StrToIntDef(ReadText(ParametersKey(), FeatureName(n), QStringLiteral("0")), 0) != 0;
}

// The existence check runs first, so a missing feature returns false without IsFeatureSet writing
// a default; FEATUREID[3] = "0" gives true and "1" gives false.
bool TRegistryTermApp::IsFeatureOffered(int n) {
    return ValueExists(ParametersKey(), FeatureName(n)) && !IsFeatureSet(n);
}

QString TRegistryTermApp::ParamText(int n) const {
    return PeekText(ParametersKey(), ParamName(n));
}

QString TRegistryTermApp::StakeTax() const {
    return PeekText(ParametersKey(), N("STAKETAX_PARAM"));
}

TDFValueClass TRegistryTermApp::MinStake() const {
    return TDFValueClass(TolerantStrToFloat(PeekText(ParametersKey(), N("MINSTAKE_PARAM"))), 3, 2);
}

// Absent or non-numeric text gives 10, and nothing is written back.
int TRegistryTermApp::MaxFolds() const {
    return StrToIntDef(PeekText(ParametersKey(), N("MAXFOLD_PARAM")), 10);
}

QString TRegistryTermApp::ShopTimeZoneName() const {
    return PeekText(ParametersKey(), N(ShopTimeZoneValue));
}

// An empty name removes the value rather than storing empty text, so readers see the same state as
// after a server that named no zone.
void TRegistryTermApp::SetShopTimeZoneName(const QString& name) {
    if (name.isEmpty())
        DeleteValue(ParametersKey(), N(ShopTimeZoneValue));
    else
        WriteText(ParametersKey(), N(ShopTimeZoneValue), name);
}

void TRegistryTermApp::WriteParamText(const QString& name, const QString& text) {
    WriteText(ParametersKey(), name, text);
}
void TRegistryTermApp::WriteParamInt(const QString& name, int value) {
    WriteInt(ParametersKey(), name, value);
}
void TRegistryTermApp::WriteParamFloat(const QString& name, double value) {
    WriteFloat(ParametersKey(), name, value);
}
