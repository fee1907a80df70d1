/*
 * Turns a bet placed at this terminal into a text message, records it in sms_outbox and, when a
 * gateway program is configured, hands it on and stores the outcome. Send checks the bet id, then
 * that the bet belongs to the session's terminal, then normalizes the typed mobile through Compact
 * and libphonenumber. Only after the outbox row is committed does it call the gateway. Each
 * refusal goes through Refuse, so the terminal gets SMSSTATUS and SMSMSG on failure as on success.
 */
#include "sms/SmsReceipts.h"

#include "base/Clock.h"
#include "sms/CountryCodes.h"
#include "storage/Database.h"
#include "http/Html.h"
#include "sms/ShopReceipt.h"
#include "sms/SmsGateway.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstdio>

namespace kalvo_server {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Counted without the leading "+": a plus followed by 17 digits passes, one followed by 18 does
// not.
constexpr std::size_t MaxDigits = 17;

// An empty region comes back when no shop row matches; MobileE164 then makes no national attempt.
std::string ShopRegion(TDatabase& db, std::int64_t shopId) {
    TStatement& q = db.Query("SELECT country FROM shops WHERE id = ?1");
    q.Bind(1, shopId);
    std::string region = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    return region;
}

// Digits with at most a leading "+"; blanks and the dots the terminal lets through are dropped.
std::optional<std::string> Compact(const std::string& typed) {
    std::string out;
    for (const char c : typed) {
        if (c == ' ' || c == '.')
            continue;
        // A plus is kept only as the first kept character: " +46" keeps it, "46+70" is refused.
        const bool plus = c == '+' && out.empty();
        if (!plus && (c < '0' || c > '9'))
            return std::nullopt;
        out += c;
    }
    // Example: "+467" counts 3 digits and fails, "+4670" counts 4 and passes; empty input counts
    // 0. So a returned string always has a first character, which MobileE164 reads without
    // checking.
    const std::size_t digits = out.size() - (out.rfind('+', 0) == 0 ? 1 : 0);
    if (digits < 4 || digits > MaxDigits)
        return std::nullopt;
    return out;
}

// Region "ZZ" is libphonenumber's unknown region, so such text parses only with a leading "+".
// Numbers typed only as fixed line are refused even when valid.
std::optional<std::string> ValidMobile(const std::string& text, const std::string& region) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse(text, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    if (!util.IsValidNumber(number))
        return std::nullopt;
    const auto type = util.GetNumberType(number);
    if (type != PhoneNumberUtil::MOBILE && type != PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
        return std::nullopt;
    std::string e164;
    util.Format(number, PhoneNumberUtil::E164, &e164);
    return e164;
}

struct TBetText {
    std::int64_t TerminalId = 0;
    std::string Message;
};

// Two decimals always: 1.5 becomes "1.50".
std::string Odds(double odds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", odds);
    return buffer;
}

// What the customer keeps instead of the paper: the receipt number, every selection and the money.
std::optional<TBetText> BetMessage(TDatabase& db, std::int64_t betId) {
    TStatement& bet = db.Query("SELECT b.terminal_id, b.receipt_number, b.stake_cents, b.potential_win_cents,"
                               " s.name, s.currency FROM bets b JOIN terminals t ON t.id = b.terminal_id"
                               " JOIN shops s ON s.id = t.shop_id WHERE b.id = ?1");
    bet.Bind(1, betId);
    if (!bet.Step())
        return std::nullopt;
    // The receipt number is derived from the terminal id together with the bet's receipt_number.
    TBetText text{bet.Int(0), bet.Text(4) + " receipt " + TShopReceipt::Number(bet.Int(0), bet.Int(1)) + ":"};
    const std::string currency = bet.Text(5);
    const std::string money = " Stake " + THtml::Money(bet.Int(2)) + " " + currency + ", possible win " +
                              THtml::Money(bet.Int(3)) + " " + currency + ".";
    // All needed columns are read before Reset; a statement left on a row would keep an old read
    // snapshot on this connection.
    bet.Reset();
    TStatement& selections =
        db.Query("SELECT title, selection, odds FROM bet_selections WHERE bet_id = ?1 ORDER BY position");
    selections.Bind(1, betId);
    // Selections are appended in position order, each as " title selection @ odds;", before the
    // stake and possible win.
    while (selections.Step())
        text.Message +=
            " " + selections.Text(0) + " " + selections.Text(1) + " @ " + Odds(selections.Float(2)) + ";";
    text.Message += money;
    return text;
}

void Refuse(TReply& reply, int code, const std::string& message) {
    reply.Refuse(code, message);
    reply.Set("SMSSTATUS", 0);
    reply.Set("SMSMSG", message);
}

} // namespace

std::optional<std::string> TSmsReceipts::MobileE164(const std::string& typed, const std::string& shopRegion) {
    const auto compact = Compact(typed);
    if (!compact)
        return std::nullopt;
    const std::string& n = *compact;
    // Example: "0046701234567" takes the "00" branch and becomes "+46701234567".
    if (n[0] == '+')
        return ValidMobile(n, "ZZ");
    if (n.rfind("00", 0) == 0)
        return ValidMobile("+" + n.substr(2), "ZZ");
    // The terminal usually puts the calling code in front, so "46701234567" is tried first as
    // "+46701234567".
    if (auto international = ValidMobile("+" + n, "ZZ"))
        return international;
    // Without a shop region, digits that fail as international are refused.
    if (shopRegion.empty())
        return std::nullopt;
    return ValidMobile(n, shopRegion);
}

std::string TSmsReceipts::Readable(const std::string& e164) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse(e164, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return e164;
    std::string text;
    util.Format(number, PhoneNumberUtil::INTERNATIONAL, &text);
    return text;
}

void TSmsReceipts::CountryList(TDatabase& db, const TSession& session, TReply& reply) {
    int i = 0;
    for (const TCountryCode& c : TCountryCodes::All()) {
        // Entries are numbered from 1, and CID_n repeats that number.
        const std::string n = std::to_string(++i);
        reply.Set("CID_" + n, i);
        reply.Set("CCODE_" + n, c.Region);
        reply.Set("TELCODE_" + n, c.CallingCode);
        reply.Set("COUNTRY_" + n, c.Name);
        reply.Set("EU_" + n, c.EuMember ? 1 : 0);
    }
    const auto own = TCountryCodes::CallingCode(ShopRegion(db, session.ShopId));
    reply.Set("TERMTELCODE", own ? std::to_string(*own) : std::string());
}

void TSmsReceipts::Send(TDatabase& db, const TSession& session, const TFormData& form,
                        const TSmsGateway& gateway, TReply& reply) {
    const auto betId = form.Int("bid");
    // A missing field and a value of zero or below get the same refusal.
    if (!betId || *betId <= 0)
        return Refuse(reply, ErrCode::BadRequest, "The bet number is not a whole number.");
    const auto bet = BetMessage(db, *betId);
    // An unknown bet and another terminal's bet get the same answer, so the reply does not tell
    // them apart.
    if (!bet || bet->TerminalId != session.TerminalId)
        return Refuse(reply, SmsCode::NoSuchBet, "No bet with this number was placed at this terminal.");
    const auto mobile = MobileE164(form.Value("mob"), ShopRegion(db, session.ShopId));
    if (!mobile)
        return Refuse(reply, SmsCode::BadMobile, "This is not a valid mobile number.");

    std::int64_t id = 0;
    // The id is read inside the transaction, right after the insert, so it belongs to this row.
    db.InTransaction([&] {
        db.Query("INSERT INTO sms_outbox (bet_id, terminal_id, mobile, message, created_at)"
                 " VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, *betId)
            .Bind(2, session.TerminalId)
            .Bind(3, *mobile)
            .Bind(4, bet->Message)
            .Bind(5, TClock::Now())
            .Run();
        id = db.LastInsertId();
    });
    // The gateway runs outside the transaction: a slow program must not hold the database.
    if (gateway.Configured()) {
        // Without a configured program this block is skipped and the reply is still a success.
        const bool handed = gateway.Hand(*mobile, bet->Message);
        db.Query("UPDATE sms_outbox SET state = ?1, handed_at = ?2 WHERE id = ?3")
            .Bind(1, handed ? "handed" : "failed")
            .Bind(2, TClock::Now())
            .Bind(3, id)
            .Run();
        // The outbox row is already marked failed before the refusal goes out.
        if (!handed)
            return Refuse(reply, SmsCode::GatewayFailed,
                          "The SMS could not be sent. Please print the receipt.");
    }
    reply.Ok();
    reply.Set("SMSSTATUS", 1);
    reply.Set("SMSID", id);
    reply.Set("SMSMSG", "The receipt was sent to " + Readable(*mobile) + ".");
}

std::vector<TSmsReceipts::TOutboxRow> TSmsReceipts::Outbox(TDatabase& db, int limit,
                                                           const TTraderShops& shops) {
    // OwnerSql appends its condition with parameters numbered from 2, because ?1 is the limit;
    // shops.Bind fills them from the same index.
    TStatement& q =
        db.Query("SELECT o.id, o.created_at, o.terminal_id, t.shop_id, o.bet_id, o.mobile, o.message,"
                 " o.state FROM sms_outbox o JOIN terminals t ON t.id = o.terminal_id" +
                 shops.OwnerSql("o.terminal_id", "terminals", 2) + " ORDER BY o.id DESC LIMIT ?1");
    q.Bind(1, limit);
    shops.Bind(q, 2);
    std::vector<TOutboxRow> rows;
    while (q.Step())
        rows.push_back({q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Int(4), q.Text(5), q.Text(6), q.Text(7)});
    return rows;
}

} // namespace kalvo_server
