#pragma once

#include "coupon/EventDataClass.h"

#include <functional>
#include <vector>

class TBaseStringList;

// The events of one loaded fixture set, in reply order, including offers that get no row of their own.
class TEventDataListClass {
public:
    // Called before record n of count is read, so a long load can report its progress.
    using TProgress = std::function<void(int n, int count)>;

    void Add(TEventDataClass event) { FItems.push_back(std::move(event)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TEventDataClass& Item(int index) const { return FItems.at(static_cast<size_t>(index)); }
    void Clear() { FItems.clear(); }

    // Appends every record of a fixture reply (its ITEM_COUNT records); returns how many were read.
    // Kick-offs are shown on the shop's clock (TShopTime::Current()) or on the one given.
    int LoadFromReply(const TBaseStringList& reply, int setNumber, int oddsNotation,
                      const TProgress& progress = {});
    int LoadFromReply(const TBaseStringList& reply, int setNumber, int oddsNotation, const TShopTime& clock,
                      const TProgress& progress = {});

private:
    std::vector<TEventDataClass> FItems;
};
