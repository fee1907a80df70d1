#pragma once

#include "slip/BetEvent400.h"
#include "slip/CheckNumber.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The selections a customer collects for one bet, with the stake. At most one selection per event.
// RandomNumber travels as RND and lets the server recognise a repeated request as the same bet: it
// stays the same while the slip is retried unchanged and is drawn afresh when the slip is cleared.
// CheckKey, drawn apart from it and never sent, gives the selections their check numbers on the same
// terms.
class TBetSlip400 {
public:
    static constexpr int MaxSelections = 20;
    static constexpr int NotFound = 999999;

    // Draws RandomNumber and CheckKey from the system's random source, or from draw when one is given.
    explicit TBetSlip400(TCheckNumber::TDraw draw = {});

    void Clear();
    // Takes the selection over when it is accepted; a refused selection stays with the caller.
    bool Add(std::unique_ptr<TBetEvent400>& selection);
    int RemoveByEventId(int eventId);
    int RemoveByEventNumber(int eventNumber);

    int Count() const { return static_cast<int>(Selections.size()); }
    TBetEvent400& Item(int index) const { return *Selections.at(static_cast<size_t>(index)); }

    TBetEvent400* FindByEventId(int eventId) const;
    TBetEvent400* FindByEventNumber(int eventNumber) const;
    // The selection of that match (event group), whatever its market; nullptr for ids below 1.
    TBetEvent400* FindByEventGroup(int eventGroupId) const;
    bool HasEventNumber(int eventNumber) const;
    bool HasEventId(int eventId) const;
    bool HasEventGroup(int eventGroupId) const;
    bool HasOutcome(int eventId, int objectId) const;

    QString StakeText() const;
    // The PLACE arrays, comma-separated in slip order.
    QString ObjectsArray() const;
    QString EventsArray() const;
    QString OddsArray() const;
    // The product of every price's decimal value, two decimals; empty for an empty slip.
    QString TotalOddsText() const;
    // "id,price,outcome,check" per selection, selections separated by ";".
    QString ObjectDataArray() const;

    // Fills the coupon listing lines and returns the total of the priced selections (" %.02f").
    QString FillCouponListing(QStringList& memo);

    quint32 RandomNumber = 0;
    quint32 CheckKey = 0;
    int FoldsRequired = 0;
    double Stake = 0.0;
    QString LastMatchHeader;
    QString AuthDateTimeText;
    QString RandomText;
    std::vector<std::unique_ptr<TBetEvent400>> Selections;

private:
    void DrawNumbers();
    void RemoveAt(size_t index);
    void RecomputeFoldsRequired();
    bool HoldsEventId(int eventId) const;

    TCheckNumber::TDraw FDraw;
};
