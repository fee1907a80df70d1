/*
 * Reads the command line into server settings and seeding choices, seeds the database when asked,
 * starts the server and waits for SIGINT or SIGTERM before stopping it. Parse walks the arguments
 * once. Flags set booleans, options take their value through next(), and each number is
 * range-checked by Positive, WholeNumber or its own strtol check. Any error prints a message and
 * main returns 2, while an exception once running returns 1.
 */
#include "seed/BettingSeeder.h"
#include "storage/Database.h"
#include "KalvoServer.h"
#include "http/ForwardedFor.h"
#include "storage/Migrations.h"
#include "seed/Seeder.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>

using namespace kalvo_server;

namespace {

const char* const Usage =
    "Usage: kalvo-server --db FILE|POSTGRESQL [--listen HOST:PORT] [--seed] [options]\n"
    "\n"
    "The Kalvo reference betting server.\n"
    "\n"
    "  --db FILE              SQLite database (created and migrated when needed)\n"
    "  --db POSTGRESQL        a PostgreSQL database instead, as postgresql://USER@HOST/NAME or a libpq\n"
    "                         connection string (\"host=... dbname=...\"); several servers may share it\n"
    "  --listen HOST:PORT     address to answer on (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --seed                 fill an empty database with the demo data and print the demo logons\n"
    "  --seed-date YYYY-MM-DD date the demo data is built for (default: today, UTC)\n"
    "  --seed-password PW     one password for every demo operator\n"
    "  --base-url URL         address terminals reach this server at (default http://HOST:PORT)\n"
    "  --min-app-version V    refuse logons from terminal versions below V (default 4.00)\n"
    "  --newest-version V     version announced at /web/version.txt (default " KALVO_VERSION ")\n"
    "  --auto-authorise SECS  decide stakes waiting for authorisation after SECS seconds without a trader:\n"
    "                         up to twice the allowed stake in full, above that for twice the allowed stake\n"
    "  --auto-settle          draw the result of every event once its kick-off is past (the demo's trader)\n"
    "  --sms-command PROGRAM  hand each SMS receipt to PROGRAM, started without a shell as\n"
    "                         PROGRAM NUMBER TEXT (exit status 0: sent); without it they stay in the outbox\n"
    "  --password-threads N   threads that check passwords (default 1); 4 more log-ins may wait for one,\n"
    "                         further ones are answered busy at once\n"
    "  --login-tries N/M      log-in tries per address: N at once, then M a minute (default 20/10)\n"
    "  --trader-idle MINUTES  a trader's page session ends after this long without a page (default 30)\n"
    "  --session-idle-minutes N   end a terminal session idle for N minutes (default 720; 0: never)\n"
    "  --session-guesses-per-hour N  wrong session numbers one address may send per hour before its\n"
    "                         session requests are refused (default 60; 0: no limit)\n"
    "  --prebet-codes-per-hour N  pre-bet codes one address may make per hour (default 60; 0: no limit)\n"
    "  --page-token-key KEY   key that signs the ledger and payout page addresses (default: drawn at the\n"
    "                         first start and kept in the database)\n"
    "  --page-token-hours N   how long such an address works at most (default 24)\n"
    "  --trusted-proxy ADDR   a balancer in front of this server (an IP address; may be given again):\n"
    "                         its requests count as sent from the last address of X-Forwarded-For\n"
    "  --log                  log method, path and status of every request to stderr\n"
    "  --version              print the version and stop\n"
    "  --help                 this text\n"
    "\n"
    "SIGINT or SIGTERM stops the server cleanly.\n";

// A whole number from 1 to most into target.
bool Positive(const std::string& text, long most, int& target) {
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Trailing text such as "4x" leaves end off the terminator. An empty string is tested apart
    // because strtol stops at its start. 0 and values above most fail and leave target unchanged.
    if (text.empty() || *end != '\0' || number < 1 || number > most)
        return false;
    target = static_cast<int>(number);
    return true;
}

// Returns nullopt_t so Parse can write return Wants(...) directly.
std::nullopt_t Wants(const std::string& option, const char* what) {
    std::cerr << "kalvo-server: " << option << " wants " << what << "\n";
    return std::nullopt;
}

struct TOptions {
    TServerConfig Config;
    bool Seed = false;
    TSeedOptions SeedOptions;
};

bool SplitListen(const std::string& text, TServerConfig& config) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || end == text.c_str() + colon + 1 || port < 0 || port > 65535)
        return false;
    config.Host = text.substr(0, colon);
    config.Port = static_cast<int>(port);
    return true;
}

// The setting a numeric option sets; none for another option.
int* NumberSetting(const std::string& arg, TServerConfig& config) {
    // Only these four options share the 0 to 1000000 check in Parse; every other option is matched
    // by name earlier in the chain.
    if (arg == "--session-idle-minutes")
        return &config.SessionIdleMinutes;
    if (arg == "--session-guesses-per-hour")
        return &config.SessionGuessesPerHour;
    if (arg == "--prebet-codes-per-hour")
        return &config.PrebetCodesPerHour;
    if (arg == "--page-token-hours")
        return &config.PageTokenHours;
    return nullptr;
}

std::optional<int> WholeNumber(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Unlike Positive, this accepts 0, which the usage text gives as no limit or never for three
    // of these settings.
    if (*end != '\0' || end == text.c_str() || n < 0 || n > 1000000)
        return std::nullopt;
    return static_cast<int>(n);
}

std::optional<TOptions> Parse(int argc, char** argv) {
    TOptions o;
    // Set before the loop so --listen can override it.
    o.Config.Port = 8080;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // next consumes the value by advancing i. An option at the end of argv gets nullopt, its
        // && fails, and the chain ends at the unknown-or-incomplete message.
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> value;
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            // Help and version exit at once, whatever options follow.
            std::exit(0);
        } else if (arg == "--version") {
            std::cout << KALVO_VERSION << '\n';
            std::exit(0);
        } else if (arg == "--seed") {
            o.Seed = true;
        } else if (arg == "--log") {
            o.Config.LogRequests = true;
        } else if (arg == "--db" && (value = next())) {
            o.Config.DatabasePath = *value;
        } else if (arg == "--listen" && (value = next())) {
            if (!SplitListen(*value, o.Config)) {
                std::cerr << "kalvo-server: --listen wants HOST:PORT\n";
                return std::nullopt;
            }
        } else if (arg == "--seed-date" && (value = next())) {
            o.SeedOptions.Date = *value;
        } else if (arg == "--seed-password" && (value = next())) {
            o.SeedOptions.Password = *value;
        } else if (arg == "--base-url" && (value = next())) {
            o.Config.BaseUrl = *value;
        } else if (arg == "--min-app-version" && (value = next())) {
            o.Config.MinAppVersion = *value;
        } else if (arg == "--newest-version" && (value = next())) {
            o.Config.NewestVersion = *value;
        } else if (arg == "--auto-authorise" && (value = next())) {
            char* end = nullptr;
            const long seconds = std::strtol(value->c_str(), &end, 10);
            // Zero seconds is allowed; the most is a day.
            if (*end != '\0' || end == value->c_str() || seconds < 0 || seconds > 86400) {
                std::cerr << "kalvo-server: --auto-authorise wants a number of seconds\n";
                return std::nullopt;
            }
            o.Config.AutoAuthoriseSeconds = static_cast<int>(seconds);
        } else if (arg == "--auto-settle") {
            o.Config.AutoSettle = true;
        } else if (arg == "--sms-command" && (value = next())) {
            o.Config.SmsCommand = *value;
        } else if (arg == "--password-threads" && (value = next())) {
            if (!Positive(*value, 64, o.Config.PasswordThreads))
                return Wants(arg, "a number of threads up to 64");
        } else if (arg == "--login-tries" && (value = next())) {
            // "20/10" gives a burst of 20 and 10 a minute. Both parts must be at least 1, so "20"
            // alone or "20/" is refused.
            const size_t slash = value->find('/');
            if (slash == std::string::npos ||
                !Positive(value->substr(0, slash), 100000, o.Config.LoginBurst) ||
                !Positive(value->substr(slash + 1), 100000, o.Config.LoginsPerMinute))
                return Wants(arg, "two numbers as N/M");
        } else if (arg == "--trader-idle" && (value = next())) {
            // The allowed range is 1 to 1440 minutes.
            if (!Positive(*value, 24 * 60, o.Config.TraderIdleMinutes))
                return Wants(arg, "a number of minutes up to a day");
        } else if (arg == "--trusted-proxy" && (value = next())) {
            if (!TForwardedFor::IsAddress(*value))
                return Wants(arg, "an IPv4 or IPv6 address");
            // Each repetition adds another address to the list.
            o.Config.TrustedProxies.push_back(*value);
        } else if (arg == "--page-token-key" && (value = next())) {
            o.Config.PageTokenKey = *value;
        } else if (const auto setting = NumberSetting(arg, o.Config)) {
            // The value is taken only after NumberSetting matched, so a missing value reaches the
            // same message as a bad one.
            value = next();
            const std::optional<int> n = value ? WholeNumber(*value) : std::nullopt;
            if (!n) {
                std::cerr << "kalvo-server: " << arg << " wants a whole number from 0 to 1000000\n";
                return std::nullopt;
            }
            *setting = *n;
        } else {
            std::cerr << "kalvo-server: unknown or incomplete option " << arg << "\n\n" << Usage;
            return std::nullopt;
        }
    }
    // --db may appear anywhere; only its absence after every argument is an error.
    if (o.Config.DatabasePath.empty()) {
        std::cerr << "kalvo-server: --db is required\n\n" << Usage;
        return std::nullopt;
    }
    return o;
}

void PrintCredentials(const std::vector<TDemoCredential>& credentials) {
    std::cout << "Demo logons (user name / password):\n";
    for (const TDemoCredential& c : credentials)
        std::cout << "  " << c.UserName << " / " << c.Password << "   " << c.Where << '\n';
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<TOptions> options = Parse(argc, argv);
    // 2 is returned for a bad command line and 1 for a failure once running.
    if (!options)
        return 2;

    // Signals are taken by sigwait below, never by a handler, so stopping runs on a normal thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked in the main thread before the server exists. Threads made later inherit the mask, so
    // the signals wait for sigwait rather than ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        TKalvoServer server(options->Config);
        if (options->Seed) {
            // The lease goes out of scope at the end of this block, before Start.
            TDatabasePool::TLease db = server.Pool().Acquire();
            // Asked before Seed so the message can tell a fresh seeding from an already seeded
            // database.
            const bool fresh = !TSeeder::IsSeeded(*db);
            const auto credentials = TSeeder::Seed(*db, options->SeedOptions);
            // A connection string may carry a password; only a file name is worth repeating.
            const std::string& target = options->Config.DatabasePath;
            std::cout << (fresh ? "Seeded " : "Already seeded: ")
                      << (TDatabase::IsPostgresTarget(target) ? "the PostgreSQL database" : target) << '\n';
            // An already seeded database without --seed-password prints no logons.
            if (fresh || !options->SeedOptions.Password.empty()) {
                PrintCredentials(credentials);
                std::cout << "Trader (admin pages /web/admin/authorisations, /web/admin/results, /web/admin/terminals): "
                          << TBettingSeeder::TraderName << " / "
                          << (options->SeedOptions.Password.empty() ? TBettingSeeder::TraderPassword
                                                                    : options->SeedOptions.Password)
                          << '\n';
            }
        }
        server.Start();
        std::cout << "kalvo-server listening on " << server.BaseUrl() << std::endl;

        int signal = 0;
        // Blocks until SIGINT or SIGTERM while the server answers requests after Start returned.
        sigwait(&stopSignals, &signal);
        std::cout << "kalvo-server stopping (signal " << signal << ")" << std::endl;
        server.Stop();
    } catch (const std::exception& e) {
        // A failure to open, seed or start ends here with status 1.
        std::cerr << "kalvo-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
