#include "app/TerminalProgram.h"
#include "platform/KalvoApplication.h"

#include <QTextStream>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    if (const std::optional<int> done = AnswerWithoutWindow(arguments, out))
        return *done;
    TKalvoApplication app(argc, argv);
    try {
        return RunTerminal(TKalvoApplication::arguments());
    } catch (...) {
        TKalvoApplication::ShowException(std::current_exception());
        return 1;
    }
}
