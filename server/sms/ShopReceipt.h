#pragma once

#include <cstdint>
#include <string>

namespace kalvo_server {

// Each counter numbers its receipts from 1, so a shop with two counters has two receipts 7. What the
// customer holds names the counter too ("2.7"): the terminal prints it, the SMS and the ledger show it
// and the win payout reads it back.
class TShopReceipt {
public:
    static std::string Number(std::int64_t terminalId, std::int64_t receiptNumber);
};

} // namespace kalvo_server
