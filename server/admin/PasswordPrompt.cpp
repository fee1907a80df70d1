/*
 * Reads a new password from standard input, with echo turned off on a terminal. At a terminal,
 * Read has TNoEcho hide the typing, asks twice on standard error and throws when the two entries
 * differ. When standard input is not a terminal it reads one line with no prompt and no second
 * entry. Line does the actual reading for both paths and throws when input has ended.
 */
#include "admin/PasswordPrompt.h"

#include "admin/AdminError.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace kalvo_server {

namespace {

// Echo is off while it lives and back on however reading ends.
class TNoEcho {
public:
    // When tcgetattr fails, FActive stays false and the terminal is never touched, here or in the
    // destructor; TCSAFLUSH also discards input typed before the prompt.
    TNoEcho() {
        FActive = tcgetattr(STDIN_FILENO, &FSaved) == 0;
        if (!FActive)
            return;
        termios quiet = FSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Runs on scope exit even when Line throws, so a failed read still brings echo back.
    ~TNoEcho() {
        if (FActive)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &FSaved);
    }
    // Copying is deleted so that no second destructor restores the saved settings again.
    TNoEcho(const TNoEcho&) = delete;
    TNoEcho& operator=(const TNoEcho&) = delete;

private:
    termios FSaved{};
    bool FActive = false;
};

// getline drops the '\n'; the check below also drops one trailing '\r', so piped text with CRLF
// line ends yields the bare password.
std::string Line() {
    std::string line;
    if (!std::getline(std::cin, line))
        throw TAdminError(TAdminExit::BadValue, "No password was given on standard input.");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

// Prompts go to standard error, so standard output carries only the command's results.
std::string TPasswordPrompt::Read(const std::string& prompt) {
    // Piped input gets one line and no confirmation, since a script cannot mistype the same way
    // twice.
    if (!isatty(STDIN_FILENO))
        return Line();
    std::string first;
    std::string second;
    {
        TNoEcho quiet;
        std::cerr << prompt << std::flush;
        first = Line();
        // With echo off, the Enter key prints no newline, so each prompt writes one itself.
        std::cerr << "\nAgain: " << std::flush;
        second = Line();
        std::cerr << '\n';
    }
    if (first != second)
        throw TAdminError(TAdminExit::BadValue, "The two passwords differ; nothing was changed.");
    return first;
}

} // namespace kalvo_server
