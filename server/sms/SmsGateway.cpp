#include "sms/SmsGateway.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace kalvo_server {

namespace {

// Owns the spawn attributes for the length of one start.
struct TFileActions {
    posix_spawn_file_actions_t Actions;
    TFileActions() { posix_spawn_file_actions_init(&Actions); }
    ~TFileActions() { posix_spawn_file_actions_destroy(&Actions); }
    TFileActions(const TFileActions&) = delete;
    TFileActions& operator=(const TFileActions&) = delete;
};

// Waits for the child until the deadline; kills it past that. True for exit status 0.
bool Reap(pid_t child, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

TSmsGateway::TSmsGateway(std::string program, std::chrono::seconds limit)
    : FProgram(std::move(program)), FLimit(limit) {}

bool TSmsGateway::Hand(const std::string& mobile, const std::string& message) const {
    if (FProgram.empty())
        return false;
    std::vector<std::string> args = {FProgram, mobile, message};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The gateway program reads nothing from us and its chatter has no place in our output.
    TFileActions files;
    posix_spawn_file_actions_addopen(&files.Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, FProgram.c_str(), &files.Actions, nullptr, argv.data(), environ) != 0)
        return false;
    return Reap(child, std::chrono::steady_clock::now() + FLimit);
}

} // namespace kalvo_server
