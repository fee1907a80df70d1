#pragma once

#include <httplib.h>

#include <string>

// A trader's way into the server's pages, shared by the server tests and the benchmarks.

// The value of a hidden input named name on an HTML page; empty when there is none.
std::string HiddenField(const std::string& page, const std::string& name);
// "name=value" of the cookie name that a response sets; empty when it sets none.
std::string SetCookieOf(const httplib::Response& res, const std::string& name);
// Logs the trader on through the log-in page of the server on 127.0.0.1:port and gives the session
// cookie ("kalvo_trader=..."); empty when the log-in was refused.
std::string TraderCookie(int port, const std::string& user, const std::string& password);
