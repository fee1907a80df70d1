#pragma once

#include <httplib.h>

#include <optional>
#include <string>

// The text of length characters after marker in text; empty when marker is not there.
std::string TextAfter(const std::string& text, const std::string& marker, std::size_t length);

// A client's browser on the web area of kalvo-server: its session cookie and the form token of its
// pages.
class TClientBrowser {
public:
    explicit TClientBrowser(int port) : FPort(port) {}

    // Opens the log-in page (its pre-session cookie and form token) and logs in with its form; false when
    // the server refused.
    bool LogIn(const std::string& user, const std::string& secret);
    // Posts the log-in form with the token the log-in page gave.
    httplib::Result PostLogin(const std::string& user, const std::string& secret);
    // Opens the log-in page: the pre-session cookie and the form's token.
    void OpenLoginPage();
    httplib::Result Post(const std::string& path, const std::string& body) const;
    httplib::Result Page() const;
    // The page a form's answer (a 303) leads to, opened with the browser's cookie.
    httplib::Result Follow(const httplib::Result& answer) const;
    // Asks for a payout; the request code the page it leads to shows, empty when it was refused.
    std::string AskPayout(const std::string& amount) const;

    std::string Cookie;
    std::string Token;
    // The log-in form's pre-session cookie and token.
    std::string FormCookie;
    std::string FormToken;
    // The Set-Cookie header of the last log-in.
    std::string SetCookie;

private:
    int FPort;
};
