#pragma once

#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

class TRequestContext;

// A log-in form that a page of another site cannot post for the browser. Showing the form gives the
// browser a pre-session cookie (HttpOnly, SameSite=Strict) and puts a token signed over that cookie
// into the form; a log-in counts only when both come back and match. Without it a foreign page could
// log the visitor into an account of its own choosing and watch what they do there.
class TLoginForm {
public:
    TLoginForm(std::string cookieName, std::string path);

    // The token to put into the form; sets the pre-session cookie when the browser has none yet.
    std::string Token(TRequestContext& context, httplib::Response& res) const;
    // Whether the posted form carries the token of the browser's own pre-session cookie.
    bool Accepts(TRequestContext& context) const;

    static constexpr const char* Field = "form";

private:
    std::string Signed(TRequestContext& context, const std::string& cookie) const;

    std::string FCookieName;
    std::string FPath;
};

} // namespace kalvo_server
