#pragma once

namespace kalvo_server {

class TDatabase;

// A few bets of the demo shop that are settled already, so a new user can try a payout at once. They
// were sold at the shop's spare counter, whose receipt numbers no other counter of the shop reaches.
class TSettledBetSeeder {
public:
    static constexpr int WonReceipt = 9001;
    static constexpr int LostReceipt = 9002;
    static constexpr int PaidReceipt = 9003;
    static constexpr int VoidReceipt = 9004;
    static constexpr int OpenReceipt = 9005;

    // Runs inside the caller's transaction.
    static void Seed(TDatabase& db);
};

} // namespace kalvo_server
