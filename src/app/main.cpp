#include "app/Kalvo400Main.h"
#include "app/ProgressMonitor.h"
#include "fixtures/BasePanel.h"
#include "fixtures/FixSelectBox.h"
#include "fixtures/FixtureEventList.h"
#include "fixtures/ScrollPanel.h"
#include "fixtures/SelectFixtures.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/KalvoApplication.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// --smoke=FILE (the demo's unattended run): logs on with KALVO_AUTOLOGON_USER / KALVO_AUTOLOGON_PASSWORD,
// waits for the main page, saves a picture of the window to FILE, sells a bet of three picks on the coupon
// (saving its picture beside FILE), prints what it did and closes.
QString SmokeFile(const QStringList& arguments) {
    for (const QString& arg : arguments)
        if (arg.startsWith(QStringLiteral("--smoke=")))
            return arg.mid(8);
    return QString();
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

// The coupon part of the smoke run: three picks, a stake, a picture of the coupon, Enter Bet.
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
    coupon.EnterBetButton->Click();
    out << (coupon.Slip.Count() == 0 ? "bet placed" : "bet not placed") << Qt::endl;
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
        QTextStream(stdout) << (saved ? "screenshot: " : "screenshot failed: ") << file
                            << (window.LoggedIn() ? "" : " (not logged on)") << Qt::endl;
        if (window.LoggedIn())
            RunSmokeCoupon(window,
                           QString(file).replace(QStringLiteral(".png"), QStringLiteral("-coupon.png")));
        window.close();
    });
    poll->start(500);
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer started;
    started.start();
    TKalvoApplication app(argc, argv);
    TKalvoApplication::setApplicationDisplayName(QStringLiteral("Kalvo388"));
    InitProgramFolder(TKalvoApplication::arguments());
    if (qEnvironmentVariableIntValue("KALVO_NO_WEBENGINE") != 0)
        TWebView::AllowEngine(false);
    try {
        TF_Kalvo400Main window;
        InstallProgressMonitor(std::make_unique<TF_ProgressMonitor>());
        QObject::connect(&window, &TF_Kalvo400Main::Closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        const QString smoke = SmokeFile(TKalvoApplication::arguments());
        if (!smoke.isEmpty())
            ArmSmokeRun(window, smoke);
        if (qEnvironmentVariableIntValue("KALVO_TIMING") != 0)
            TF_Kalvo400Main::SetLogonShownHook([&started] {
                QTextStream(stderr) << "timing: logon dialog shown after " << started.elapsed() << " ms"
                                    << Qt::endl;
            });
        window.show();
        return app.exec();
    } catch (...) {
        TKalvoApplication::ShowException(std::current_exception());
        return 1;
    }
}
