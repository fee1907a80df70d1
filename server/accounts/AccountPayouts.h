#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;
class TSmsGateway;

// What REQUESTPAYOUT answers in REQSTATUS for a request of the counter's shop.
namespace ReqStatus {
inline constexpr int PayableAtOnce = 11;   // the account has no phone, so no receipt code was sent
inline constexpr int ReceiptOrForced = 12; // the receipt code, or a forced payout with a reason
inline constexpr int Locked = 17;          // too many wrong receipt codes; the administration unlocks it
inline constexpr int ReceiptRequired = 18; // above the forced-payout limit: only the receipt code pays it
inline constexpr int Paid = 20;
inline constexpr int ForcedWaiting = 21; // paid without the receipt code; the administration completes it
} // namespace ReqStatus

// Refusal codes of REQUESTPAYOUT and EFFECTPAYOUT.
namespace PayoutCode {
inline constexpr int UnknownRequest = -4101;
inline constexpr int TooManyUnknownCodes = -4102;
inline constexpr int WrongReceiptCode = -4103;
inline constexpr int Locked = -4104;
inline constexpr int AlreadyDone = -4105;
inline constexpr int ForceNotAllowed = -4106;
inline constexpr int ReasonTooShort = -4107;
inline constexpr int Cancelled = -4108;
} // namespace PayoutCode

// Refusals of a payout asked for on the client web area.
namespace AskCode {
inline constexpr int BadAmount = 1;
inline constexpr int AboveBalance = 2;
} // namespace AskCode

struct TPayoutRules {
    static constexpr int RequestCodeLength = 8;
    static constexpr int ReceiptCodeLength = 6;
    static constexpr int MinCommentLength = 10;
    static constexpr int MaxWrongReceiptCodes = 3;
    // A counter that types this many request codes naming nothing within an hour is refused for the rest of
    // it.
    static constexpr int MaxUnknownCodesPerHour = 10;
    static constexpr std::int64_t ForcedLimitCents = 50000; // 500.00
    // 1 % of the amount (to the nearest cent, as every share of money), at most 2.00, kept by the shop.
    static std::int64_t Charge(std::int64_t amountCents);
};

struct TAskedPayout {
    int Refusal = 0; // AskCode, 0 when asked
    std::string RequestCode;
    std::int64_t AmountCents = 0;
    std::int64_t NetCents = 0;
    bool ReceiptCodeSent = false;
};

struct TShopPayoutRow {
    std::string MaskedCode;
    std::string State;
    std::int64_t AmountCents = 0;
    std::int64_t NetCents = 0;
    std::string CreatedAt;
    std::string PaidAt;
    std::int64_t PaidTerminal = 0;
};

// Payouts out of client accounts: the client asks on the web area, a counter of the account's shop pays
// against the request code and the receipt code, or forces the payout with a reason.
class TAccountPayouts {
public:
    static TAskedPayout Ask(TDatabase& db, std::int64_t accountId, std::int64_t amountCents, int iterations,
                            const TSmsGateway& gateway);
    static void Params(TReply& reply);
    static void Lookup(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    static void Effect(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    // The shop's open requests and its newest payouts, for the counter's payout page.
    static std::vector<TShopPayoutRow> ShopRows(TDatabase& db, std::int64_t shopId, int limit);
};

} // namespace kalvo_server
