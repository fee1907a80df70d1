#include "net/UrlList.h"
#include "platform/Exceptions.h"
#include "platform/KalvoApplication.h"
#include "platform/ProgramFolder.h"

#include <QTextStream>

int main(int argc, char* argv[])
{
    TKalvoApplication app(argc, argv);
    TKalvoApplication::setApplicationName(QStringLiteral("Kalvo388"));
    InitProgramFolder(TKalvoApplication::arguments());

    QTextStream err(stderr);
    try {
        TUrlList urls;
        urls.Load();
        QTextStream(stdout) << "kalvo-terminal: configuration read from " << ProgramFolder() << " for "
                            << urls.ApplicationName() << '\n';
    } catch (const Exception& e) {
        err << e.Message() << ", Sorry the program has to close... (looked in " << ProgramFolder() << ")\n";
        return 1;
    }
    return 0;
}
