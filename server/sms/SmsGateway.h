#pragma once

#include <chrono>
#include <string>

namespace kalvo_server {

// Hands a message to the external program that talks to a real SMS gateway. The program is started
// directly, never through a shell, with the number and the text as two arguments of their own:
//     PROGRAM +46701234567 "Kalvo receipt 12: ..."
// so nothing in a message can become a command. Exit status 0 means the gateway took it. A program
// that has not finished within the time limit is killed and counts as failed.
class TSmsGateway {
public:
    explicit TSmsGateway(std::string program, std::chrono::seconds limit = std::chrono::seconds(10));

    bool Configured() const { return !FProgram.empty(); }
    bool Hand(const std::string& mobile, const std::string& message) const;

private:
    std::string FProgram;
    std::chrono::seconds FLimit;
};

} // namespace kalvo_server
