/*
 * Seeds two client accounts of one shop with opening balances, then one payout request from the
 * phone account, taking the requested amount off that account's balance. Each balance change
 * writes a matching money-audit row, and every statement runs inside the caller's transaction.
 */
#include "seed/AccountSeeder.h"

#include "accounts/AccountPayouts.h"
#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "base/PasswordHash.h"

namespace kalvo_server {

namespace {

// Both accounts and the payout request belong to shop 1.
constexpr std::int64_t DemoShop = 1;

// The opening balance goes through the audit like any other money, so balances and audit agree.
std::int64_t SeedAccount(TDatabase& db, const char* name, std::optional<std::string> phone,
                         std::optional<std::string> email, const char* secret, std::int64_t cents,
                         int iterations) {
    const std::int64_t id = TClientAccounts::Insert(
        db, name, phone, email, TPasswordHash::Make(secret, iterations), DemoShop, std::nullopt);
    // The balance is set by its own update after the insert, and the audit row below records the
    // same cents.
    db.Query("UPDATE client_accounts SET balance_cents = ? WHERE id = ?").Bind(1, cents).Bind(2, id).Run();
    AuditMoney(db, {"opening balance", id, cents, id, nullptr, "demo data"});
    return id;
}

} // namespace

void TAccountSeeder::Seed(TDatabase& db, int iterations) {
    const std::int64_t maria = SeedAccount(db, PhoneAccount, std::string(PhoneAccountNumber), std::nullopt,
                                           PhoneAccountSecret, PhoneAccountCents, iterations);
    SeedAccount(db, MailAccount, std::nullopt, std::string(MailAccountAddress), MailAccountSecret,
                MailAccountCents, iterations);
    // Only the salt, hash and iteration count of the receipt code are stored, never the code
    // itself.
    const TPasswordHash receipt = TPasswordHash::Make(ReceiptCode, iterations);
    const std::int64_t charge = TPayoutRules::Charge(RequestCents);
    TStatement& q =
        db.Query("INSERT INTO payout_requests (account_id, shop_id, request_code, amount_cents,"
                 " charge_cents, net_cents, receipt_salt, receipt_hash, receipt_iterations, created_at)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, maria).Bind(2, DemoShop).Bind(3, RequestCode).Bind(4, RequestCents).Bind(5, charge);
    // Net is the request minus the charge, so the stored amount, charge and net always add up.
    q.Bind(6, RequestCents - charge)
        .BindBlob(7, receipt.Salt)
        .BindBlob(8, receipt.Hash)
        .Bind(9, receipt.Iterations);
    q.Bind(10, TClock::Now());
    q.Step();
    // The new request's id comes back through RETURNING and becomes the reference of the audit row
    // below.
    const std::int64_t request = q.Int(0);
    q.Run();
    q.Reset();
    // The full requested amount leaves the balance, not the net, and the audit row records it as a
    // negative sum.
    db.Query("UPDATE client_accounts SET balance_cents = balance_cents - ? WHERE id = ?")
        .Bind(1, RequestCents)
        .Bind(2, maria)
        .Run();
    AuditMoney(db, {"payout request", request, -RequestCents, maria, nullptr, "demo data"});
}

} // namespace kalvo_server
