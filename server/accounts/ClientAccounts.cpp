/*
 * Opens client accounts and takes deposits into them at a counter, and supplies shared helpers for
 * money audit rows and client messages. Open validates the typed phone, name and e-mail, and
 * hashes a random first password before any transaction starts. Inside the transaction it checks
 * uniqueness, inserts the account and queues the password message, then commits. Only after the
 * commit does it hand the message to the SMS gateway, deleting the account again if delivery
 * fails. Deposit resolves the account by name, phone or e-mail, and answers a resent deposit with
 * its stored reply through the counter's RND. Otherwise it inserts the deposit, credits the
 * balance, audits it, records it in the drawer and stores the reply, all in one transaction.
 */
#include "accounts/ClientAccounts.h"

#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "base/Clock.h"
#include "drawer/Drawer.h"
#include "storage/Database.h"
#include "base/PasswordHash.h"
#include "base/RandomCodes.h"
#include "sms/SmsGateway.h"
#include "sms/SmsReceipts.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace kalvo_server {

namespace {

using TLines = std::vector<std::pair<std::string, std::string>>;

// Lowers byte by byte through unsigned char; this gives the e-mail key that lookups and uniqueness
// compare.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsNameChar(unsigned char c) {
    // Letters, digits, dot, underscore and hyphen; anything else makes a name invalid.
    return std::isalnum(c) || c == '.' || c == '_' || c == '-';
}

bool ValidName(const std::string& name) {
    // Both length limits are inclusive, matching the refusal text's "5 to 20".
    return name.size() >= TAccountLimits::MinNameLength && name.size() <= TAccountLimits::MaxNameLength &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return IsNameChar(c); });
}

// Enough to catch a typing slip; whether the address is real only the client's mail shows.
bool ValidEmail(const std::string& email) {
    // Exactly one '@', not first, and at most 254 characters overall.
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.size() > 254 ||
        email.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || domain.back() == '.')
        return false;
    // Spaces, control bytes, angle brackets, double quotes and every byte from 127 up are refused,
    // so non-ASCII addresses are not accepted.
    return std::none_of(email.begin(), email.end(), [](unsigned char c) {
        return c <= ' ' || c == '<' || c == '>' || c == '"' || c >= 127;
    });
}

// True when the query yields at least one row; the row itself is not read.
bool Exists(TDatabase& db, const char* sql, const std::string& value) {
    TStatement& q = db.Query(sql);
    q.Bind(1, value);
    const bool found = q.Step();
    q.Reset();
    return found;
}

// Empty when the shop is unknown; the country is what phone numbers typed without a prefix are
// read against.
std::string ShopCountry(TDatabase& db, std::int64_t shopId) {
    TStatement& q = db.Query("SELECT country FROM shops WHERE id = ?");
    q.Bind(1, shopId);
    std::string country = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    return country;
}

// "K" and seven random digits, drawn again until no account has the name as key. The name is
// already upper case, so it equals its own username_key. Open calls this inside its transaction,
// so the check and the insert see the same state.
std::string FreeGeneratedName(TDatabase& db) {
    for (;;) {
        const std::string name = "K" + TRandomCodes::Draw(TRandomCodes::Digits, 7);
        if (!Exists(db, "SELECT 1 FROM client_accounts WHERE username_key = ?", name))
            return name;
    }
}

struct TOpenRequest {
    std::optional<std::string> Phone;
    std::string Name;
    std::optional<std::string> Email;
};

struct TRefusal {
    int Code;
    std::string Message;
};

// The form is read from data2 (phone), data3 (name) and data4 (e-mail). The first failing check
// wins, in the order nothing given, bad phone, bad e-mail, bad name. A name alone, e.g. "anna.k",
// is refused at the end, because the first password needs a phone or an address to go to.
std::optional<TRefusal> ReadOpenRequest(TDatabase& db, const TSession& session, const TFormData& form,
                                        TOpenRequest& request) {
    const std::string phone = TrimTyped(form.Value("data2"));
    request.Name = TrimTyped(form.Value("data3"));
    const std::string email = TrimTyped(form.Value("data4"));
    if (phone.empty() && request.Name.empty() && email.empty())
        return TRefusal{OpenCode::NothingGiven, "Give a mobile number, a user name or an e-mail address."};
    if (!phone.empty()) {
        request.Phone = TClientAccounts::PhoneDigits(db, session.ShopId, phone);
        if (!request.Phone)
            return TRefusal{OpenCode::BadPhone, "This is not a valid mobile number."};
    }
    if (!email.empty()) {
        if (!ValidEmail(email))
            return TRefusal{OpenCode::BadEmail, "This is not a valid e-mail address."};
        request.Email = email;
    }
    if (!request.Name.empty() && !ValidName(request.Name))
        return TRefusal{OpenCode::OtherRefusal,
                        "A user name has 5 to 20 letters, digits, dots, hyphens or underscores."};
    if (!request.Phone && !request.Email)
        return TRefusal{OpenCode::OtherRefusal,
                        "Give a mobile number or an e-mail address: the first password is sent there."};
    return std::nullopt;
}

// Names clash by their upper-case key and addresses by their lower-case key, so "Anna" and "ANNA"
// are the same name. Phones compare as the digits PhoneDigits gives.
std::optional<TRefusal> TakenRefusal(TDatabase& db, const TOpenRequest& r) {
    if (!r.Name.empty() &&
        Exists(db, "SELECT 1 FROM client_accounts WHERE username_key = ?", UpperAscii(r.Name)))
        return TRefusal{OpenCode::NameTaken, "This user name is taken."};
    if (r.Phone && Exists(db, "SELECT 1 FROM client_accounts WHERE phone = ?", *r.Phone))
        return TRefusal{OpenCode::PhoneTaken, "An account with this mobile number exists."};
    if (r.Email && Exists(db, "SELECT 1 FROM client_accounts WHERE email_key = ?", Lower(*r.Email)))
        return TRefusal{OpenCode::OtherRefusal, "An account with this e-mail address exists."};
    return std::nullopt;
}

// Removes the queued message and then the account in a transaction of their own. The account row
// goes only while its balance is still 0.
void ForgetAccount(TDatabase& db, std::int64_t accountId, std::int64_t messageId) {
    TTransaction transaction(db);
    db.Query("DELETE FROM client_messages WHERE id = ?").Bind(1, messageId).Run();
    db.Query("DELETE FROM client_accounts WHERE id = ? AND balance_cents = 0").Bind(1, accountId).Run();
    transaction.Commit();
}

// --- deposits ---

struct TDepositAccount {
    std::int64_t Id = 0;
    std::string Name;
};

// Reads the id and display name of the first account the query finds by the single bound key.
std::optional<TDepositAccount> AccountBy(TDatabase& db, const char* sql, const std::string& key) {
    TStatement& q = db.Query(sql);
    q.Bind(1, key);
    std::optional<TDepositAccount> found;
    if (q.Step())
        found = TDepositAccount{q.Int(0), q.Text(1)};
    q.Reset();
    return found;
}

// Only the first non-empty field is used, in the order DAC, DACPHONE, DACMAIL. A DAC that names no
// account is refused even when a phone is given as well.
std::variant<TDepositAccount, TRefusal> DepositAccount(TDatabase& db, const TSession& session,
                                                       const TFormData& form) {
    const std::string dac = UpperAscii(TrimTyped(form.Value("DAC")));
    const std::string phone = TrimTyped(form.Value("DACPHONE"));
    const std::string mail = TrimTyped(form.Value("DACMAIL"));
    std::optional<TDepositAccount> found;
    if (!dac.empty()) {
        found = AccountBy(db, "SELECT id, username FROM client_accounts WHERE username_key = ?", dac);
    } else if (!phone.empty()) {
        const auto digits = TClientAccounts::PhoneDigits(db, session.ShopId, phone);
        if (!digits)
            return TRefusal{DepositCode::BadPhone, "This is not a valid mobile number."};
        found = AccountBy(db, "SELECT id, username FROM client_accounts WHERE phone = ?", *digits);
    } else if (!mail.empty()) {
        found = AccountBy(db, "SELECT id, username FROM client_accounts WHERE email_key = ?", Lower(mail));
    } else {
        return TRefusal{DepositCode::NoAccountNamed, "Name the client's account or mobile number."};
    }
    if (!found)
        return TRefusal{DepositCode::UnknownAccount, "No client account has this account name or number."};
    return *found;
}

struct TDepositRepeat {
    std::int64_t AccountId = 0;
    std::int64_t AmountCents = 0;
    std::string Reply;
    std::int64_t Use = 0;
    std::string CreatedAt;
};

// The counter's newest deposit with this RND, through the unique index on (terminal, RND, use).
std::optional<TDepositRepeat> DepositByRnd(TDatabase& db, std::int64_t terminalId, std::int64_t rnd) {
    TStatement& q = db.Query("SELECT account_id, amount_cents, reply, rnd_use, created_at FROM deposits"
                             " WHERE terminal_id = ? AND rnd = ? ORDER BY rnd_use DESC LIMIT 1");
    q.Bind(1, terminalId).Bind(2, rnd);
    std::optional<TDepositRepeat> found;
    if (q.Step())
        found = TDepositRepeat{q.Int(0), q.Int(1), q.Text(2), q.Int(3), q.Text(4)};
    q.Reset();
    return found;
}

// A stored time that does not parse counts as outside the window, so the RND is then taken as a
// new deposit.
bool WithinRetryWindow(const TDepositRepeat& earlier, TClock::TTime now) {
    const auto at = TClock::Parse(earlier.CreatedAt);
    return at && *at > now - TAccountLimits::DepositRetryWindow;
}

// One "KEY=value" line per pair, each value passed through TReply::Clean; Replay reads this text
// back.
std::string Store(const TLines& lines) {
    std::string text;
    for (const auto& [key, value] : lines)
        text += key + "=" + TReply::Clean(value) + "\n";
    return text;
}

// Each line splits at its first '=', so keys must not contain '=' while values may. Lines without
// '=' are skipped.
void Replay(TReply& reply, const std::string& stored) {
    std::istringstream in(stored);
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            reply.Set(line.substr(0, eq), line.substr(eq + 1));
}

// The receipt figures; the time is the shop's own, as on every receipt its counter prints.
// The new balance goes with them so that the counter can tell the client what the account now holds.
TLines DepositLines(std::int64_t depositId, const TDepositAccount& account, std::int64_t cents,
                    std::int64_t balanceCents, const std::string& local) {
    // RECEIPT and TRANSNUM both carry the deposit id. The date fields are cut by position from
    // "yyyy-mm-dd hh:mm:ss": "2024-03-05 14:07:09" gives 2024, 03, 05, 14, 07 and 09.
    return {{"RECEIPT", std::to_string(depositId)},
            {"TRANSNUM", std::to_string(depositId)},
            {"ACCOUNT", account.Name},
            {"AMOUNT", FormatCents(cents)},
            {"BALANCE", FormatCents(balanceCents)},
            {"DATEYEAR", local.substr(0, 4)},
            {"DATEMONTH", local.substr(5, 2)},
            {"DATEDAY", local.substr(8, 2)},
            {"DATEHOUR", local.substr(11, 2)},
            {"DATEMIN", local.substr(14, 2)},
            {"DATESEC", local.substr(17, 2)}};
}

// The session_id column takes the session's LoginId. The new row's id is read through RETURNING.
std::int64_t InsertDeposit(TDatabase& db, const TSession& session, std::int64_t accountId, std::int64_t rnd,
                           std::int64_t rndUse, std::int64_t cents, const std::string& now) {
    TStatement& q =
        db.Query("INSERT INTO deposits (account_id, terminal_id, session_id, operator_id, shop_id,"
                 " rnd, rnd_use, amount_cents, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, accountId).Bind(2, session.TerminalId).Bind(3, session.LoginId).Bind(4, session.OperatorId);
    q.Bind(5, session.ShopId).Bind(6, rnd).Bind(7, rndUse).Bind(8, cents).Bind(9, now);
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    return id;
}

// The balance after the credit, read in the same statement so no other writer comes between.
std::int64_t Credit(TDatabase& db, std::int64_t accountId, std::int64_t cents) {
    TStatement& q = db.Query(
        "UPDATE client_accounts SET balance_cents = balance_cents + ? WHERE id = ? RETURNING balance_cents");
    q.Bind(1, cents).Bind(2, accountId);
    q.Step();
    const std::int64_t balance = q.Int(0);
    q.Run();
    q.Reset();
    return balance;
}

} // namespace

// Without a session the terminal, operator and session columns are NULL, and so is the account
// column without an account.
void AuditMoney(TDatabase& db, const TMoneyChange& c) {
    TStatement& a =
        db.Query("INSERT INTO money_audit (at, kind, terminal_id, operator_id, session_id,"
                 " reference_id, amount_cents, detail, account_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    a.Bind(1, TClock::Now()).Bind(2, c.Kind);
    if (c.Session)
        a.Bind(3, c.Session->TerminalId).Bind(4, c.Session->OperatorId).Bind(5, c.Session->LoginId);
    else
        a.BindNull(3).BindNull(4).BindNull(5);
    a.Bind(6, c.ReferenceId).Bind(7, c.AmountCents).Bind(8, c.Detail);
    if (c.AccountId)
        a.Bind(9, *c.AccountId);
    else
        a.BindNull(9);
    a.Run();
}

// Returns the message with its new row id, so DeliverClientMessage can update that same row.
TClientMessage QueueClientMessage(TDatabase& db, std::int64_t accountId, const std::string& channel,
                                  const std::string& address, const std::string& text) {
    TStatement& q = db.Query("INSERT INTO client_messages (account_id, channel, address, message, created_at)"
                             " VALUES (?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, accountId).Bind(2, channel).Bind(3, address).Bind(4, text).Bind(5, TClock::Now());
    q.Step();
    TClientMessage message{q.Int(0), channel, address, text};
    q.Run();
    q.Reset();
    return message;
}

bool DeliverClientMessage(TDatabase& db, const TSmsGateway& gateway, const TClientMessage& message) {
    // A non-SMS channel, or a gateway that is not configured, counts as delivered and leaves the
    // row as queued.
    if (message.Channel != "sms" || !gateway.Configured())
        return true;
    // Phones are stored as digits without '+', so the international prefix sign is put back here.
    const bool handed = gateway.Hand("+" + message.Address, message.Text);
    db.Query("UPDATE client_messages SET state = ?, handed_at = ?, message = ? WHERE id = ?")
        .Bind(1, handed ? "handed" : "failed")
        .Bind(2, TClock::Now())
        .Bind(3, handed ? std::string() : message.Text)
        .Bind(4, message.Id)
        .Run();
    return handed;
}

std::optional<std::int64_t> TClientAccounts::ParseAmount(const std::string& text) {
    std::string typed = TrimTyped(text);
    // A comma becomes the decimal point only when there is no dot: "12,50" is read as "12.50",
    // while "1.234,50" is passed on unchanged.
    if (const auto comma = typed.find(',');
        comma != std::string::npos && typed.find('.') == std::string::npos)
        typed[comma] = '.';
    const auto cents = ParseAmountCents(typed);
    // Zero and negative amounts are refused like unreadable ones.
    if (!cents || *cents <= 0)
        return std::nullopt;
    return cents;
}

std::optional<std::string> TClientAccounts::PhoneDigits(TDatabase& db, std::int64_t shopId,
                                                        const std::string& typed) {
    const auto e164 = TSmsReceipts::MobileE164(typed, ShopCountry(db, shopId));
    if (!e164)
        return std::nullopt;
    // Drops the leading '+' of the E.164 form; accounts store and look up phones as these digits.
    return e164->substr(1);
}

std::int64_t TClientAccounts::Insert(TDatabase& db, const std::string& userName,
                                     const std::optional<std::string>& phone,
                                     const std::optional<std::string>& email, const TPasswordHash& hash,
                                     std::int64_t shopId, std::optional<std::int64_t> terminalId) {
    TStatement& q = db.Query("INSERT INTO client_accounts (username, username_key, phone, email, email_key,"
                             " secret_salt, secret_hash, secret_iterations, shop_id, opened_terminal_id,"
                             " opened_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    // The upper-case key is what name lookups and uniqueness checks compare.
    q.Bind(1, userName).Bind(2, UpperAscii(userName));
    if (phone)
        q.Bind(3, *phone);
    else
        q.BindNull(3);
    if (email)
        q.Bind(4, *email).Bind(5, Lower(*email));
    else
        q.BindNull(4).BindNull(5);
    q.BindBlob(6, hash.Salt).BindBlob(7, hash.Hash).Bind(8, hash.Iterations).Bind(9, shopId);
    if (terminalId)
        q.Bind(10, *terminalId);
    else
        q.BindNull(10);
    q.Bind(11, TClock::Now());
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    return id;
}

void TClientAccounts::Open(TDatabase& db, const TSession& session, const TFormData& form, int iterations,
                           const TSmsGateway& gateway, TReply& reply) {
    TOpenRequest request;
    // Invalid input is refused before the costly hash is made.
    if (const auto refusal = ReadOpenRequest(db, session, form, request))
        return reply.Refuse(refusal->Code, refusal->Message);
    // Hashing takes a while; done before the write lock is taken, so other counters do not wait on it.
    const std::string secret = TRandomCodes::Draw(TRandomCodes::Readable, TAccountLimits::FirstSecretLength);
    const TPasswordHash hash = TPasswordHash::Make(secret, iterations);
    std::int64_t id = 0;
    std::string name;
    TClientMessage message;
    try {
        TTransaction transaction(db);
        // A refusal returns before Commit, so the transaction ends uncommitted and nothing is
        // written.
        if (const auto refusal = TakenRefusal(db, request))
            return reply.Refuse(refusal->Code, refusal->Message);
        name = request.Name.empty() ? FreeGeneratedName(db) : request.Name;
        id = Insert(db, name, request.Phone, request.Email, hash, session.ShopId, session.TerminalId);
        // The text carries the plain first password, so it only goes to the client's own phone or
        // address.
        const std::string text = "Your Kalvo account " + name + " is open. First password: " + secret +
                                 " - please change it when you first log in to the client web area.";
        message = request.Phone ? QueueClientMessage(db, id, "sms", *request.Phone, text)
                                : QueueClientMessage(db, id, "email", *request.Email, text);
        // Committed before delivery, so the account and the message row exist when the gateway is
        // called outside the transaction.
        transaction.Commit();
    } catch (const TDatabaseError&) {
        // Rolled back: the counter may simply send the same details again.
        return reply.Refuse(OpenCode::ServerBusy, "The account could not be opened at the moment.");
    }
    if (!DeliverClientMessage(db, gateway, message)) {
        // An account whose client never learns the password is no use; the counter tries again.
        ForgetAccount(db, id, message.Id);
        return reply.Refuse(OpenCode::NotDelivered,
                            "The first password could not be sent. Please try again.");
    }
    reply.Ok();
    reply.Set("USERNAME", name);
}

void TClientAccounts::Deposit(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    if (form.Int("BET_TYPE") != TAccountLimits::DepositBetType)
        return reply.Refuse(ErrCode::BadRequest, "This is not a deposit.");
    const auto rnd = form.Int("RND");
    // RND must lie from 0 to 4294967295, the range of an unsigned 32-bit number.
    if (!rnd || *rnd < 0 || *rnd > 4294967295LL)
        return reply.Refuse(DepositCode::BadRnd, "The deposit carries no valid RND.");
    const auto cents = ParseAmount(form.Value("AMOUNT"));
    if (!cents)
        return reply.Refuse(DepositCode::BadAmount, "The amount is not a valid amount.");
    if (*cents > TAccountLimits::MaxDepositCents)
        return reply.Refuse(DepositCode::AmountAboveLimit,
                            "A deposit takes at most " + FormatCents(TAccountLimits::MaxDepositCents) + ".");

    // One transaction covers the account lookup, the RND check and every write, so they all see
    // the same state.
    TTransaction transaction(db);
    const auto found = DepositAccount(db, session, form);
    if (const auto* refusal = std::get_if<TRefusal>(&found))
        return reply.Refuse(refusal->Code, refusal->Message);
    const TDepositAccount& account = std::get<TDepositAccount>(found);
    const TClock::TTime at = TClock::Current();
    const auto earlier = DepositByRnd(db, session.TerminalId, *rnd);
    // Within the window, a resend with the same account and amount gets the stored reply and
    // writes nothing. Any other use of the RND is refused.
    if (earlier && WithinRetryWindow(*earlier, at)) {
        // The same deposit sent again because its reply was lost: answered as the first time.
        if (earlier->AccountId == account.Id && earlier->AmountCents == *cents)
            return Replay(reply, earlier->Reply);
        return reply.Refuse(DepositCode::RepeatedRnd,
                            "This RND belongs to another deposit of this counter; nothing was credited.");
    }
    // Outside the window the RND is used again with the next use number: an earlier use 0 makes
    // this one 1.
    const std::int64_t rndUse = earlier ? earlier->Use + 1 : 0;
    const std::int64_t id = InsertDeposit(db, session, account.Id, *rnd, rndUse, *cents, TClock::Format(at));
    const std::int64_t balance = Credit(db, account.Id, *cents);
    AuditMoney(db, {"deposit", id, *cents, account.Id, &session, "deposit " + std::to_string(id)});
    TDrawer::Record(db, session.TerminalId, DrawerKind::Deposit, id, *cents, session.OperatorId);
    const TLines lines = DepositLines(id, account, *cents, balance,
                                      TClock::FormatIn(at, TBetBook::ShopTimeZone(db, session.TerminalId)));
    // The reply is stored so that a resend inside the window can be answered word for word.
    db.Query("UPDATE deposits SET reply = ? WHERE id = ?").Bind(1, Store(lines)).Bind(2, id).Run();
    transaction.Commit();
    reply.Ok();
    // The first answer is built from the same stored text, so it and any replay are identical.
    Replay(reply, Store(lines));
}

} // namespace kalvo_server
