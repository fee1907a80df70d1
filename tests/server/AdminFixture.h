#pragma once

#include "ServerFixture.h"

#include <string>
#include <vector>

// The seeded server of TServerFixture with kalvo-admin run in-process on its database.
class TAdminFixture : public TServerFixture {
protected:
    // Runs one command as "tester"; every password asked for is password. Returns the exit status and
    // keeps what it printed in Out and Err.
    int Admin(const std::vector<std::string>& words, const std::string& password = "secret-pass");
    // Writes a file in the test's folder and returns its path.
    std::string File(const std::string& name, const std::string& text);

    std::string Out;
    std::string Err;
    int PasswordPrompts = 0;
};
