/*
 * Command-line entry for administration: it reads the options, opens the named database, brings
 * its schema up to date with TMigrations::Apply and hands the remaining words to TAdminTool::Run,
 * whose result becomes the exit code. Options count only before the first word, so the word list
 * may itself hold text such as --db or --help.
 */
#include "admin/AdminContext.h"
#include "admin/AdminTool.h"
#include "admin/PasswordPrompt.h"
#include "storage/Database.h"
#include "storage/Migrations.h"

#include <cstdlib>
#include <iostream>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kalvo_server;

namespace {

// Who the audit names when --by does not: the user at the keyboard, also behind sudo.
std::string SystemUser() {
    const passwd* user = getpwuid(getuid());
    // With no password entry for the uid, the audit names the number instead, as "uid 1000".
    std::string name = user ? user->pw_name : "uid " + std::to_string(getuid());
    // Under sudo the invoking user comes first: SUDO_USER=ops and root give "ops (as root)".
    if (const char* sudo = std::getenv("SUDO_USER"); sudo && *sudo)
        name = std::string(sudo) + " (as " + name + ")";
    return name;
}

} // namespace

int main(int argc, char** argv) {
    std::string target;
    std::string actor;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (words.empty() && (arg == "--help" || arg == "-h")) {
            std::cout << TAdminTool::Usage;
            return 0;
        }
        if (words.empty() && arg == "--version") {
            std::cout << KALVO_VERSION << '\n';
            return 0;
        }
        // A --db or --by that is the last argument has no value and falls through to the word
        // list; for --db that leaves target empty, and the tool exits with 2.
        if (words.empty() && (arg == "--db" || arg == "--by") && i + 1 < argc)
            (arg == "--db" ? target : actor) = argv[++i];
        else
            words.push_back(arg);
    }
    if (target.empty()) {
        std::cerr << "kalvo-admin: --db is required\n\n" << TAdminTool::Usage;
        return 2;
    }
    try {
        const std::unique_ptr<TDatabase> db = TDatabase::Open(target);
        TMigrations::Apply(*db);
        TAdminContext context{*db, actor.empty() ? SystemUser() : actor, TPasswordPrompt::Read, std::cout};
        return TAdminTool::Run(context, words, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "kalvo-admin: " << e.what() << '\n';
        return 1;
    }
}
