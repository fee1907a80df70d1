/*
 * Stores pre-bet picks under random short codes with an expiry and reads them back while the code
 * is live. It also tracks which terminal loaded which code, so that a placed bet can claim it.
 * CheckPicks holds the rules that both Check and Create apply. Create purges expired codes, draws
 * an unused code, and writes the code row plus one selection row per pick. RecordLoad and
 * ClaimForBet work as a pair through prebet_loads: a load is noted per code and terminal, and a
 * bet removes the load it claims.
 */
#include "coupon/PrebetCodes.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "coupon/FixtureQueries.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>

namespace kalvo_server {

namespace {

// Rejection sampling keeps every character equally likely.
std::string RandomCode() {
    // With the 21-letter alphabet the limit is 256 - 256 % 21 = 252. Bytes 252 to 255 are thrown
    // away, so each letter is hit by exactly 12 byte values. Bytes are drawn 16 at a time until
    // the code is full, and a failed draw throws.
    const std::size_t letters = std::strlen(TPrebetCodes::Alphabet);
    const unsigned limit = 256 - 256 % letters;
    std::string code;
    while (code.size() < TPrebetCodes::CodeLength) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("no random bytes for a pre-bet code");
        for (const unsigned char b : bytes)
            if (b < limit && code.size() < TPrebetCodes::CodeLength)
                code += TPrebetCodes::Alphabet[b % letters];
    }
    return code;
}

bool Exists(TDatabase& db, const std::string& code) {
    TStatement& q = db.Query("SELECT 1 FROM prebet_codes WHERE code = ?1");
    q.Bind(1, code);
    const bool found = q.Step();
    q.Reset();
    return found;
}

std::optional<TPrebetCodes::TRefusal> CheckPicks(TDatabase& db, const std::vector<std::int64_t>& outcomeIds) {
    using TReason = TPrebetCodes::TRefusal::TReason;
    // The count checks come first and need no query. Then each outcome in turn must lead to an
    // open offer, and the first failure is the answer.
    if (outcomeIds.empty())
        return TPrebetCodes::TRefusal{TReason::NoPicks, {}};
    if (outcomeIds.size() > TPrebetCodes::MaxSelections)
        return TPrebetCodes::TRefusal{TReason::TooManyPicks, {}};
    TFixtureQueries fixtures(db);
    std::set<std::int64_t> seen;
    for (const std::int64_t id : outcomeIds) {
        const std::optional<TEventRow> offer = fixtures.OfferOfOutcome(id);
        if (!offer)
            return TPrebetCodes::TRefusal{TReason::NotOnOffer, std::to_string(id)};
        // Outcomes are told apart by fixture, so two outcomes of one match, or the same outcome
        // twice, are refused with that match's title.
        if (!seen.insert(offer->FixtureId).second)
            return TPrebetCodes::TRefusal{TReason::TwoOfOneMatch, offer->Title};
    }
    return std::nullopt;
}

// Nothing reads a code after it expires: a bet keeps the code's text, not a reference to it.
void PurgeExpired(TDatabase& db) {
    const std::string now = TClock::Now();
    // Loads and selections are deleted first because their subqueries find expired codes through
    // prebet_codes; deleting the codes first would leave those rows behind.
    for (const char* sql :
         {"DELETE FROM prebet_loads WHERE code IN (SELECT code FROM prebet_codes WHERE expires_at <= ?1)",
          "DELETE FROM prebet_selections WHERE code IN (SELECT code FROM prebet_codes WHERE expires_at <= "
          "?1)",
          "DELETE FROM prebet_codes WHERE expires_at <= ?1"})
        db.Query(sql).Bind(1, now).Run();
}

} // namespace

// Blanks anywhere in the text are skipped, not only at its ends. Every other character, once
// upper-cased, must be in Alphabet, and the result must be exactly CodeLength long, so " acd 34x "
// becomes "ACD34X".
std::string TPrebetCodes::Normalise(const std::string& text) {
    std::string code;
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the terminating null, so a '\0' in the text has to be refused by name.
        if (!std::strchr(Alphabet, upper) || upper == '\0')
            return {};
        code += upper;
    }
    return code.size() == CodeLength ? code : std::string();
}

std::optional<TPrebetCodes::TRefusal> TPrebetCodes::Check(TDatabase& db,
                                                          const std::vector<std::int64_t>& outcomeIds) {
    return CheckPicks(db, outcomeIds);
}

std::variant<std::string, TPrebetCodes::TRefusal>
TPrebetCodes::Create(TDatabase& db, const std::vector<std::int64_t>& outcomeIds, int lifetimeHours) {
    // The picks are checked before anything is written, so a refused request purges nothing and
    // stores nothing.
    if (auto refusal = CheckPicks(db, outcomeIds))
        return *refusal;
    PurgeExpired(db);
    std::string code = RandomCode();
    // A fresh code is drawn again until no code with that text exists. Purging first frees the
    // texts of expired codes.
    while (Exists(db, code))
        code = RandomCode();
    const auto now = TClock::Current();
    TStatement& q = db.Query("INSERT INTO prebet_codes (code, created_at, expires_at) VALUES (?1, ?2, ?3)");
    q.Bind(1, code)
        .Bind(2, TClock::Format(now))
        .Bind(3, TClock::Format(now + std::chrono::hours(lifetimeHours)));
    q.Run();
    // Positions start at 1 and follow the given order, which is the order Selections reads them
    // back in.
    for (std::size_t i = 0; i < outcomeIds.size(); ++i) {
        TStatement& s =
            db.Query("INSERT INTO prebet_selections (code, position, outcome_id) VALUES (?1, ?2, ?3)");
        s.Bind(1, code).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, outcomeIds[i]);
        s.Run();
    }
    return code;
}

std::optional<std::string> TPrebetCodes::Expiry(TDatabase& db, const std::string& code) {
    TStatement& q = db.Query("SELECT expires_at FROM prebet_codes WHERE code = ?1 AND expires_at > ?2");
    q.Bind(1, code).Bind(2, TClock::Now());
    std::optional<std::string> expiry;
    if (q.Step())
        expiry = q.Text(0);
    q.Reset();
    return expiry;
}

std::optional<std::vector<std::int64_t>> TPrebetCodes::Selections(TDatabase& db, const std::string& code) {
    // The code must be live: Expiry finds it only while its expiry is later than now.
    if (!Expiry(db, code))
        return std::nullopt;
    TStatement& q = db.Query("SELECT outcome_id FROM prebet_selections WHERE code = ?1 ORDER BY position");
    q.Bind(1, code);
    std::vector<std::int64_t> ids;
    while (q.Step())
        ids.push_back(q.Int(0));
    return ids;
}

void TPrebetCodes::RecordLoad(TDatabase& db, const std::string& code, std::int64_t terminalId) {
    // load_order is one past the terminal's highest. Loading a code again updates its time and
    // order in place, so each code and terminal keep one row, and that row now counts as the
    // latest.
    TStatement& q =
        db.Query("INSERT INTO prebet_loads (code, terminal_id, loaded_at, load_order) VALUES (?1, ?2, ?3,"
                 " (SELECT COALESCE(MAX(load_order), 0) + 1 FROM prebet_loads WHERE terminal_id = ?2))"
                 " ON CONFLICT (code, terminal_id) DO UPDATE SET loaded_at = excluded.loaded_at,"
                 " load_order = excluded.load_order");
    q.Bind(1, code).Bind(2, terminalId).Bind(3, TClock::Now());
    q.Run();
}

std::string TPrebetCodes::ClaimForBet(TDatabase& db, std::int64_t terminalId,
                                      const std::vector<std::int64_t>& placedOutcomeIds) {
    // Live loads are tried newest first, and load_order breaks ties between loads noted with the
    // same time.
    TStatement& q = db.Query(
        "SELECT l.code FROM prebet_loads l JOIN prebet_codes c ON c.code = l.code"
        " WHERE l.terminal_id = ?1 AND c.expires_at > ?2 ORDER BY l.loaded_at DESC, l.load_order DESC");
    q.Bind(1, terminalId).Bind(2, TClock::Now());
    std::vector<std::string> loaded;
    while (q.Step())
        loaded.push_back(q.Text(0));
    for (const std::string& code : loaded) {
        // The bet may leave out selections of the code (their matches may have started since it was
        // made), but a selection from anywhere else makes it a bet of the counter's own.
        TStatement& s = db.Query("SELECT outcome_id FROM prebet_selections WHERE code = ?1");
        s.Bind(1, code);
        std::set<std::int64_t> fromCode;
        while (s.Step())
            fromCode.insert(s.Int(0));
        // A code is claimed when every placed outcome is among its selections. Its load row is
        // then deleted so the next bet does not claim it again. An empty string means no code
        // fits.
        const bool all = std::all_of(placedOutcomeIds.begin(), placedOutcomeIds.end(),
                                     [&](std::int64_t id) { return fromCode.count(id) != 0; });
        if (!all)
            continue;
        TStatement& d = db.Query("DELETE FROM prebet_loads WHERE code = ?1 AND terminal_id = ?2");
        d.Bind(1, code).Bind(2, terminalId);
        d.Run();
        return code;
    }
    return {};
}

} // namespace kalvo_server
