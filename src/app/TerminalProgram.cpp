#include "app/TerminalProgram.h"

#include "app/Kalvo400Main.h"
#include "app/ProgressMonitor.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/KalvoApplication.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// --smoke=FILE (the demo's unattended run): logs on with KALVO_AUTOLOGON_USER / KALVO_AUTOLOGON_PASSWORD,
// waits for the main page, saves a picture of the window to FILE, prints its path and closes.
QString SmokeFile(const QStringList& arguments) {
    for (const QString& arg : arguments)
        if (arg.startsWith(QStringLiteral("--smoke=")))
            return arg.mid(8);
    return QString();
}

// The window's title and every button as the operator sees it, one line each, for the demo to check:
// "button btnLiability: shown enabled \"Ledger\"" or "button btnZephyn: hidden".
void PrintWhatTheOperatorSees(const TF_Kalvo400Main& window, QTextStream& out) {
    out << "title: " << window.windowTitle() << Qt::endl;
    for (int i = 0; i < TF_Kalvo400Main::ButtonCount; ++i) {
        const TTerminalButton* button = window.Button(TF_Kalvo400Main::TButtonIndex(i));
        out << "button " << TF_Kalvo400Main::Buttons()[i].Name << ": ";
        if (!button || !button->isVisible()) {
            out << "hidden" << Qt::endl;
            continue;
        }
        out << "shown " << (button->getEnabled() ? "enabled" : "disabled") << " \""
            << button->getCaption().simplified() << "\"" << Qt::endl;
    }
}

void ArmSmokeRun(TF_Kalvo400Main& window, const QString& file) {
    TF_Kalvo400Main::SetAutoLogon(qEnvironmentVariable("KALVO_AUTOLOGON_USER"),
                                  qEnvironmentVariable("KALVO_AUTOLOGON_PASSWORD"));
    auto* poll = new QTimer(&window);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, waited, file] {
        ++*waited;
        // Give the page a few seconds to render once the logon is through; give up after a minute.
        if (!(window.LoggedIn() && *waited >= 8) && *waited < 120)
            return;
        poll->stop();
        const bool saved = window.grab().save(file);
        QTextStream out(stdout);
        out << (saved ? "screenshot: " : "screenshot failed: ") << file
            << (window.LoggedIn() ? "" : " (not logged on)") << Qt::endl;
        PrintWhatTheOperatorSees(window, out);
        window.close();
    });
    poll->start(500);
}

} // namespace

std::optional<int> AnswerWithoutWindow(const QStringList& arguments, QTextStream& out) {
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        out << "Usage: kalvo-terminal [--home DIR] [--smoke=FILE]\n"
               "The counter terminal of a betting shop.\n\n"
               "  --home DIR     read MarrowParams.ini, Kalvoterminal40.ini, uninstall.ini and the button\n"
               "                 images from DIR (default: $KALVO_HOME, else the program's folder)\n"
               "  --smoke=FILE   log on as $KALVO_AUTOLOGON_USER / $KALVO_AUTOLOGON_PASSWORD, save a "
               "picture\n"
               "                 of the window to FILE, list the buttons on standard output and close\n"
               "  --version      print the version and exit\n"
               "  --help         print this text and exit\n";
        out.flush();
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        out << "kalvo-terminal " << KALVO_VERSION << "\n";
        out.flush();
        return 0;
    }
    return std::nullopt;
}

int RunTerminal(const QStringList& arguments) {
    QElapsedTimer started;
    started.start();
    Dialogs::SetTitle(QStringLiteral("Kalvo388"));
    // The server words the texts; Qt's own words (Yes, No, Cancel) follow the system's language.
    Dialogs::UseQtTranslations(QLocale());
    InitProgramFolder(arguments);
    if (qEnvironmentVariableIntValue("KALVO_NO_WEBENGINE") != 0)
        TWebView::AllowEngine(false);
    TF_Kalvo400Main window;
    InstallProgressMonitor(std::make_unique<TF_ProgressMonitor>(&window));
    QObject::connect(&window, &TF_Kalvo400Main::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const QString smoke = SmokeFile(arguments);
    if (!smoke.isEmpty())
        ArmSmokeRun(window, smoke);
    if (qEnvironmentVariableIntValue("KALVO_TIMING") != 0)
        TF_Kalvo400Main::SetLogonShownHook([&started] {
            QTextStream(stderr) << "timing: logon dialog shown after " << started.elapsed() << " ms"
                                << Qt::endl;
        });
    window.show();
    return QCoreApplication::exec();
}
