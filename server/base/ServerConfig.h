#pragma once

#include <string>
#include <vector>

namespace kalvo_server {

struct TServerConfig {
    std::string DatabasePath;
    std::string Host = "127.0.0.1";
    int Port = 0; // 0: any free port
    // The address the terminal reaches us at, used in the page addresses of the display texts;
    // empty means "http://" + host + ":" + the bound port.
    std::string BaseUrl;
    // Logons from a program version below this are refused (1202).
    std::string MinAppVersion = "4.00";
    // The first line of the version source.
    std::string NewestVersion = KALVO_VERSION;
    int Threads = 16;
    bool LogRequests = false;
    // Decide authorisation requests without a trader once they are this many seconds old (the rule is
    // in TAuthorisations); below 0 only a trader on the admin page decides.
    int AutoAuthoriseSeconds = -1;
    // Draw a result for every event whose kick-off is past, as a trader would enter it; for the demo.
    bool AutoSettle = false;
    // A program that hands each SMS receipt to a real gateway (TSmsGateway); empty keeps them in the
    // outbox only.
    std::string SmsCommand;
    // How long a pre-bet code made on the web site can be loaded at the counter.
    int PrebetHours = 48;
    // PBKDF2 rounds for client account secrets and for payout receipt codes. A receipt code is short
    // and locks after a few wrong tries, so it needs fewer rounds than a secret chosen for the long run.
    int AccountHashIterations = 600000;
    int ReceiptCodeIterations = 20000;
    // A terminal session that sends nothing for this long ends; its next request is answered 103.
    int SessionIdleMinutes = 12 * 60;
    // Requests naming a session that is not live (a wrong session number, another machine's session)
    // that one address may send per hour; past that its session requests are answered 103 until the
    // budget fills again. 0: no limit.
    int SessionGuessesPerHour = 60;
    // The key that signs the ledger and payout page addresses handed to terminals; empty: one drawn at
    // the first start and kept in the database (never a key built into the program).
    std::string PageTokenKey;
    // How long such an address works at most; it stops earlier when its session ends.
    int PageTokenHours = 24;
    // Pre-bet codes one address may make per hour on /web/prebet; past that it is answered 429.
    int PrebetCodesPerHour = 60;
    // Password checks run on PasswordThreads threads of their own; PasswordQueue more may wait for one
    // (never more than half the request workers together). Beyond that a log-in is answered "busy".
    int PasswordThreads = 1;
    int PasswordQueue = 4;
    // Log-in tries per network address, terminal, trader and client alike: LoginBurst at once, then
    // LoginsPerMinute a minute.
    int LoginBurst = 20;
    int LoginsPerMinute = 10;
    // A trader's page session ends after this long without a page.
    int TraderIdleMinutes = 30;
    // Balancers in front of us: a request from one of these addresses is taken to come from the client
    // its X-Forwarded-For names. Empty: every request is its connection's peer's.
    std::vector<std::string> TrustedProxies;
};

} // namespace kalvo_server
