/*
 * Shared steps for the operators and traders tables, which differ only in FTable and FRole.
 * CheckedName, ExpectFree and Find check a user name against the logon's limits and against
 * existing rows, and throw TAdminError with exit codes that tell the cases apart. NewPassword
 * reads a password through the context, checks its length and hashes it. SetPassword and
 * MarkRetired write to the row that Find located. FTable is concatenated straight into the SQL,
 * while user input only ever goes in as bound parameters.
 */
#include "admin/PersonAdmin.h"

#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "base/Clock.h"
#include "storage/Database.h"

#include <algorithm>

namespace kalvo_server {

namespace {

// The logon refuses longer ones.
constexpr size_t MaxName = 64;
constexpr size_t MaxPassword = 256;
// Both password limits count bytes, so a password of multibyte characters gets fewer characters
// than 256.
constexpr size_t MinPassword = 8;

} // namespace

std::string TPersonAdmin::CheckedName(const std::string& name) const {
    // Each byte must be above space and not DEL. Bytes of 0x80 and up pass, so UTF-8 names are
    // allowed, and MaxName counts their bytes.
    const bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7f; });
    if (name.empty() || name.size() > MaxName || !plain)
        throw TAdminError(TAdminExit::BadValue,
                          "'" + name + "' is not a user name: 1 to 64 characters, no blanks.");
    return name;
}

void TPersonAdmin::ExpectFree(const std::string& name) const {
    // No retired_at filter: a retired person's row keeps the name taken.
    TStatement& q = FContext.Db.Query("SELECT 1 FROM " + FTable + " WHERE username = ?1");
    q.Bind(1, name);
    // Any row at all means the name is taken; the statement is reset before the result is acted
    // on.
    const bool taken = q.Step();
    q.Reset();
    if (taken)
        throw TAdminError(TAdminExit::Conflict, "The " + FRole + " name '" + name + "' is taken.");
}

std::int64_t TPersonAdmin::Find(const std::string& name) const {
    // The CASE returns 0 or 1, so the retired test needs only Int(1) and never reads the
    // timestamp.
    TStatement& q = FContext.Db.Query("SELECT id, CASE WHEN retired_at IS NULL THEN 0 ELSE 1 END FROM " +
                                      FTable + " WHERE username = ?1");
    q.Bind(1, name);
    if (!q.Step())
        throw TAdminError(TAdminExit::NotFound, "There is no " + FRole + " '" + name + "'.");
    const std::int64_t id = q.Int(0);
    const bool retired = q.Int(1) != 0;
    q.Reset();
    // Conflict rather than NotFound lets a caller tell a retired name from an unknown one.
    if (retired)
        throw TAdminError(TAdminExit::Conflict, "The " + FRole + " '" + name + "' is retired.");
    return id;
}

TPasswordHash TPersonAdmin::NewPassword(const std::string& name) const {
    const std::string password = FContext.ReadPassword("New password for " + FRole + " " + name + ": ");
    // getline already strips '\n' and Line strips only a final '\r', so this check catches a '\r'
    // left inside the text.
    if (password.size() < MinPassword || password.size() > MaxPassword ||
        password.find_first_of("\r\n") != std::string::npos)
        throw TAdminError(TAdminExit::BadValue, "A password has 8 to 256 characters on one line.");
    // The iteration count comes from the context and is stored with the hash by SetPassword, so
    // the logon checks the password with the count it was made with.
    return TPasswordHash::Make(password, FContext.PasswordIterations);
}

// Writes salt, hash and iterations in one statement so a row never holds parts of two different
// hashes.
void TPersonAdmin::SetPassword(std::int64_t id, const TPasswordHash& hash) const {
    FContext.Db
        .Query("UPDATE " + FTable +
               " SET password_salt = ?2, password_hash = ?3, password_iterations = ?4"
               " WHERE id = ?1")
        .Bind(1, id)
        .BindBlob(2, hash.Salt)
        .BindBlob(3, hash.Hash)
        .Bind(4, hash.Iterations)
        .Run();
}

// The row stays, with retired_at set to the current clock time, so Find refuses the name and
// ExpectFree keeps it taken.
void TPersonAdmin::MarkRetired(std::int64_t id) const {
    FContext.Db.Query("UPDATE " + FTable + " SET retired_at = ?2 WHERE id = ?1")
        .Bind(1, id)
        .Bind(2, TClock::Now())
        .Run();
}

} // namespace kalvo_server
