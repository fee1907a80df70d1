#include "logon/Logon.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "http/FormData.h"
#include "logon/LoginAttempt.h"
#include "logon/LoginLockout.h"
#include "base/PasswordHash.h"
#include "http/Reply.h"
#include "http/RequestContext.h"
#include "base/ServerConfig.h"
#include "http/Sessions.h"
#include "params/TextTable.h"
#include "storage/Transaction.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace kalvo_server {

namespace {

struct TOperator {
    std::int64_t Id = 0;
    TPasswordHash Password;
    std::int64_t HomeTerminalId = 0;
    std::string LastLogin;
};

// The counter a logon is for, with its shop's details for the reply.
struct TCounter {
    std::int64_t TerminalId = 0;
    bool Activated = false;
    std::string ShopName;
    std::string Currency;
    std::string ReceiptHeader;
    int RegionId = 1;
    bool EuMember = true;
};

std::optional<TOperator> FindOperator(TDatabase& db, const std::string& userName) {
    TStatement& q =
        db.Query("SELECT id, password_salt, password_hash, password_iterations, terminal_id,"
                 " COALESCE(last_login, '') FROM operators WHERE username = ?1 AND retired_at IS NULL");
    q.Bind(1, userName);
    if (!q.Step())
        return std::nullopt;
    TOperator op;
    op.Id = q.Int(0);
    op.Password.Salt = q.Text(1);
    op.Password.Hash = q.Text(2);
    op.Password.Iterations = static_cast<int>(q.Int(3));
    op.HomeTerminalId = q.Int(4);
    op.LastLogin = q.Text(5);
    q.Reset();
    return op;
}

// A counter's LOGIN address may name the counter (login?counter=7); a terminal's logon itself never
// does. Without one the operator's home counter is used, as it always was. A named counter must be
// one the operator may use and not retired; nothing when it is not (0 for a number that is no number).
std::optional<TCounter> FindCounter(TDatabase& db, const TOperator& op, std::optional<std::int64_t> named) {
    TStatement& q =
        db.Query("SELECT t.id, t.activated, s.name, s.currency, s.receipt_header, s.region_id, s.eu_member"
                 " FROM terminals t JOIN shops s ON s.id = t.shop_id WHERE t.id = ?1 AND (?2 = 0 OR"
                 " (t.retired_at IS NULL AND EXISTS (SELECT 1 FROM operator_counters c"
                 " WHERE c.operator_id = ?3 AND c.terminal_id = t.id)))");
    q.Bind(1, named.value_or(op.HomeTerminalId)).Bind(2, named ? 1 : 0).Bind(3, op.Id);
    if (!q.Step())
        return std::nullopt;
    TCounter counter;
    counter.TerminalId = q.Int(0);
    counter.Activated = q.Int(1) != 0;
    counter.ShopName = q.Text(2);
    counter.Currency = q.Text(3);
    counter.ReceiptHeader = q.Text(4);
    counter.RegionId = static_cast<int>(q.Int(5));
    counter.EuMember = q.Int(6) != 0;
    q.Reset();
    return counter;
}

// Unknown user names cost the same hashing time as known ones, so the reply time does not tell
// which names exist.
bool CheckPassword(TPasswordChecks::TSlot& checks, const std::optional<TOperator>& op,
                   const std::string& password) {
    if (op)
        return checks.Verify(op->Password, password);
    checks.Run([&] {
        static const TPasswordHash dummy = TPasswordHash::Make("no such operator");
        (void)dummy.Verify(password);
    });
    return false;
}

struct TLiveSession {
    std::int64_t Id = 0;
    std::string RemoteAddress;
};

std::optional<TLiveSession> LiveSessionOf(TDatabase& db, std::int64_t operatorId) {
    TStatement& q =
        db.Query("SELECT id, remote_addr FROM sessions WHERE operator_id = ?1 AND ended_at IS NULL");
    q.Bind(1, operatorId);
    std::optional<TLiveSession> live;
    if (q.Step())
        live = TLiveSession{q.Int(0), q.Text(1)};
    q.Reset();
    return live;
}

// terminalId 0: the counter named was none the operator may use, and outcome says which it was.
std::int64_t LogAttempt(TDatabase& db, const TOperator& op, std::int64_t terminalId, std::int64_t sessionId,
                        std::string_view outcome, const std::string& remote) {
    TStatement& q =
        db.Query("INSERT INTO login_log (operator_id, terminal_id, session_id, outcome, remote_addr, at)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    q.Bind(1, op.Id);
    if (terminalId > 0)
        q.Bind(2, terminalId);
    else
        q.BindNull(2);
    if (sessionId > 0)
        q.Bind(3, sessionId);
    else
        q.BindNull(3);
    q.Bind(4, outcome).Bind(5, remote).Bind(6, TClock::Now()).Run();
    return db.LastInsertId();
}

void ShopKeys(TReply& reply, const TOperator& op, const TCounter& counter, const TTextTable& texts,
              const std::string& sessionText) {
    reply.Set("SessionID", sessionText);
    reply.Set("TerminalID", counter.TerminalId);
    reply.Set("ShopName", counter.ShopName);
    reply.Set("Currency", counter.Currency);
    reply.Set("ReceiptHeader", counter.ReceiptHeader);
    reply.Set("LastLogin", op.LastLogin.empty() ? std::string("never") : op.LastLogin + " UTC");
    reply.Set("StringVersion", texts.Version(counter.RegionId));
    reply.Set("REGIONID", counter.RegionId);
    reply.Set("EUMEMBER", counter.EuMember ? 1 : 0);
}

} // namespace

std::optional<long> TLogon::VersionHundredths(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    long whole = 0;
    long fraction = 0;
    int decimals = 0;
    bool seenDot = false;
    bool seenDigit = false;
    for (const char c : text) {
        if (c == '.' && !seenDot) {
            seenDot = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        seenDigit = true;
        if (!seenDot)
            whole = whole * 10 + (c - '0');
        else if (decimals < 2) {
            fraction = fraction * 10 + (c - '0');
            ++decimals;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (decimals < 2) {
        fraction *= 10;
        ++decimals;
    }
    return whole * 100 + fraction;
}

void TLogon::Handle(TRequestContext& context, TReply& reply) {
    const TFormData& form = context.Form();
    const std::string userName = form.Value("username");
    const std::string password = form.Value("password");
    const std::string sessionText = form.Value("SessionID");
    const bool force = form.Value("ForceLogin") == "1";
    std::optional<std::int64_t> namedCounter;
    if (form.Has("counter"))
        namedCounter = TFormData::ParseInt(form.Value("counter")).value_or(0);
    const TServerConfig& config = context.Server().Config;

    const auto sessionNumber = TFormData::ParseInt(sessionText);
    if (sessionText.size() > 9 || !sessionNumber || *sessionNumber < 0) {
        reply.Refuse(ErrCode::BadRequest, "SessionID must be a number of up to nine digits.");
        return;
    }
    const auto version = VersionHundredths(form.Value("AppVersion"));
    const auto minimum = VersionHundredths(config.MinAppVersion);
    if (!version || (minimum && *version < *minimum)) {
        reply.Refuse(ErrCode::OutdatedVersion, "This terminal program is outdated. Please install version " +
                                                   config.MinAppVersion + " or newer and log on again.");
        return;
    }
    const auto wrongPair = [&reply] { reply.Refuse(ErrCode::WrongLogon, "Wrong user name or password."); };
    if (userName.empty() || userName.size() > MaxUserName || password.size() > MaxPassword) {
        wrongPair();
        return;
    }

    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        reply.Refuse(attempt.Refusal() == TLoginAttempt::TRefusal::Busy ? ErrCode::LogonBusy
                                                                        : ErrCode::TooManyLogons,
                     attempt.RefusalText());
        return;
    }

    TDatabase& db = context.Db();
    const std::optional<TOperator> op = FindOperator(db, userName);
    const std::optional<TCounter> counter = op ? FindCounter(db, *op, namedCounter) : std::nullopt;
    const std::int64_t logTerminal = counter ? counter->TerminalId : 0;
    const std::string& remote = context.RemoteAddress();
    // Known and unknown names lock alike, at once and without a hash.
    if (!TLoginLockout::Reserve(db, TLoginLockout::Operator, userName)) {
        if (op)
            db.InTransaction([&] { LogAttempt(db, *op, logTerminal, 0, "locked", remote); });
        reply.Refuse(ErrCode::LogonLocked, "Too many wrong passwords for this user. Please try again in a "
                                           "quarter of an hour.");
        return;
    }
    const bool passwordGood = CheckPassword(attempt.Checks(), op, password);
    if (!op) {
        wrongPair();
        return;
    }
    const TTextTable& texts = context.Server().Texts;

    TTransaction transaction(db);
    // A counter the operator may not use is refused as a wrong password is, and counts as one: the
    // answer must not tell a guesser that the password was right.
    if (!passwordGood || !counter) {
        LogAttempt(db, *op, logTerminal, 0,
                   !passwordGood ? "wrong password"
                                 : "not allowed at counter " + std::to_string(namedCounter.value_or(0)),
                   remote);
        transaction.Commit();
        wrongPair();
        return;
    }
    TLoginLockout::Right(db, TLoginLockout::Operator, userName);
    context.NameTerminal(counter->TerminalId);
    const std::optional<TLiveSession> live = LiveSessionOf(db, op->Id);
    // The logon carries nothing that names the machine but its address. A live session from the same
    // address is that terminal's own, left over when its logout never arrived; taking it back needs
    // nobody's consent.
    const bool ownSession = live && live->RemoteAddress == remote;
    if (live && !ownSession && !force) {
        // No LoginID: the terminal asks whether to take the session over and asks again with
        // ForceLogin=1.
        LogAttempt(db, *op, counter->TerminalId, 0, "occupied", remote);
        transaction.Commit();
        reply.Refuse(ErrCode::None, "This user is logged on at another terminal.");
        ShopKeys(reply, *op, *counter, texts, sessionText);
        reply.Set("Activate", counter->Activated ? "true" : "false");
        return;
    }
    if (live)
        TSessions::End(db, context.Server().LiveSessions, live->Id,
                       ownSession ? "replaced by the same terminal" : "taken over");

    const std::string now = TClock::Now();
    // A terminal that is not activated gets its answer but no working session.
    TStatement& insert =
        db.Query("INSERT INTO sessions (operator_id, terminal_id, session_number, app_version, remote_addr,"
                 " started_at, ended_at, end_reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, op->Id)
        .Bind(2, counter->TerminalId)
        .Bind(3, *sessionNumber)
        .Bind(4, form.Value("AppVersion"))
        .Bind(5, remote)
        .Bind(6, now);
    if (counter->Activated)
        insert.BindNull(7).BindNull(8);
    else
        insert.Bind(7, now).Bind(8, "not activated");
    insert.Run();
    const std::int64_t loginId = db.LastInsertId();
    const std::int64_t logId = LogAttempt(db, *op, counter->TerminalId, loginId,
                                          live ? (ownSession ? "replaced own" : "forced") : "ok", remote);
    db.Query("UPDATE operators SET last_login = ?1 WHERE id = ?2").Bind(1, now).Bind(2, op->Id).Run();
    transaction.Commit();

    reply.Ok();
    ShopKeys(reply, *op, *counter, texts, sessionText);
    reply.Set("LoginID", loginId);
    reply.Set("Activate", counter->Activated ? "true" : "false");
    reply.Set("LOGINLOGID", logId);
}

} // namespace kalvo_server
