/*
 * Fetches the server's list of offer code types and keeps each kept code with its description in
 * FItems. LoadAlphaCodes posts to the address stored under ALPHACODELISTURL and, only when the
 * reply status is OK, passes the reply to ReadAlphaCodes. ReadAlphaCodes adds every code except
 * empty ones and the few listed exceptions, and returns the length of the longest code it kept.
 * Code and AnyBeginsWith then answer lookups against the items read so far.
 */
#include "coupon/OfferCodeTypesContainer.h"

#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/HttpConnectStatus.h"
#include "net/UrlList.h"
#include "platform/Globals.h"

#include <algorithm>

void TOfferCodeTypesContainer::Add(const QString& code, const QString& description) {
    FItems.push_back({true, code, description});
}

QString TOfferCodeTypesContainer::Code(int index) const {
    // An index outside 0..Count()-1 gives an empty QString instead of reading past the vector.
    if (index < 0 || index >= Count())
        return {};
    return FItems[static_cast<size_t>(index)].Code;
}

bool TOfferCodeTypesContainer::AnyBeginsWith(const QString& text) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const TOfferCodeType& t) { return t.Code.startsWith(text, Qt::CaseSensitive); });
}

int TOfferCodeTypesContainer::ReadAlphaCodes(const TBaseStringList& reply) {
    // Codes in this list are skipped and never become items.
    static const QStringList NotTyped = {QStringLiteral("CS"), QStringLiteral("HFT"), QStringLiteral("WIN")};
    int longest = 0;
    // Reply items are numbered from 1, so n runs 1..Count inclusive.
    for (int n = 1; n <= reply.Count(); ++n) {
        const QString code = reply.Value(QStringLiteral("OTCODE"), n);
        if (code.isEmpty() || NotTyped.contains(code))
            continue;
        // Only kept codes count toward the result: with kept codes "AB" and "ABCD" it returns 4,
        // and with none kept it returns 0.
        longest = std::max(longest, static_cast<int>(code.size()));
        Add(code, reply.Value(QStringLiteral("OTDESC"), n));
    }
    return longest;
}

int TOfferCodeTypesContainer::LoadAlphaCodes() {
    // A failed post or any status other than OK returns 0 and adds nothing.
    if (!Connection().PostForm(UrlList().URL(QStringLiteral("ALPHACODELISTURL"))) ||
        Connection().StatusCode() != THttpConnectStatus::StatusOk)
        return 0;
    return ReadAlphaCodes(Connection().ReplyList());
}
