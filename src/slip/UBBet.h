#pragma once

#include "slip/UBBetData.h"

// A bet record that also judges the reply of a bet request.
class TUBBet : public TUBBetData {
public:
    // The server's codes for a stake above what the terminal may take; MAXBET names the largest it would.
    static constexpr int CodeStakeAboveLimit = -3516;
    static constexpr int CodeWinAboveLimit = -3522;
    static constexpr int CodeBelowMinimumStake = -3523;
    // An unreadable reply.
    static constexpr int CodeUnreadable = -300;

    // Returns ERRCODE, or CodeUnreadable when the reply cannot be read. Shows the server's BETERRMSG
    // for a refusal (with minStake added for a stake below the minimum); reads the receipt figures of
    // an accepted bet.
    int ReadPlaceReply(const TBaseStringList& reply, double minStake);
};
