/*
 * Ties a log-in form to a cookie in the browser. Token sets a random cookie when no well-formed
 * one is sent and returns a signature of the cookie's name and value for the page to carry in the
 * form. Accepts signs the sent cookie again and compares the result with the form field. Both sign
 * with the "login form" key read from the database.
 */
#include "logon/LoginForm.h"

#include "base/RandomCodes.h"
#include "http/RequestContext.h"
#include "logon/SigningKeys.h"

#include <httplib.h>
#include <openssl/crypto.h>

namespace kalvo_server {

namespace {

// What TRandomCodes::Token draws: anything else in the cookie is not ours.
bool WellFormed(const std::string& cookie) {
    // Exactly 64 lowercase hex digits; uppercase digits or any other length are rejected.
    return cookie.size() == 64 && cookie.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TLoginForm::TLoginForm(std::string cookieName, std::string path)
    : FCookieName(std::move(cookieName)), FPath(std::move(path)) {}

std::string TLoginForm::Signed(TRequestContext& context, const std::string& cookie) const {
    // The cookie name is part of what is signed, so the same value under another cookie name gives
    // another signature.
    return TSigningKeys::Sign(TSigningKeys::Get(context.Db(), "login form"), FCookieName + "|" + cookie);
}

std::string TLoginForm::Token(TRequestContext& context, httplib::Response& res) const {
    std::string cookie = context.Cookie(FCookieName);
    // A well-formed cookie already sent is reused, so reloading the page keeps the same cookie.
    if (!WellFormed(cookie)) {
        cookie = TRandomCodes::Token();
        // No Max-Age: the cookie lasts while the browser runs, as long as the form may stay open.
        res.set_header("Set-Cookie", FCookieName + "=" + cookie + "; Path=" + FPath +
                                         "; HttpOnly; SameSite=Strict" +
                                         (context.SecureSite() ? "; Secure" : ""));
    }
    return Signed(context, cookie);
}

bool TLoginForm::Accepts(TRequestContext& context) const {
    const std::string cookie = context.Cookie(FCookieName);
    if (!WellFormed(cookie))
        return false;
    const std::string expected = Signed(context, cookie);
    const std::string sent = context.Form().Value(Field);
    // The lengths are compared first; CRYPTO_memcmp then compares the bytes in time that does not
    // depend on where they differ.
    return sent.size() == expected.size() && CRYPTO_memcmp(sent.data(), expected.data(), sent.size()) == 0;
}

} // namespace kalvo_server
