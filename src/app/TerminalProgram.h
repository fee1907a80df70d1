#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

// The program entry's work, kept apart from main() so tests can run the terminal as a user starts it.

// Answers the command-line options that need no window (--help, --version) on out and gives the exit
// code; nothing when the terminal should start. Runs before any application object exists, so it
// works without a display.
std::optional<int> AnswerWithoutWindow(const QStringList& arguments, QTextStream& out);

// Runs the terminal inside the application object: the main window, the loading window it owns, and the
// message loop until the main window has closed. Returns the loop's exit code.
int RunTerminal(const QStringList& arguments);
