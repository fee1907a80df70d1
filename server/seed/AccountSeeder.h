#pragma once

#include <cstdint>

namespace kalvo_server {

class TDatabase;

// Two client accounts of the demo shop with money on them, and one payout waiting to be collected, so
// a new user can try a deposit and an account payout at once.
class TAccountSeeder {
public:
    static constexpr const char* PhoneAccount = "maria.k";
    static constexpr const char* PhoneAccountSecret = "maria1234";
    static constexpr const char* PhoneAccountNumber = "46701234567";
    static constexpr const char* MailAccount = "emil.m";
    static constexpr const char* MailAccountSecret = "emil12345";
    static constexpr const char* MailAccountAddress = "emil@example.com";
    static constexpr std::int64_t PhoneAccountCents = 15000;
    static constexpr std::int64_t MailAccountCents = 4000;
    // maria.k asked for 30.00; the counter pays 29.70.
    static constexpr const char* RequestCode = "DEMOPAYA";
    static constexpr const char* ReceiptCode = "123456";
    static constexpr std::int64_t RequestCents = 3000;

    // Runs inside the caller's transaction.
    static void Seed(TDatabase& db, int iterations);
};

} // namespace kalvo_server
