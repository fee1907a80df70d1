#pragma once

#include "net/BaseStringList.h"

class TRegistryTermApp;

// Downloads the terminal parameters (features, stake tax, minimum stake, folds, typed printer and
// receipt parameters) after a logon and stores them in the settings, where every other part reads
// them. Lives only for one download.
class TParamBaseClass {
public:
    // The fold minimums are written per fold up to MaxFolds; a bet slip never holds more than 20
    // selections, so anything beyond this bound is a server fault, not a reason to write for minutes.
    static constexpr int FoldLimit = 100;

    TParamBaseClass() = default;

    // True when the download succeeded; what was stored is in the settings then.
    bool DownloadAndStore(TRegistryTermApp& settings);
    bool DownloadAndStore();

    // 0, or 1108 after a failed download or a value that could not be stored.
    int ErrorCode() const { return FErrorCode; }
    const TBaseStringList& Params() const { return FParams; }

private:
    void StoreStandard(TRegistryTermApp& settings);
    void StoreTyped(TRegistryTermApp& settings);
    void StoreTypedParam(TRegistryTermApp& settings, const QString& name, const QString& value);
    void StoreFoldMinimums(TRegistryTermApp& settings);

    int FErrorCode = 0;
    TBaseStringList FParams;
};
