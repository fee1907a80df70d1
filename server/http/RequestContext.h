#pragma once

#include "http/AddressBudget.h"
#include "storage/DatabasePool.h"
#include "http/FormData.h"
#include "base/ServerConfig.h"
#include "http/Sessions.h"
#include "http/TerminalActivity.h"

#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace kalvo_server {

class TPasswordChecks;
class TTextTable;

// What every handler may reach: the database, the configuration, the text table, our address, the
// password checks and the budgets that hold back one address (they change under a const context: they
// are shared counters, thread-safe on their own).
struct TServerContext {
    TDatabasePool& Pool;
    const TServerConfig& Config;
    const TTextTable& Texts;
    std::string BaseUrl;
    // Signs the page addresses handed to terminals (TPageTokens).
    std::string PageTokenKey;
    TPasswordChecks& Passwords;
    mutable TAddressBudget LoginBudget{Config.LoginBurst, Config.LoginsPerMinute, std::chrono::minutes(1)};
    mutable TAddressBudget SessionGuesses{Config.SessionGuessesPerHour, std::chrono::hours(1)};
    mutable TAddressBudget PrebetCodes{Config.PrebetCodesPerHour, std::chrono::hours(1)};
    mutable TSessionCache LiveSessions;
    mutable TTerminalActivity Activity;
};

// One request as a handler sees it: its decoded pairs, a database connection of its own for the
// length of the request, and the session it names, checked once.
class TRequestContext {
public:
    TRequestContext(const httplib::Request& request, const TServerContext& server);

    const TFormData& Form() const { return FForm; }
    TDatabase& Db();
    const TServerContext& Server() const { return FServer; }
    const std::string& RemoteAddress() const;
    const std::string& Path() const;
    const std::string& Method() const;
    // A request header; empty when absent.
    std::string Header(const std::string& name) const;
    // The value of a cookie the request carries; empty when absent.
    std::string Cookie(const std::string& name) const;
    // Whether our pages are served over https, so cookies are sent Secure.
    bool SecureSite() const;
    // The live session named by data1, loginid and sessionid; empty when they name none.
    const std::optional<TSession>& Session();
    // The counter this request comes from, once known: that of the live session it was checked to
    // name, or the one a handler named (the logon, whose session starts with it).
    std::optional<std::int64_t> Terminal() const;
    void NameTerminal(std::int64_t terminalId) { FTerminal = terminalId; }

private:
    const httplib::Request& FRequest;
    const TServerContext& FServer;
    TFormData FForm;
    std::optional<TDatabasePool::TLease> FLease;
    bool FSessionChecked = false;
    std::optional<TSession> FSession;
    std::optional<std::int64_t> FTerminal;
};

} // namespace kalvo_server
