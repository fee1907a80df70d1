#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"
#include "logon/TraderShops.h"

#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;
class TSmsGateway;

namespace SmsCode {
inline constexpr int NoSuchBet = -3601;
inline constexpr int BadMobile = -3602;
inline constexpr int GatewayFailed = -3603;
} // namespace SmsCode

// SMSRECEIPT: the receipt of a bet of this terminal as a text message to the customer's mobile, and
// INTTELCODES: the country list the terminal offers for that number.
class TSmsReceipts {
public:
    static void CountryList(TDatabase& db, const TSession& session, TReply& reply);
    static void Send(TDatabase& db, const TSession& session, const TFormData& form,
                     const TSmsGateway& gateway, TReply& reply);

    // The number in E.164 when it is a valid mobile number. The terminal puts the country's calling
    // code (without "+") in front of what the operator typed, or nothing when it has no country list;
    // so a number is tried as international first, then as a national number of the shop's country.
    static std::optional<std::string> MobileE164(const std::string& typed, const std::string& shopRegion);
    // "+46 70 123 45 67": how the operator sees the number back.
    static std::string Readable(const std::string& e164);

    struct TOutboxRow {
        std::int64_t Id = 0;
        std::string CreatedAt;
        std::int64_t TerminalId = 0;
        std::int64_t ShopId = 0;
        std::int64_t BetId = 0;
        std::string Mobile;
        std::string Message;
        std::string State;
    };
    // The messages of the counters of shops, newest first.
    static std::vector<TOutboxRow> Outbox(TDatabase& db, int limit, const TTraderShops& shops);
};

} // namespace kalvo_server
