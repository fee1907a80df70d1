/*
 * The main window: a web view beside a fixed-width green column of terminal buttons. The
 * constructor lays out plain design buttons. The first show creates the globals, covers those
 * buttons with TTerminalButtons, runs the update checks and the text download, and starts Timer1,
 * whose tick either closes the window or runs the logon. Each task button carries a tag that keys
 * a static table of runners; ButtonClick runs one modally and then acts on the connection's
 * status. Button visibility follows the terminal's features and the table, and closing logs out,
 * drops the buttons and releases the globals.
 */
#include "app/Kalvo400Main.h"

#include "platform/ProgressMonitor.h"

#include "accounts/ACPayout.h"
#include "accounts/ACReport.h"
#include "accounts/EnterDeposit.h"
#include "accounts/OpenClientAC.h"
#include "betting/Ledger.h"
#include "betting/PayoutBetWin.h"
#include "betting/ZephynBet.h"
#include "coupon/SelectFixtures.h"
#include "fixturelist/SelPrintFixtures.h"
#include "logon/LogonHttps.h"
#include "logon/UpdateClass.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/AppTextStrings.h"
#include "settings/ApplicationSettings.h"
#include "settings/ParamBaseClass.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"
#include "shift/BetCheck.h"
#include "shift/ReceiptScanner.h"
#include "shift/Shift.h"
#include "shift/ShiftFeatures.h"
#include "shift/ShiftLogoff.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <map>

namespace {

constexpr int PanelWidth = 170;
constexpr int ButtonLeft = 20;
const QColor PanelGreen(0, 128, 0);

// The column's fixed buttons sit this far above the bottom of the design's 616-pixel panel.
constexpr std::array<int, 3> DesignBottomOffsets = {90, 130, 50}; // Login, Settings, Close

// Reads through the installed texts, so it works only after CreateGlobals.
QString T(int n) {
    return Texts().Text(n);
}

// A function-local static, so the table exists at first use. HasTask refills it with the defaults
// whenever it is found empty.
std::map<int, TF_Kalvo400Main::TTaskRunner>& Tasks() {
    static std::map<int, TF_Kalvo400Main::TTaskRunner> tasks;
    return tasks;
}

// Set by SetAutoLogon and consumed by the next LogonStep.
QString AutoUser;
QString AutoPassword;
std::function<void()> LogonShownHook;

// A task whose dialog is created, shown modally and freed.
template <typename TDialog> void RunDialog(QWidget* owner) {
    TDialog dialog(owner);
    Dialogs::RunModal(dialog);
}

void RunLedger(QWidget* owner) {
    TF_Ledger dialog(owner);
    dialog.TerminalIdText = QString::number(Session().TerminalID);
    Dialogs::RunModal(dialog);
}

} // namespace

// The row order must match the index constants: the nine task rows come first, in ButtonTops'
// order, then Login, Settings and Close. The last field is the design button's enabled state, true
// only for those three.
const std::array<TF_Kalvo400Main::TButtonSpec, TF_Kalvo400Main::ButtonCount>& TF_Kalvo400Main::Buttons() {
    static const std::array<TButtonSpec, ButtonCount> specs = {{
        {"btnEnterBet", 5, 4, 1, false},
        {"btnZephyn", 6, 263, 2, false},
        {"btnDeposit", 2, 230, 3, false},
        {"btnWinPayout", 7, 11, 4, false},
        {"btnACPayout", 4, 271, 5, false},
        {"btnOpenNewAC", 1, 240, 6, false},
        {"btnReport", 3, 294, 7, false},
        {"btnLiability", 9, 321, 8, false},
        {"btnViewFixtures", 8, 308, 9, false},
        {"btnLogin", 12, 52, 10, true},
        {"btnSettings", 11, 72, 11, true},
        {"btnClose", 0, 8, 0, true},
    }};
    return specs;
}

// Login and Close get no runner here; BuildButtons wires them to their own handlers.
void TF_Kalvo400Main::RestoreDefaultTasks() {
    // Each task dialog joins this table when it exists; until then its button stays hidden.
    Tasks().clear();
    Tasks()[1] = RunDialog<TF_OpenClientAC>;
    Tasks()[2] = RunDialog<TF_EnterDeposit>;
    Tasks()[3] = RunDialog<TF_GetACReport>;
    Tasks()[4] = RunDialog<TF_ACPayout>;
    Tasks()[5] = RunDialog<TF_SelectFixtures>;
    Tasks()[6] = RunDialog<TF_ZephynBet>;
    Tasks()[7] = RunDialog<TF_PayoutBetWin>;
    Tasks()[8] = RunDialog<TF_SelPrintFixtures>;
    Tasks()[9] = RunLedger;
    Tasks()[11] = RunDialog<TF_ApplicationSettings>;
    Tasks()[ShiftTaskTags[ShiftTask]] = RunDialog<TF_Shift>;
    Tasks()[ShiftTaskTags[BetCheckTask]] = RunDialog<TF_BetCheck>;
}

// An empty runner removes the tag, so that button is hidden at the next layout.
void TF_Kalvo400Main::SetTask(int tag, TTaskRunner runner) {
    if (runner)
        Tasks()[tag] = std::move(runner);
    else
        Tasks().erase(tag);
}

// Because an empty table is refilled here, removing every task restores the defaults rather than
// hiding all buttons.
bool TF_Kalvo400Main::HasTask(int tag) {
    if (Tasks().empty())
        RestoreDefaultTasks();
    return Tasks().count(tag) > 0;
}

void TF_Kalvo400Main::SetAutoLogon(const QString& user, const QString& password) {
    AutoUser = user;
    AutoPassword = password;
}

void TF_Kalvo400Main::SetLogonShownHook(std::function<void()> hook) {
    LogonShownHook = std::move(hook);
}

// Hidden buttons take the current top but do not advance it. With all visible: EnterBet 6, Zephyn
// 46, Deposit 86, WinPayout 136, ACPayout 176, OpenNewAC 216, Report 266, Liability 306,
// ViewFixtures 356. With EnterBet hidden, Zephyn starts at 6.
std::array<int, TF_Kalvo400Main::TaskCount>
TF_Kalvo400Main::ButtonTops(const std::array<bool, TaskCount>& visible) {
    // Gaps after Deposit and Open Account group the column into betting, money and account tasks.
    static constexpr std::array<int, TaskCount> step = {0, 40, 50, 40, 40, 50, 40, 0, 0};
    std::array<int, TaskCount> tops{};
    tops[EnterBet] = 6;
    int t = visible[EnterBet] ? 46 : 6;
    for (int i = Zephyn; i <= Report; ++i) {
        tops[i] = t;
        if (visible[i])
            t += step[i];
    }
    tops[Liability] = t;
    tops[ViewFixtures] = visible[Liability] ? t + 50 : t;
    return tops;
}

TF_Kalvo400Main::TF_Kalvo400Main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("F_Kalvo400Main"));
    auto* client = new QWidget(this);
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    panMain = new QWidget(client);
    panMain->setObjectName(QStringLiteral("panMain"));
    auto* mainLayout = new QHBoxLayout(panMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // The browser engine itself starts on the first navigation, after the logon, so the window and the
    // logon dialog come up at once.
    WebBrowserMain = new TWebView(panMain);
    WebBrowserMain->setObjectName(QStringLiteral("WebBrowserMain"));
    mainLayout->addWidget(WebBrowserMain);
    panRight = new QWidget(client);
    panRight->setObjectName(QStringLiteral("panRight"));
    panRight->setFixedWidth(PanelWidth);
    panRight->setAutoFillBackground(true);
    row->addWidget(panMain, 1);
    row->addWidget(panRight);
    setCentralWidget(client);
    resize(914, 616);

    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QPushButton(panRight);
        b->setObjectName(QString::fromLatin1(Buttons()[i].Name) + QStringLiteral("Design"));
        b->setProperty("Tag", Buttons()[i].Tag);
        b->setEnabled(Buttons()[i].DesignEnabled);
        b->setGeometry(ButtonLeft, 6, TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight);
        DesignButtons[i] = b;
    }
    for (int i = 0; i < ShiftTaskCount; ++i) {
        auto* b = new QPushButton(panRight);
        b->setObjectName(QStringLiteral("btnShiftTask%1Design").arg(i));
        b->setEnabled(false);
        b->setGeometry(ButtonLeft, 6, TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight);
        FShiftDesignButtons[i] = b;
    }
    // The filter watches the whole application and passes each scanned receipt to ReceiptScanned.
    qApp->installEventFilter(new TReceiptScanner(this, [this](const QString& receipt) { ReceiptScanned(receipt); }));
    // In the 616-pixel design this puts Login at 526, Settings at 486 and Close at 566.
    DesignButtons[Login]->move(ButtonLeft, 616 - DesignBottomOffsets[0]);
    DesignButtons[Settings]->move(ButtonLeft, 616 - DesignBottomOffsets[1]);
    DesignButtons[Close]->move(ButtonLeft, 616 - DesignBottomOffsets[2]);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // FormShow starts the timer; each tick is one step of the close delay, the close itself or the
    // logon.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_Kalvo400Main::Timer1Timer);
}

// A window shown but never closed still logs out and releases the globals here.
TF_Kalvo400Main::~TF_Kalvo400Main() {
    if (FShown && !FClosed)
        FormClose();
    // The loading window is ours as its owner but held by the process-wide slot: free it from there
    // before the children go, so the slot never points at a deleted window.
    if (HasProgressMonitor() && ProgressMonitor().parent() == this)
        InstallProgressMonitor(nullptr);
}

// Returns null for an unknown tag, and also before BuildButtons has run.
TTerminalButton* TF_Kalvo400Main::ButtonByTag(int tag) const {
    for (int i = 0; i < ButtonCount; ++i)
        if (Buttons()[i].Tag == tag)
            return FButtons[i];
    return nullptr;
}

void TF_Kalvo400Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// The URL list is loaded first because the application name, CA file and timeout come from it.
// Settings, texts and the printer configuration are keyed by that name, and the connection is
// installed last with its options. A timeout that is not positive keeps the default.
void TF_Kalvo400Main::CreateGlobals() {
    auto urls = std::make_unique<TUrlList>();
    urls->Load();
    const QString appName = urls->ApplicationName();
    TConnectionOptions options;
    options.CaFile = urls->CaFile();
    if (urls->TimeoutSeconds() > 0)
        options.StallTimeoutSeconds = urls->TimeoutSeconds();
    InstallUrlList(std::move(urls));
    SetApplicationName(appName);
    Dialogs::SetTitle(appName);
    InstallTermSettings(std::make_unique<TRegistryTermApp>(appName));
    InstallTexts(std::make_unique<TAppTextStrings>(appName));
    // The printer choice lists the ESC/POS printer before any receipt has been printed.
    TRegistryPrinterCfg printer(appName);
    Printers::SetEscPosTarget(printer.EscPosPrinter());
    printer.ChoosePrinterIfNone();
    auto connection = std::make_unique<THttpBaseConnection>();
    connection->SetOptions(options);
    InstallConnection(std::move(connection));
}

bool TF_Kalvo400Main::BuildButtons() {
    // Without the faces every button would report the loss and the logon would still follow; one
    // message and a clean close is all the operator needs.
    if (TTerminalButton::FacesMissing()) {
        Dialogs::ShowMessage(QString::fromLatin1(TTerminalButton::MissingFaceText));
        return false;
    }
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    for (int i = 0; i < ButtonCount; ++i) {
        QPushButton* source = DesignButtons[i];
        FButtons[i] = new TTerminalButton(this, source, source->y(), colour, Buttons()[i].Tag);
        FButtons[i]->setObjectName(QString::fromLatin1(Buttons()[i].Name));
        const int tag = Buttons()[i].Tag;
        if (i == Login)
            FButtons[i]->setClick([this] { btnLoginClick(); });
        else if (i == Close)
            FButtons[i]->setClick([this] { btnCloseClick(); });
        else
            FButtons[i]->setClick([this, tag] { ButtonClick(tag); });
    }
    static constexpr std::array<const char*, ShiftTaskCount> shiftNames = {"btnShift", "btnBetCheck"};
    for (int i = 0; i < ShiftTaskCount; ++i) {
        const int tag = ShiftTaskTags[i];
        FShiftButtons[i] = new TTerminalButton(this, FShiftDesignButtons[i], 6, colour, tag);
        FShiftButtons[i]->setObjectName(QLatin1String(shiftNames[i]));
        FShiftButtons[i]->setClick([this, tag] { ButtonClick(tag); });
    }
    LayoutButtons(false);
    // A panel not yet laid out counts as the 616-pixel design, giving bottom distances of 90, 130
    // and 50, which resizeEvent keeps.
    const int height = panRight->height() > 0 ? panRight->height() : 616;
    FBottomDistance = {height - FButtons[Login]->getTop(), height - FButtons[Settings]->getTop(),
                       height - FButtons[Close]->getTop()};
    return true;
}

void TF_Kalvo400Main::CaptionButtons() {
    for (int i = 0; i < ButtonCount; ++i)
        if (FButtons[i])
            FButtons[i]->setCaption(T(Buttons()[i].TextNo));
    for (int i = 0; i < ShiftTaskCount; ++i)
        if (FShiftButtons[i])
            FShiftButtons[i]->setCaption(T(i == ShiftTask ? 530 : 556));
}

// The title is worded by the texts too, so it changes language with them after a logon.
void TF_Kalvo400Main::CaptionTitle() {
    // The shop suffix is rebuilt only while logged in; otherwise the stored suffix is reused as it
    // stands.
    FTitle = T(50) + QStringLiteral(" V ") + FVersionText;
    if (FLoggedIn)
        FLoggedInSuffix = QStringLiteral(" - ") + T(450) + u' ' + Session().ShopName;
    setWindowTitle(FTitle + FLoggedInSuffix);
    if (HasProgressMonitor())
        ProgressMonitor().SetWording(T(468), T(469));
}

// Every path ends with Timer1 running, so closing or logging on happens on its first tick. A
// missing button face, an update, a failed text download or an exception each set FCloseRequested
// instead of closing at once.
void TF_Kalvo400Main::FormShow() {
    FLastUpdateCheck = QDateTime::currentDateTime();
    QPalette pal = panRight->palette();
    pal.setColor(QPalette::Window, PanelGreen);
    panRight->setPalette(pal);
    FLoggedIn = false;
    FLoggedInSuffix.clear();
    try {
        CreateGlobals();
        if (!BuildButtons()) {
            FCloseRequested = true;
            Timer1->start();
            return;
        }
        Session().StringVersion = Texts().StoredVersion();
        FCloseRequested = RunUpdateChecks(true);
        FVersionText = Session().AppVersionText().trimmed();
        if (Texts().NeedsDownload() &&
            Texts().Download(std::nullopt, 1) == TAppTextStrings::TDownloadResult::Failed)
            FCloseRequested = true;
        CaptionButtons();
        CaptionTitle();
        move(25, 25);
    } catch (const std::exception& e) {
        Dialogs::ShowMessage(QString::fromUtf8(e.what()) +
                             QStringLiteral(", Sorry the program has to close..."));
        FCloseRequested = true;
    }
    Timer1->start();
    Dialogs::ProcessMessages(1);
}

bool TF_Kalvo400Main::RunUpdateChecks(bool setVersion) {
    // The program folder's installation first: when it updates, the terminal must close for it. It is
    // read from there and not from the working folder, so the same installation reports the same version
    // however it was started.
    TUpdateClass current{ProgramFolder()};
    // Only a check that ran on the program folder asks for a close; the data folder's check is
    // tried only when it did not, and its result is ignored.
    const bool ran = current.Check();
    if (setVersion)
        Session().AppVersion.SetValue(current.InstalledVersion());
    if (!ran) {
        TUpdateClass data(ProgramFolder() + UrlList().Value(QStringLiteral("XDataName")) + u'/');
        data.Check();
    }
    return ran;
}

void TF_Kalvo400Main::Timer1Timer() {
    Dialogs::ProcessMessages(1);
    if (FCloseDelay > 0) {
        --FCloseDelay;
        return;
    }
    // The timer stops before LogonStep opens its modal dialog, so no further tick starts a second
    // logon while it is open.
    Timer1->stop();
    if (FCloseRequested) {
        close();
    } else if (FLogonPending) {
        if (!LogonStep())
            RequestClose();
    }
    Dialogs::ProcessMessages(1);
}

// With no delay, the next tick, about one second later, closes the window.
void TF_Kalvo400Main::RequestClose() {
    hide();
    FCloseDelay = 0;
    FCloseRequested = true;
    Timer1->start();
}

// While the dialog runs, every task button is disabled. A logon counts only when the dialog is
// accepted and the session holds a positive LoginID. The method returns false only when no logon
// took place.
bool TF_Kalvo400Main::LogonStep() {
    FLogonPending = false;
    FLoginId = 0;
    FLoggedIn = false;
    LayoutButtons(false);
    {
        TF_LogonHttps dialog(this, FVersionText);
        if (!AutoUser.isEmpty()) {
            // Used once: a refused automatic logon must not repeat itself.
            const QString user = std::exchange(AutoUser, QString());
            const QString password = std::exchange(AutoPassword, QString());
            // The timer has the dialog as its context, so the fill-in is dropped if the dialog is
            // gone before 300 ms.
            QTimer::singleShot(300, &dialog, [&dialog, user, password] {
                dialog.edUserName->setText(user);
                dialog.edPassw->setText(password);
                if (dialog.LogonButton())
                    dialog.LogonButton()->Click();
            });
        }
        if (LogonShownHook)
            QTimer::singleShot(0, &dialog, [] { LogonShownHook(); });
        const int result = Dialogs::RunModal(dialog);
        if (result == QDialog::Accepted && Session().LoginID > 0) {
            FLoginId = Session().LoginID;
            FLoggedIn = true;
            TermSettings().SetTeleAreaIntl(Session().EUMEMBER);
            CaptionTitle();
            LayoutButtons(true);
        }
    }
    if (!FLoggedIn)
        return false;
    // The close is already requested here, so returning true keeps the timer's caller from
    // requesting it a second time.
    if (!Connection().IsActivated()) {
        Dialogs::ShowMessage(T(394));
        RequestClose();
        return true;
    }
    bool recaption = false;
    // recaption is set when the download changed the texts, and the captions are then reworded in
    // the new language.
    Texts().Download(Session().StringVersion, Session().REGIONID, &recaption);
    if (recaption) {
        CaptionButtons();
        CaptionTitle();
    }
    TParamBaseClass().DownloadAndStore();
    ShowMainPage();
    LayoutButtons(true);
    return true;
}

// Nothing is sent when not logged in or when no LOGOUT address is configured. FLoggedIn is cleared
// before the call, so a repeated call sends nothing.
void TF_Kalvo400Main::LogoutStep() {
    if (!FLoggedIn || FLoginId == 0)
        return;
    if (UrlList().Value(QStringLiteral("LOGOUT")).trimmed().isEmpty())
        return;
    FLoggedIn = false;
    Connection().Logout(UrlList().URL(QStringLiteral("LOGOUT")), FLoginId);
}

// The order is the URL list's address, then text 268, then about:blank.
QString TF_Kalvo400Main::MainPageAddress() const {
    QString address = UrlList().MainPageAddress();
    if (address.isEmpty()) {
        address = T(268);
        // The placeholder of a text the server never sent is no address.
        if (address == QLatin1String(TAppTextStrings::MissingText))
            address.clear();
    }
    return address.isEmpty() ? QStringLiteral("about:blank") : address;
}

void TF_Kalvo400Main::ShowMainPage() {
    WebBrowserMain->Navigate(MainPageAddress());
}

// Does nothing before BuildButtons. A task shows when its feature is not set and its tag has a
// runner. Shift buttons begin 50 below the lowest visible task, at 406 with every task shown.
// Login, Settings and Close stay enabled, so the operator can still log on or close while the
// tasks are disabled.
void TF_Kalvo400Main::LayoutButtons(bool enabled) {
    if (!FButtons[EnterBet])
        return;
    std::array<bool, TaskCount> visible{};
    for (int i = 0; i < TaskCount; ++i)
        visible[i] = !TermSettings().IsFeatureSet(Buttons()[i].Feature) && HasTask(Buttons()[i].Tag);
    const std::array<int, TaskCount> tops = ButtonTops(visible);
    for (int i = 0; i < TaskCount; ++i) {
        FButtons[i]->setVisible(visible[i]);
        FButtons[i]->setTop(tops[i]);
        FButtons[i]->setEnabled(enabled);
    }
    int below = 6;
    for (int i = 0; i < TaskCount; ++i)
        if (visible[i])
            below = std::max(below, tops[i] + 50);
    LayoutShiftButtons(enabled, below);
    FButtons[Login]->setVisible(!TermSettings().IsFeatureSet(10));
    FButtons[Settings]->setVisible(!TermSettings().IsFeatureSet(11) && HasTask(Buttons()[Settings].Tag));
    for (int i : {Login, Settings, Close})
        FButtons[i]->setEnabled(true);
}

void TF_Kalvo400Main::LayoutShiftButtons(bool enabled, int firstTop) {
    static constexpr std::array<int, ShiftTaskCount> features = {ShiftFeature::Shift, ShiftFeature::BetCheck};
    int top = firstTop;
    for (int i = 0; i < ShiftTaskCount; ++i) {
        if (!FShiftButtons[i])
            continue;
        // These feature checks have the opposite sense to the task buttons: a shift button shows
        // only when its feature is offered. Shown buttons are stacked 40 apart.
        const bool shown = TermSettings().IsFeatureOffered(features[i]) && HasTask(ShiftTaskTags[i]);
        FShiftButtons[i]->setVisible(shown);
        FShiftButtons[i]->setTop(top);
        FShiftButtons[i]->setEnabled(enabled);
        if (shown)
            top += 40;
    }
}

// The receipt is ignored unless an operator is logged on and the bet-check button can be pressed.
// The runner is swapped for one that starts with the receipt, then restored, so the click still
// gets ButtonClick's status and update checks.
void TF_Kalvo400Main::ReceiptScanned(const QString& receipt) {
    const TTerminalButton* betCheck = FShiftButtons[BetCheckTask];
    if (!FLoggedIn || !betCheck || !betCheck->isVisible() || !betCheck->getEnabled() ||
        !TermSettings().IsFeatureOffered(ShiftFeature::Scanner))
        return;
    const TTaskRunner previous = Tasks()[ShiftTaskTags[BetCheckTask]];
    SetTask(ShiftTaskTags[BetCheckTask], [receipt](QWidget* owner) {
        TF_BetCheck dialog(owner);
        dialog.StartWith(receipt);
        Dialogs::RunModal(dialog);
    });
    ButtonClick(ShiftTaskTags[BetCheckTask]);
    SetTask(ShiftTaskTags[BetCheckTask], previous);
}

// Keeps Login, Settings and Close at their distances from the bottom: a panel grown from 616 to
// 716 moves Login from 526 to 626.
void TF_Kalvo400Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!FButtons[Close])
        return;
    const int height = panRight->height();
    FButtons[Login]->setTop(height - FBottomDistance[0]);
    FButtons[Settings]->setTop(height - FBottomDistance[1]);
    FButtons[Close]->setTop(height - FBottomDistance[2]);
}

void TF_Kalvo400Main::ButtonClick(int tag) {
    auto it = Tasks().find(tag);
    if (it == Tasks().end())
        return;
    const TTaskRunner runner = it->second; // the runner may change the table
    runner(this);
    if (TTerminalButton::FacesMissing()) {
        RequestClose(); // the dialog has told the operator already
        return;
    }
    // Status 103 shows a message and leaves the task buttons disabled. Status 1108 only shows a
    // message before the update check continues.
    const int status = Connection().StatusCode();
    if (status == 103) {
        Dialogs::ShowMessage(T(425));
        LayoutButtons(false);
        return;
    }
    if (status == 1108)
        Dialogs::ShowMessage(T(384));
    // Close and Settings skip the daily update check.
    if (tag == 0 || tag == 11)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // At most one update check runs per 86,400 seconds, counted from the first show or the last
    // check.
    if (FLastUpdateCheck.secsTo(now) > 24 * 60 * 60) {
        FLastUpdateCheck = now;
        FCloseRequested = RunUpdateChecks(false);
        // The timer stands still while logged on; it must run to act on the request.
        if (FCloseRequested)
            Timer1->start();
    }
}

void TF_Kalvo400Main::btnLoginClick() {
    if (FLoggedIn)
        AskAboutOpenShift(this);
    LogoutStep();
    // The result is ignored: a refused logon leaves only the fixed buttons enabled.
    LogonStep();
}

void TF_Kalvo400Main::btnCloseClick() {
    close();
}

void TF_Kalvo400Main::closeEvent(QCloseEvent* event) {
    if (!FClosed)
        FormClose();
    QMainWindow::closeEvent(event);
    // Closed is emitted after FormClose, so the globals are already released when the signal's
    // receivers run.
    emit Closed();
}

void TF_Kalvo400Main::FormClose() {
    // Setting the flag first makes the destructor and any later close event skip a second release.
    FClosed = true;
    Timer1->stop();
    // Either object may be missing when CreateGlobals stopped partway, so both are tested before
    // the logout reaches them.
    if (HasUrlList() && HasConnection())
        LogoutStep();
    for (TTerminalButton*& button : FButtons) {
        if (button) {
            button->hide();
            button->deleteLater(); // a Close button's own click may be what closes the window
        }
        // Null pointers make resizeEvent and LayoutButtons return early, since both test a button
        // before they reach the globals that are released next.
        button = nullptr;
    }
    ReleaseGlobals();
}
