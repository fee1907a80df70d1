#pragma once

#include "base/TypedText.h"

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kalvo_server {

class TDatabase;
class TSmsGateway;
struct TPasswordHash;

// Refusal codes of OPENAC; the terminal shows its own text for each but -203.
namespace OpenCode {
inline constexpr int NothingGiven = -3;   // no phone, no user name and no e-mail
inline constexpr int PhoneTaken = -205;   // an account with this mobile number exists
inline constexpr int NotDelivered = -220; // the gateway did not take the first secret; nothing kept
inline constexpr int ServerBusy = -500;   // the account could not be written; try again
inline constexpr int BadPhone = -501;     // not a valid mobile number
inline constexpr int BadEmail = -7000;    // not an e-mail address
inline constexpr int NameTaken = -7032;   // the user name is taken (without regard to case)
inline constexpr int OtherRefusal = -203; // anything else, explained in ERRMSG
} // namespace OpenCode

// Refusal codes of PLACEDEPOSIT.
namespace DepositCode {
inline constexpr int NoAccountNamed = -4001;
inline constexpr int UnknownAccount = -4002;
inline constexpr int BadAmount = -4003;
inline constexpr int AmountAboveLimit = -4004;
inline constexpr int BadRnd = -4005;
inline constexpr int RepeatedRnd = -4006;
inline constexpr int BadPhone = -4007;
} // namespace DepositCode


// One change of money, written in the same transaction as the change itself. A row that names an
// account changes that account's balance by its amount; one without changes only the till.
struct TMoneyChange {
    std::string Kind;
    std::int64_t ReferenceId = 0;
    std::int64_t AmountCents = 0;
    std::optional<std::int64_t> AccountId;
    const TSession* Session = nullptr; // none for what a client does on the web area
    std::string Detail;
};
void AuditMoney(TDatabase& db, const TMoneyChange& change);

// A message for a client, queued inside the caller's transaction and handed to the gateway after the
// commit, so a slow gateway never holds the database.
struct TClientMessage {
    std::int64_t Id = 0;
    std::string Channel; // "sms" or "email"
    std::string Address;
    std::string Text;
};
TClientMessage QueueClientMessage(TDatabase& db, std::int64_t accountId, const std::string& channel,
                                  const std::string& address, const std::string& text);
// Hands an SMS to the gateway when one is configured; its text is wiped from the outbox once handed,
// because it carries a secret. Returns false only when a configured gateway refused it.
bool DeliverClientMessage(TDatabase& db, const TSmsGateway& gateway, const TClientMessage& message);

struct TAccountLimits {
    static constexpr std::size_t MinNameLength = 5;
    static constexpr std::size_t MaxNameLength = 20;
    static constexpr std::size_t FirstSecretLength = 8;
    static constexpr std::int64_t MaxDepositCents = 1000000; // 10,000.00
    static constexpr int DepositBetType = 40000;
    // How long a counter's RND names its deposit. A retry comes within minutes; the RND is drawn from
    // fewer than 2^32 values, so kept for ever a new deposit would one day meet an old one.
    static constexpr std::chrono::hours DepositRetryWindow{24};
};

// Client accounts at the counter: opening one (OPENAC) and paying cash in (PLACEDEPOSIT).
class TClientAccounts {
public:
    static void Open(TDatabase& db, const TSession& session, const TFormData& form, int iterations,
                     const TSmsGateway& gateway, TReply& reply);
    static void Deposit(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);

    // "12.50", "12,5", "7": whole cents above 0 with at most two decimals; nothing otherwise.
    static std::optional<std::int64_t> ParseAmount(const std::string& text);
    // The mobile number in international digits without "+", or nothing when it is not one.
    static std::optional<std::string> PhoneDigits(TDatabase& db, std::int64_t shopId,
                                                  const std::string& typed);
    // Creates an account inside the caller's transaction; the seeder uses it too.
    static std::int64_t Insert(TDatabase& db, const std::string& userName,
                               const std::optional<std::string>& phone,
                               const std::optional<std::string>& email, const TPasswordHash& hash,
                               std::int64_t shopId, std::optional<std::int64_t> terminalId);
};

} // namespace kalvo_server
