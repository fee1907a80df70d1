#include "app/TerminalProgram.h"

#include "app/Kalvo400Main.h"
#include "fixtures/BasePanel.h"
#include "fixtures/FixSelectBox.h"
#include "fixtures/FixtureEventList.h"
#include "fixtures/ScrollPanel.h"
#include "fixtures/SelectFixtures.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/KalvoApplication.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "print/SelectReceiptType.h"
#include "settings/RegistryPrinterCfg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// --smoke=FILE (the demo's unattended run): logs on with KALVO_AUTOLOGON_USER / KALVO_AUTOLOGON_PASSWORD,
// waits for the main page, saves a picture of the window to FILE, sells a bet of three picks on the coupon
// (its picture and its receipt PDF beside FILE), prints what it did and closes.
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

// A touch as the operator gives it: press and release in the middle of the control.
void Touch(QWidget* widget) {
    const QPointF pos = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Home wins on the first three matches of the first small set that has three; false when none has.
bool PickThreeHomeWins(TF_SelectFixtures& coupon) {
    for (int i = 0; coupon.SetList && i < coupon.SetList->RowCount(); ++i) {
        TBasePanel* set = coupon.SetList->Row(i);
        const int matches = set->CellText(1).toInt();
        if (set->Kind != TF_SelectFixtures::MatchSetKind || matches < 3 || matches > 100)
            continue;
        Touch(set);
        if (coupon.FixtureList->RowCount() < 3)
            continue;
        for (int row = 0; row < 3; ++row) {
            coupon.FixtureList->EnsureRowVisible(row);
            Touch(coupon.FixtureList->ShownRow(row)->HomeBox);
        }
        return coupon.Slip.Count() == 3;
    }
    return false;
}

// The customer takes a printed receipt: the choice after the bet is answered as the operator would.
void TakePrintedReceipts(QObject* owner) {
    auto* answer = new QTimer(owner);
    QObject::connect(answer, &QTimer::timeout, owner, [] {
        auto* choice = qobject_cast<TF_SelectReceiptType*>(QApplication::activeModalWidget());
        if (!choice || !choice->isVisible() || !choice->rbPrint->isEnabled())
            return;
        choice->rbPrint->click();
        choice->OkButton()->Click();
    });
    answer->start(200);
}

// The coupon part of the smoke run: three picks, a stake, a picture of the coupon, Enter Bet, and the
// receipt printed to the PDF printer beside the pictures.
void SellSmokeBet(TF_SelectFixtures& coupon, const QString& file) {
    QTextStream out(stdout);
    if (!PickThreeHomeWins(coupon)) {
        out << "bet not placed: no set with three matches" << Qt::endl;
        coupon.done(QDialog::Rejected);
        return;
    }
    coupon.edTotalStake->setText(QStringLiteral("5"));
    const bool saved = coupon.grab().save(file);
    out << (saved ? "coupon screenshot: " : "coupon screenshot failed: ") << file << Qt::endl;
    Printers::SetPdfFolder(QFileInfo(file).absolutePath());
    TRegistryPrinterCfg printer(ApplicationName());
    printer.SetPrnTypeSelected(true);
    printer.SetReceiptPrinterIndex(static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
    TakePrintedReceipts(&coupon);
    coupon.EnterBetButton->Click();
    out << (coupon.Slip.Count() == 0 ? "bet placed" : "bet not placed") << Qt::endl;
    const QStringList receipts =
        QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("print-*.pdf")});
    out << (receipts.isEmpty()
                ? QStringLiteral("receipt not printed")
                : QStringLiteral("receipt: ") + QFileInfo(file).absolutePath() + u'/' + receipts.last())
        << Qt::endl;
    coupon.done(QDialog::Rejected);
}

void RunSmokeCoupon(TF_Kalvo400Main& window, const QString& file) {
    TF_Kalvo400Main::SetTask(5, [file](QWidget* owner) {
        TF_SelectFixtures coupon(owner);
        // The form pumps messages while it loads its sets; act once its match list exists.
        auto act = std::make_shared<std::function<void()>>();
        *act = [&coupon, file, act] {
            if (!coupon.FixtureList) {
                QTimer::singleShot(100, &coupon, *act);
                return;
            }
            SellSmokeBet(coupon, file);
        };
        QTimer::singleShot(0, &coupon, *act);
        Dialogs::RunModal(coupon);
    });
    window.ButtonClick(5);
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
        if (window.LoggedIn())
            RunSmokeCoupon(window,
                           QString(file).replace(QStringLiteral(".png"), QStringLiteral("-coupon.png")));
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
    // Lets the desktop pair the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvo-terminal"));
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
