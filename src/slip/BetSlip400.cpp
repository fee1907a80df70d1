/*
 * Keeps the ordered selections of one slip, which it owns through unique_ptr, and turns them into
 * the strings a bet request and the coupon listing need. Add and the removals keep FoldsRequired
 * at the largest MinFolds on the slip. The random number and check key are drawn at construction
 * and again on every Clear, through the injected draw function when one was given. Every array
 * builder walks Selections in order, so the n-th entries of ObjectsArray, EventsArray and
 * OddsArray belong to the same selection.
 */
#include "slip/BetSlip400.h"

#include "platform/Convert.h"

#include <algorithm>

TBetSlip400::TBetSlip400(TCheckNumber::TDraw draw) : FDraw(std::move(draw)) {
    DrawNumbers();
}

void TBetSlip400::DrawNumbers() {
    // Each call builds a fresh TCheckNumber, so RandomNumber and CheckKey come from two separate
    // draws; with an empty FDraw the system source is used.
    const auto draw = [this] { return FDraw ? TCheckNumber(FDraw).Key : TCheckNumber().Key; };
    RandomNumber = draw();
    RandomText = QString::number(RandomNumber);
    CheckKey = draw();
}

void TBetSlip400::Clear() {
    FoldsRequired = 0;
    Stake = 0.0;
    LastMatchHeader.clear();
    AuthDateTimeText.clear();
    Selections.clear();
    // A cleared slip is a new bet: keeping the old number would make the server take the next bet for
    // a repeat of the last one, and a 0 would lose the protection against placing twice.
    DrawNumbers();
}

bool TBetSlip400::Add(std::unique_ptr<TBetEvent400>& selection) {
    // Refuses a null pointer, a twenty-first selection and a second selection of an event already
    // on the slip; in each of these cases selection is left untouched.
    if (!selection || Count() >= MaxSelections || HoldsEventId(selection->EventId))
        return false;
    // FoldsRequired only grows here: MinFolds 2 and then 3 give 3, and a later 1 keeps 3.
    FoldsRequired = std::max(FoldsRequired, selection->MinFolds);
    Selections.push_back(std::move(selection));
    return true;
}

bool TBetSlip400::HoldsEventId(int eventId) const {
    return std::any_of(Selections.begin(), Selections.end(),
                       [&](const auto& s) { return s->EventId == eventId; });
}

void TBetSlip400::RemoveAt(size_t index) {
    Selections.erase(Selections.begin() + static_cast<std::ptrdiff_t>(index));
    // A removal can lower the maximum, so it is rebuilt from the remaining selections; an empty
    // slip gives 0.
    RecomputeFoldsRequired();
}

void TBetSlip400::RecomputeFoldsRequired() {
    FoldsRequired = 0;
    for (const auto& s : Selections)
        FoldsRequired = std::max(FoldsRequired, s->MinFolds);
}

int TBetSlip400::RemoveByEventId(int eventId) {
    for (size_t i = 0; i < Selections.size(); ++i) {
        if (Selections[i]->EventId == eventId) {
            RemoveAt(i);
            // Returns the position the selection had, or NotFound; only the first match is
            // removed.
            return static_cast<int>(i);
        }
    }
    return NotFound;
}

int TBetSlip400::RemoveByEventNumber(int eventNumber) {
    for (size_t i = 0; i < Selections.size(); ++i) {
        if (Selections[i]->EventNumber == eventNumber) {
            RemoveAt(i);
            return static_cast<int>(i);
        }
    }
    return NotFound;
}

TBetEvent400* TBetSlip400::FindByEventId(int eventId) const {
    for (const auto& s : Selections)
        if (s->EventId == eventId)
            return s.get();
    return nullptr;
}

TBetEvent400* TBetSlip400::FindByEventNumber(int eventNumber) const {
    for (const auto& s : Selections)
        if (s->EventNumber == eventNumber)
            return FindByEventId(s->EventId);
    return nullptr;
}

TBetEvent400* TBetSlip400::FindByEventGroup(int eventGroupId) const {
    // Ids below 1 never match, so a group id of 0 does not find selections that have no event
    // group.
    if (eventGroupId < 1)
        return nullptr;
    for (const auto& s : Selections)
        if (s->EventGroupId == eventGroupId)
            return s.get();
    return nullptr;
}

bool TBetSlip400::HasEventNumber(int eventNumber) const {
    return eventNumber >= 1 && std::any_of(Selections.begin(), Selections.end(),
                                           [&](const auto& s) { return s->EventNumber == eventNumber; });
}

bool TBetSlip400::HasEventId(int eventId) const {
    return eventId >= 1 && HoldsEventId(eventId);
}

bool TBetSlip400::HasEventGroup(int eventGroupId) const {
    return eventGroupId >= 1 && std::any_of(Selections.begin(), Selections.end(),
                                            [&](const auto& s) { return s->EventGroupId == eventGroupId; });
}

bool TBetSlip400::HasOutcome(int eventId, int objectId) const {
    const TBetEvent400* s = FindByEventId(eventId);
    return s && s->ObjectId == objectId;
}

QString TBetSlip400::StakeText() const {
    return FormatFixed(Stake, 2);
}

namespace {

template <typename F>
QString JoinSelections(const std::vector<std::unique_ptr<TBetEvent400>>& selections, QChar separator,
                       F part) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(selections.size()));
    for (const auto& s : selections)
        parts.append(part(*s));
    return parts.join(separator);
}

} // namespace

QString TBetSlip400::ObjectsArray() const {
    return JoinSelections(Selections, u',',
                          [](const TBetEvent400& s) { return QString::number(s.ObjectId); });
}

QString TBetSlip400::EventsArray() const {
    return JoinSelections(Selections, u',', [](const TBetEvent400& s) { return QString::number(s.EventId); });
}

QString TBetSlip400::OddsArray() const {
    return JoinSelections(Selections, u',', [](const TBetEvent400& s) { return s.Odds.GetText(); });
}

QString TBetSlip400::TotalOddsText() const {
    if (Selections.empty())
        return QString();
    // The product uses decimal values whatever notation is shown; for example, prices 1.5 and 2.0
    // give 3.0, which is formatted through a decimal TOdds.
    double total = 1.0;
    for (const auto& s : Selections)
        total *= s->Odds.GetValue();
    return TOdds::FromDecimal(total).GetText();
}

QString TBetSlip400::ObjectDataArray() const {
    return JoinSelections(Selections, u';', [](const TBetEvent400& s) {
        // For example, ObjectId 7, price text 2.10, outcome 4 and check 42 give "7,2.10,4,0042".
        return QStringLiteral("%1,%2,%3,%4")
            .arg(QString::number(s.ObjectId), s.Odds.GetText(), QString::number(s.OutcomeCode),
                 TCheckNumber::Format(static_cast<quint32>(s.CheckNumber)));
    });
}

QString TBetSlip400::FillCouponListing(QStringList& memo) {
    memo.clear();
    LastMatchHeader.clear();
    // Unlike RecomputeFoldsRequired, this starts at 1, so the listing asks for at least one fold
    // even for an empty slip.
    FoldsRequired = 1;
    for (const auto& s : Selections)
        FoldsRequired = std::max(FoldsRequired, s->MinFolds);
    double total = 1.0;
    for (const auto& s : Selections) {
        const QString price = s->Odds.GetText();
        // Only match-result, listed, correct-score and half/full selections enter the total;
        // outright prices are listed but not multiplied, and other bet types appear in neither.
        switch (s->BetType) {
        case BetTypes::MatchResult:
        case BetTypes::Listed:
            memo << s->Title << s->SubTitle
                 << s->BetTypeName + QStringLiteral(", ") + s->SelText + QStringLiteral(": ") + price
                 << QStringLiteral(" ");
            total *= s->Odds.GetValue();
            break;
        case BetTypes::Outright:
            memo << s->Title << QStringLiteral("  ") + s->SelName + QStringLiteral("    , ") + price;
            break;
        case BetTypes::CorrectScore:
        case BetTypes::HalfFull:
            // LastMatchHeader holds the last title printed in this fill (it was cleared above), so
            // consecutive correct-score or half/full selections of one match share a single header
            // line.
            if (s->Title != LastMatchHeader) {
                LastMatchHeader = s->Title;
                memo << s->Title;
            }
            memo << s->SubTitle
                 << s->SelName + QStringLiteral(": [") + s->SelText + QStringLiteral("] ") + price;
            total *= s->Odds.GetValue();
            break;
        default:
            break;
        }
    }
    // With no priced selection, the total stays at 1 and is still formatted with two decimals.
    return QLatin1Char(' ') + FormatFixed(total, 2);
}
