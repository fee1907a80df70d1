#include "app/TerminalProgram.h"

#include "accounts/ACPayout.h"
#include "accounts/ACReport.h"
#include "accounts/EnterDeposit.h"
#include "app/Kalvo400Main.h"
#include "betting/MatchDisplay.h"
#include "betting/PayoutBetWin.h"
#include "betting/ZephynBet.h"
#include "coupon/BasePanel.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEventList.h"
#include "coupon/ScrollPanel.h"
#include "coupon/SelectFixtures.h"
#include "fixturelist/PrintFixtures.h"
#include "fixturelist/SelPrintFixtures.h"
#include "net/AgentBaseData.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/KalvoApplication.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "platform/WebEngineSandbox.h"
#include "platform/WebView.h"
#include "receipts/SelectReceiptType.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryPrinterCfg.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "shift/BetCheck.h"
#include "shift/Shift.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// --smoke=FILE (the demo's unattended run): logs on with KALVO_AUTOLOGON_USER / KALVO_AUTOLOGON_PASSWORD,
// waits for the main page, saves a picture of the window to FILE, sells a bet of three picks on the coupon
// (its picture and its receipt PDF beside FILE), places a computer generated bet (its receipt PDF
// too), prints a fixture list to a PDF beside them, prints what it did and closes.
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

// The operator's answers to the questions the smoke run meets: the customer takes a printed receipt,
// printouts go to the PDF printer, and a message box is read out and closed.
void AnswerAsTheOperator(QObject* owner) {
    auto* answer = new QTimer(owner);
    QObject::connect(answer, &QTimer::timeout, owner, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* choice = qobject_cast<TF_SelectReceiptType*>(modal);
            choice && choice->rbPrint->isEnabled()) {
            choice->rbPrint->click();
            choice->OkButton()->Click();
        } else if (auto* printer = qobject_cast<TF_PrinterSetup*>(modal)) {
            printer->lbPrinters->setCurrentRow(
                static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
            printer->btnOk->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QTextStream(stdout) << "message: " << box->text().simplified() << Qt::endl;
            box->done(QMessageBox::Ok);
        }
    });
    answer->start(200);
}

// The PDF files printed into folder so far, oldest first.
QStringList PrintedFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
}

// Runs the main window's task tag on the form the operator would get, and acts on that form once
// ready says it has loaded (the forms pump messages while they load their lists).
template <typename TForm>
void RunSmokeTask(TF_Kalvo400Main& window, int tag, std::function<bool(TForm&)> ready,
                  std::function<void(TForm&)> act) {
    TF_Kalvo400Main::SetTask(tag, [ready, act](QWidget* owner) {
        TForm form(owner);
        auto* poll = new QTimer(&form);
        auto polls = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, &form, [&form, poll, polls, ready, act] {
            // A form that never gets ready is acted on after 15 s, so the run ends and says so.
            const bool late = ++*polls >= 150;
            if (!ready(form) && !late)
                return;
            poll->stop();
            if (late)
                QTextStream(stdout) << "not ready after 15 s: " << form.objectName() << Qt::endl;
            act(form);
        });
        poll->start(100);
        Dialogs::RunModal(form);
    });
    window.ButtonClick(tag);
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
    AnswerAsTheOperator(&coupon);
    coupon.EnterBetButton->Click();
    out << (coupon.Slip.Count() == 0 ? "bet placed" : "bet not placed") << Qt::endl;
    const QStringList receipts = PrintedFiles(QFileInfo(file).absolutePath());
    out << (receipts.isEmpty()
                ? QStringLiteral("receipt not printed")
                : QStringLiteral("receipt: ") + QFileInfo(file).absolutePath() + u'/' + receipts.last())
        << Qt::endl;
    coupon.done(QDialog::Rejected);
}

// The computer generated bet of the smoke run: a stake and a win on offer, the coupon generated and entered,
// and its receipt printed to the PDF printer in folder, so the demo can read the receipt's barcode back and
// compare it with the number the dialog was given.
void SellSmokeGeneratedBet(TF_ZephynBet& dialog, const QString& folder) {
    QTextStream out(stdout);
    Printers::SetPdfFolder(folder);
    AnswerAsTheOperator(&dialog);
    const qsizetype printed = PrintedFiles(folder).size();
    // 10.00 for a win of 200.00 when the shop offers them, else the first stake and the largest win
    // offered (item 0 of each list is its prompt).
    const auto choose = [](QComboBox* list, const QString& wanted, int otherwise) {
        const int at = list->findText(wanted);
        list->setCurrentIndex(at > 0 ? at : std::clamp(otherwise, 0, list->count() - 1));
    };
    choose(dialog.cbStakes, QStringLiteral("10.00"), 1);
    choose(dialog.cbPayouts, QStringLiteral("200.00"), dialog.cbPayouts->count() - 1);
    if (!dialog.btnGenBet->getEnabled()) {
        out << "generated bet not placed: no stake below a win on offer" << Qt::endl;
        dialog.done(QDialog::Rejected);
        return;
    }
    dialog.btnGenBet->Click();
    if (!dialog.btnAccept->getEnabled()) {
        out << "generated bet not placed: no coupon generated" << Qt::endl;
        dialog.done(QDialog::Rejected);
        return;
    }
    const TMatchDisplay& display = *dialog.MatchDisplay;
    out << "generated coupon: " << dialog.Coupon.ItemCount << " selections, stake "
        << display.SummaryValue(TMatchDisplay::SumGrossStake) << ", possible win "
        << display.SummaryValue(TMatchDisplay::SumWin) << Qt::endl;
    dialog.grab().save(folder + QStringLiteral("/smoke-generated-bet.png"));
    dialog.btnAccept->Click();
    const QStringList files = PrintedFiles(folder);
    if (dialog.BetId == 0)
        out << "generated bet not placed" << Qt::endl;
    else
        out << "generated bet placed: receipt " << Session().ShopReceiptNumber(dialog.ReceiptText)
            << Qt::endl;
    out << (files.size() > printed ? QStringLiteral("generated bet receipt: ") + folder + u'/' + files.last()
                                   : QStringLiteral("generated bet receipt not printed"))
        << Qt::endl;
    dialog.done(QDialog::Rejected);
}

// The fixture printing part: the first small match set's odds list added to the print list and
// printed on the PDF printer into folder.
void PrintSmokeFixtureList(TF_SelPrintFixtures& form, const QString& folder) {
    QTextStream out(stdout);
    Printers::SetPdfFolder(folder);
    AnswerAsTheOperator(&form);
    const qsizetype printed = PrintedFiles(folder).size();
    for (int i = 0; i < form.SetList()->RowCount(); ++i) {
        TBasePanel& set = *form.SetList()->Row(i);
        const int matches = set.CellText(1).toInt();
        if (set.Kind != TF_SelectFixtures::MatchSetKind || matches < 1 || matches > 100)
            continue;
        form.ChooseSet(set);
        if (!form.btnAddToPrint->isEnabled())
            continue;
        form.btnAddToPrint->click();
        form.PrintForm()->btnPrint->click();
        break;
    }
    const QStringList files = PrintedFiles(folder);
    out << (files.size() > printed ? QStringLiteral("fixture list: ") + folder + u'/' + files.last()
                                   : QStringLiteral("fixture list not printed"))
        << Qt::endl;
    form.done(QDialog::Rejected);
}

// The money at the counter, with the demo's seeded figures named by the environment: the winning bet
// KALVO_SMOKE_WIN_RECEIPT paid out, a deposit of 10.00 into KALVO_SMOKE_ACCOUNT, the request
// KALVO_SMOKE_PAYOUT ("request code:receipt code") paid, and today's account report printed.
void RunSmokeMoney(TF_Kalvo400Main& window, const QString& folder) {
    const QString win = qEnvironmentVariable("KALVO_SMOKE_WIN_RECEIPT");
    const QString account = qEnvironmentVariable("KALVO_SMOKE_ACCOUNT");
    const QStringList payout = qEnvironmentVariable("KALVO_SMOKE_PAYOUT").split(u':');
    auto printedLine = [folder](const char* what, qsizetype before) {
        const QStringList files = PrintedFiles(folder);
        QTextStream(stdout) << what
                            << (files.size() > before ? QStringLiteral(": ") + folder + u'/' + files.last()
                                                      : QStringLiteral(" not printed"))
                            << Qt::endl;
    };
    if (!win.isEmpty())
        RunSmokeTask<TF_PayoutBetWin>(
            window, 7, [](TF_PayoutBetWin& d) { return d.GetWinButton() != nullptr; },
            [win](TF_PayoutBetWin& d) {
                AnswerAsTheOperator(&d);
                d.edReceiptNo->setText(win);
                d.GetWinButton()->Click();
                const QString amount = d.edAmount->text();
                const bool offered = d.PayoutButton()->getEnabled();
                if (offered)
                    d.PayoutButton()->Click();
                QTextStream(stdout) << (offered ? "win paid: " + win + ' ' + amount : "win not paid: " + win)
                                    << Qt::endl;
                d.CancelButton()->Click();
            });
    if (!account.isEmpty())
        RunSmokeTask<TF_EnterDeposit>(
            window, 2, [](TF_EnterDeposit& d) { return d.OkButton() && d.cbIntTelCodes->count() > 0; },
            [account, printedLine, folder](TF_EnterDeposit& d) {
                AnswerAsTheOperator(&d);
                const qsizetype before = PrintedFiles(folder).size();
                d.edCustID->setText(account);
                d.edAmount->setText(QStringLiteral("10.00"));
                d.grab().save(folder + QStringLiteral("/smoke-deposit.png"));
                d.OkButton()->Click();
                printedLine("deposit receipt", before);
                d.done(QDialog::Rejected);
            });
    if (payout.size() == 2)
        RunSmokeTask<TF_ACPayout>(
            window, 4,
            [](TF_ACPayout& d) {
                return d.ReqCodeButton() && d.edReqCode->isEnabled() && d.CppWebBrowser1->Loaded();
            },
            [payout, folder](TF_ACPayout& d) {
                AnswerAsTheOperator(&d);
                d.edReqCode->setText(payout[0]);
                d.ReqCodeButton()->Click();
                d.edReceiptCode->setText(payout[1]);
                d.grab().save(folder + QStringLiteral("/smoke-account-payout.png"));
                const bool offered = d.ReceiptCodeButton()->getEnabled();
                const QString total = d.labTotal->text();
                if (offered)
                    d.ReceiptCodeButton()->Click();
                QTextStream(stdout) << (offered && d.result() == QDialog::Accepted
                                            ? "account payout completed: " + total
                                            : QStringLiteral("account payout not completed"))
                                    << Qt::endl;
                if (d.isVisible())
                    d.done(QDialog::Rejected);
            });
    RunSmokeTask<TF_GetACReport>(
        window, 3, [](TF_GetACReport& d) { return d.OkButton() != nullptr; },
        [printedLine, folder](TF_GetACReport& d) {
            AnswerAsTheOperator(&d);
            d.OkButton()->Click();
            d.grab().save(folder + QStringLiteral("/smoke-report.png"));
            QTextStream(stdout) << "report: deposits " << d.labDepCount->text() << ' '
                                << d.labDepAmount->text() << " withdrawals " << d.labPayCount->text() << ' '
                                << d.labPayAmount->text() << Qt::endl;
            const qsizetype before = PrintedFiles(folder).size();
            d.PrintButton()->Click();
            printedLine("report printout", before);
            d.done(QDialog::Rejected);
        });
}

// With KALVO_SMOKE_CAPTIONS=1, every word a window shows the operator, printed once as
// "caption <window>: <text>" when the window closes (its texts are final then), so the demo can check
// that a counter working in one language shows nothing in another. Only windows after the logon
// count: the first logon of a new installation is worded before the terminal knows its shop's language.
class TCaptionLister : public QObject {
public:
    explicit TCaptionLister(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

    void List(const QWidget& window) {
        Print(window, window.windowTitle());
        if (const auto* box = qobject_cast<const QMessageBox*>(&window))
            Print(window, box->text());
        for (const QWidget* child : window.findChildren<QWidget*>()) {
            if (!child->isVisibleTo(&window))
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(child))
                Print(window, label->text());
            else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
                Print(window, button->text());
            else if (const auto* group = qobject_cast<const QGroupBox*>(child))
                Print(window, group->title());
            else if (const auto* edit = qobject_cast<const QLineEdit*>(child); edit && edit->text().isEmpty())
                Print(window, edit->placeholderText());
            else if (const auto* combo = qobject_cast<const QComboBox*>(child); combo && combo->count() == 0)
                Print(window, combo->placeholderText());
            else if (const auto* header = qobject_cast<const QHeaderView*>(child))
                for (int i = 0; i < header->count(); ++i)
                    Print(window, header->model()->headerData(i, header->orientation()).toString());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                List(*widget);
        }
        return false;
    }

private:
    void Print(const QWidget& window, const QString& text) {
        const QString shown = QString(text).remove(u'&').simplified();
        const QString line = QStringLiteral("caption %1: %2")
                                 .arg(QString::fromLatin1(window.metaObject()->className()), shown);
        if (shown.isEmpty() || FPrinted.contains(line))
            return;
        FPrinted.insert(line);
        QTextStream(stdout) << line << Qt::endl;
    }

    QSet<QString> FPrinted;
};
// The shift part of the smoke run. The operator answers Yes to questions, reads messages out, pays a
// bet a scan opened and closes what it finished.
void AnswerShiftTasksAsTheOperator(QObject* owner) {
    auto* answer = new QTimer(owner);
    auto paid = std::make_shared<bool>(false);
    auto busy = std::make_shared<bool>(false);
    // A click that opens a message box runs its own modal loop; made from this timer's slot it would
    // keep this timer from answering that box, so it is made on the next turn instead.
    auto later = [busy](QObject* context, std::function<void()> act) {
        *busy = true;
        QTimer::singleShot(0, context, [busy, act] {
            *busy = false; // the act may open a dialog of its own that this timer answers
            act();
        });
    };
    QObject::connect(answer, &QTimer::timeout, owner, [paid, busy, later] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QTextStream(stdout) << "message: " << box->text().simplified() << Qt::endl;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->done(QMessageBox::Ok);
        } else if (*busy) {
            return;
        } else if (auto* payout = qobject_cast<TF_PayoutBetWin*>(modal); payout && payout->PayoutButton()) {
            later(payout, [payout, paid] {
                const QString receipt = payout->edReceiptNo->text();
                const QString amount = payout->edAmount->text();
                *paid = payout->PayoutButton()->getEnabled();
                if (*paid)
                    payout->PayoutButton()->Click();
                QTextStream(stdout) << (*paid ? "scanned bet paid: " + receipt + ' ' + amount
                                              : QStringLiteral("scanned bet not paid"))
                                    << Qt::endl;
                payout->CancelButton()->Click();
            });
        } else if (auto* check = qobject_cast<TF_BetCheck*>(modal); check && check->PayButton()) {
            later(check, [check, paid] {
                if (!*paid && check->PayButton()->getEnabled())
                    check->PayButton()->Click();
                else
                    check->done(QDialog::Rejected);
            });
        }
    });
    answer->start(100);
}

// Opens the counter's shift with a float, as the first thing of the day.
void OpenSmokeShift(TF_Kalvo400Main& window) {
    RunSmokeTask<TF_Shift>(
        window, TF_Kalvo400Main::ShiftTaskTags[TF_Kalvo400Main::ShiftTask],
        [](TF_Shift& d) { return d.OpenShiftButton() != nullptr; },
        [](TF_Shift& d) {
            AnswerShiftTasksAsTheOperator(&d);
            if (!d.ShiftOpen()) {
                d.edFloat->setText(QStringLiteral("100.00"));
                d.OpenShiftButton()->Click();
            }
            QTextStream(stdout) << (d.ShiftOpen() ? "shift opened" : "shift not opened") << Qt::endl;
            d.done(QDialog::Rejected);
        });
}

// The receipts of the shift: the bet just sold printed again as a duplicate and then cancelled, a
// seeded bet (KALVO_SMOKE_SCAN_RECEIPT) scanned at the main window and paid from its bet check, and
// the shift closed on the expected cash with its report printed into folder.
void RunSmokeShift(TF_Kalvo400Main& window, const QString& folder) {
    auto printedLine = [folder](const QString& what, qsizetype before) {
        const QStringList files = PrintedFiles(folder);
        QTextStream(stdout) << what
                            << (files.size() > before ? QStringLiteral(": ") + folder + u'/' + files.last()
                                                      : QStringLiteral(" not printed"))
                            << Qt::endl;
    };
    RunSmokeTask<TF_BetCheck>(
        window, TF_Kalvo400Main::ShiftTaskTags[TF_Kalvo400Main::BetCheckTask],
        [](TF_BetCheck& d) { return d.CheckButton() != nullptr; },
        [printedLine, folder](TF_BetCheck& d) {
            AnswerShiftTasksAsTheOperator(&d);
            const qsizetype before = PrintedFiles(folder).size();
            d.ReprintButton()->Click();
            printedLine(QStringLiteral("duplicate receipt"), before);
            const TBaseStringList& reply = Connection().ReplyList();
            const QString receipt = reply.Value(QStringLiteral("TERMINALID")) + u'.' + reply.Value(QStringLiteral("RECEIPT"));
            d.edReceiptNo->setText(receipt);
            d.CheckButton()->Click();
            d.edReason->setText(QStringLiteral("sold on the wrong match"));
            d.CancelBetButton()->Click();
            QTextStream(stdout) << (d.memBet->toPlainText().contains(QStringLiteral("cancelled"))
                                        ? "bet cancelled: " + receipt
                                        : "bet not cancelled: " + receipt)
                                << Qt::endl;
            d.done(QDialog::Rejected);
        });
    const QString scan = qEnvironmentVariable("KALVO_SMOKE_SCAN_RECEIPT");
    if (!scan.isEmpty()) {
        // The scanner types the number and Enter as fast as the keyboard queue takes them.
        AnswerShiftTasksAsTheOperator(&window);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        for (const QChar c : scan + u'\r') {
            const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
    RunSmokeTask<TF_Shift>(
        window, TF_Kalvo400Main::ShiftTaskTags[TF_Kalvo400Main::ShiftTask],
        [](TF_Shift& d) { return d.CloseShiftButton() != nullptr; },
        [printedLine, folder](TF_Shift& d) {
            AnswerShiftTasksAsTheOperator(&d);
            const qsizetype before = PrintedFiles(folder).size();
            d.edCounted->setText(Connection().ReplyList().Value(QStringLiteral("EXPECTED")));
            d.CloseShiftButton()->Click();
            printedLine(QStringLiteral("shift report"), before);
            if (d.isVisible())
                d.done(QDialog::Rejected);
        });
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
        if (window.LoggedIn() && qEnvironmentVariableIntValue("KALVO_SMOKE_CAPTIONS") != 0)
            new TCaptionLister(&window);
        if (window.LoggedIn()) {
            const QString couponShot =
                QString(file).replace(QStringLiteral(".png"), QStringLiteral("-coupon.png"));
            OpenSmokeShift(window);
            RunSmokeTask<TF_SelectFixtures>(
                window, 5, [](TF_SelectFixtures& coupon) { return coupon.FixtureList != nullptr; },
                [couponShot](TF_SelectFixtures& coupon) { SellSmokeBet(coupon, couponShot); });
            const QString folder = QFileInfo(file).absolutePath();
            RunSmokeTask<TF_ZephynBet>(
                window, 6,
                [](TF_ZephynBet& d) { return d.MatchDisplay != nullptr && d.cbPayouts->count() > 1; },
                [folder](TF_ZephynBet& d) { SellSmokeGeneratedBet(d, folder); });
            RunSmokeTask<TF_SelPrintFixtures>(
                window, 8, [](TF_SelPrintFixtures& form) { return form.SetList() != nullptr; },
                [folder](TF_SelPrintFixtures& form) { PrintSmokeFixtureList(form, folder); });
            RunSmokeMoney(window, folder);
            RunSmokeShift(window, folder);
        }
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
    else if (TWebView::HasEngine()) {
        const QString refusal =
            WebEngineRefusal(geteuid(), QProcessEnvironment::systemEnvironment(), arguments);
        if (!refusal.isEmpty()) {
            QTextStream(stderr) << refusal << Qt::endl;
            TWebView::AllowEngine(false);
        }
    }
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
