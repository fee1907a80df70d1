/*
 * Runs the operator logon dialog. The constructor lays out fixed-size widgets. The first show
 * fills in their texts, wraps the two push buttons in terminal buttons and prefills the stored
 * user name. A Login press runs btnLogonClick, then Attempt, then AttemptUnguarded, which sends
 * the logon and reads STATUS and ERRCODE from the reply. Every way out passes through done(),
 * which removes the terminal buttons, stores the user name only after a zero STATUS and empties
 * the password.
 */
#include "logon/LogonHttps.h"

#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// Creates a widget owned by parent, so Qt deletes it with the dialog; positions are absolute,
// matching the fixed dialog size.
template <typename W> W* Make(QWidget* parent, const char* name, const QRect& geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

TF_LogonHttps::TF_LogonHttps(QWidget* owner, const QString& versionText)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FVersionText(versionText) {
    setObjectName(QStringLiteral("F_LogonHttps"));
    setFixedSize(460, 300);
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    setFont(big);

    labInfotext = Make<QLabel>(this, "labInfotext", {10, 10, 440, 40});
    labInfotext->setAlignment(Qt::AlignCenter);
    labInfotext->setWordWrap(true);
    labName = Make<QLabel>(this, "labName", {20, 64, 130, 34});
    // Tag pairs each label with its edit (1 user name, 2 password); eventFilter reads it so a
    // click on either focuses the edit.
    labName->setProperty("Tag", 1);
    edUserName = Make<QLineEdit>(this, "edUserName", {160, 64, 270, 34});
    edUserName->setProperty("Tag", 1);
    edUserName->setMaxLength(25);
    labPassw = Make<QLabel>(this, "labPassw", {20, 110, 130, 34});
    labPassw->setProperty("Tag", 2);
    edPassw = Make<QLineEdit>(this, "edPassw", {160, 110, 270, 34});
    edPassw->setProperty("Tag", 2);
    edPassw->setMaxLength(25);
    edPassw->setEchoMode(QLineEdit::Password);
    cbShowLastLogin = Make<QCheckBox>(this, "cbShowLastLogin", {160, 154, 270, 30});
    cbShowLastLogin->setText(T(467));
    cbShowLastLogin->setChecked(true);
    btnLogon = Make<QPushButton>(this, "btnLogon", {70, 210, 150, 50});
    btnLogon->setEnabled(false);
    btnExit = Make<QPushButton>(this, "btnExit", {240, 210, 150, 50});
    labLoginWelcome = Make<QLabel>(this, "labLoginWelcome", {10, 268, 440, 24});

    // Mouse presses and Tab/Enter keys on these four widgets reach eventFilter before the widgets
    // themselves.
    for (QWidget* w : {static_cast<QWidget*>(labName), static_cast<QWidget*>(labPassw),
                       static_cast<QWidget*>(edUserName), static_cast<QWidget*>(edPassw)})
        w->installEventFilter(this);
    connect(edUserName, &QLineEdit::textChanged, this, &TF_LogonHttps::UpdateLogonEnabled);
    connect(edPassw, &QLineEdit::textChanged, this, &TF_LogonHttps::UpdateLogonEnabled);
    connect(cbShowLastLogin, &QCheckBox::clicked, this,
            [this](bool checked) { TermSettings().SetShowLastLogin(checked); });
}

TF_LogonHttps::~TF_LogonHttps() = default;

void TF_LogonHttps::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow creates the terminal buttons, so it must run once; a second run would create a
    // second pair.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TF_LogonHttps::FormShow() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    Dialogs::ProcessMessages(1);
    setWindowTitle(T(417) + QStringLiteral(", Ver. ") + FVersionText);
    labInfotext->setText(T(342));
    labName->setText(T(47));
    labPassw->setText(T(46));
    btnLogon->setText(T(52));
    btnExit->setText(T(1));
    // The terminal buttons carry the clicks for btnLogon and btnExit; the handlers set next are
    // how a press reaches btnLogonClick and btnExitClick.
    FLogon = new TTerminalButton(this, btnLogon, colour, 52, false, true);
    FExit = new TTerminalButton(this, btnExit, colour, 0, false, true);
    FLogon->setClick([this] { btnLogonClick(); });
    FExit->setClick([this] { btnExitClick(); });
    edPassw->clear();
    cbShowLastLogin->setChecked(TermSettings().ShowLastLogin());

    const QString user = TermSettings().UserName();
    // With a stored name only the password is left to type; otherwise the edit and the settings
    // both get the text Username.
    if (!user.isEmpty()) {
        edUserName->setText(user);
        edPassw->setFocus();
    } else {
        edUserName->setText(QStringLiteral("Username"));
        edUserName->setFocus();
        TermSettings().SetUserName(QStringLiteral("Username"));
    }
    // The password was just cleared, so Login starts disabled until one is typed.
    UpdateLogonEnabled();
}

void TF_LogonHttps::UpdateLogonEnabled() {
    // FLogon is null before the first show and after DestroyButtons, while textChanged can still
    // fire, for example when done() clears the password.
    if (FLogon)
        FLogon->setEnabled(!edUserName->text().isEmpty() && !edPassw->text().isEmpty());
}

bool TF_LogonHttps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        UpdateLogonEnabled();
        const int tag = watched->property("Tag").toInt();
        if (tag == 1)
            edUserName->setFocus();
        else if (tag == 2)
            edPassw->setFocus();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab moves from user name to password to Login and is consumed so Qt's own focus chain
        // does not move as well.
        if (key == Qt::Key_Tab) {
            if (watched == edPassw && FLogon)
                FLogon->setFocus();
            else if (watched == edUserName)
                edPassw->setFocus();
            return true;
        }
        // Return and Enter in any filtered widget act as a Login press and never reach the edits.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (FLogon)
                FLogon->Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_LogonHttps::btnLogonClick() {
    // Resets the caption that a confirmed forced logon below changes to text 427.
    FLogon->setCaption(T(52));
    if (!Attempt())
        return;
    TAgentBaseData& session = Session();
    // ForceLogin was sent with this attempt. If it is set after the reply, the operator confirms:
    // yes keeps it set so the next press sends a forced logon, no clears it. Either way the dialog
    // stays open.
    if (session.ForceLogin) {
        if (Dialogs::Confirm(T(426)))
            FLogon->setCaption(T(427));
        else
            session.ForceLogin = false;
        return;
    }
    if (cbShowLastLogin->isChecked()) {
        // Login is disabled while the last-login message is up so no second attempt can start.
        FLogon->setEnabled(false);
        Dialogs::ProcessMessages(1);
        Dialogs::ShowMessage(QStringLiteral("%1\r\n%2: %3").arg(T(401), T(402), session.LastLogin));
    }
    FLoggedOn = true;
    done(QDialog::Accepted);
}

void TF_LogonHttps::btnExitClick() {
    if (FLoggedOn) {
        done(QDialog::Accepted);
        return;
    }
    // A status of -1 keeps done() from storing the typed user name when the operator gives up.
    FAttemptStatus = -1;
    done(QDialog::Rejected);
}

void TF_LogonHttps::reject() {
    // Escape and other rejects follow the Exit rules, so a logged-on dialog still returns
    // Accepted.
    btnExitClick();
}

bool TF_LogonHttps::Attempt() {
    // A std::exception from the request or the reply handling ends only this attempt; the dialog
    // stays open.
    try {
        return AttemptUnguarded();
    } catch (const std::exception& e) {
        Dialogs::ShowMessage(QStringLiteral("Exception in User Authentication: ") +
                             QString::fromUtf8(e.what()));
        return false;
    }
}

bool TF_LogonHttps::AttemptUnguarded() {
    THttpBaseConnection& connection = Connection();
    const QString url = UrlList().URL(QStringLiteral("LOGIN")).trimmed();
    bool requestOk = false;
    // Emptiness is checked on the raw LOGIN entry, while the trimmed URL built from it is what
    // gets sent.
    if (UrlList().Value(QStringLiteral("LOGIN")).trimmed().isEmpty()) {
        Dialogs::ShowMessage(QStringLiteral("Unable to find URL."));
    } else {
        connection.Logon(url, edUserName->text(), edPassw->text(), Session().ForceLogin);
        requestOk = connection.StatusCode() == 0;
        if (requestOk) {
            const QString status = connection.ReplyList().Value(QStringLiteral("STATUS"));
            // A missing or non-numeric STATUS becomes 9999, so done() will not store the user
            // name; only 0 does.
            FAttemptStatus = status.isEmpty() ? 9999 : StrToIntDef(status, 9999);
        } else {
            Dialogs::ShowMessage(T(384));
        }
    }
    // A request that got no usable reply ends with the generic logon-failure text after any
    // specific message.
    if (!requestOk) {
        FLoggedOn = false;
        FMessage = T(13);
        Dialogs::ShowMessage(FMessage);
        edPassw->clear();
        return false;
    }

    const TBaseStringList& reply = connection.ReplyList();
    // A missing or unreadable ERRCODE counts as 99, a refusal; only 0 is success.
    const int errCode = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 99);
    if (errCode == 0)
        return true;
    bool closeAfter = false;
    if (errCode == 1201) {
        FMessage = T(13);
        edPassw->clear();
    } else if (errCode == 1202) {
        closeAfter = true;
        FMessage = reply.Value(QStringLiteral("ERRMSG"));
        if (FMessage.isEmpty())
            FMessage = QString::fromLatin1(OutdatedText);
    } else {
        // Any other refusal: the server's own words when it gave some, else the logon failure text.
        FMessage = reply.Value(QStringLiteral("ERRMSG"));
        if (FMessage.isEmpty())
            FMessage = T(13);
    }
    Dialogs::ShowMessage(FMessage);
    // The session record is emptied on every refusal so no identity numbers from this reply stay
    // behind.
    Session().Clear();
    if (closeAfter)
        done(QDialog::Rejected);
    return false;
}

void TF_LogonHttps::DestroyButtons() {
    // Closing is reached from a button's own click, so they go once that click has returned.
    for (TTerminalButton* button : {FLogon, FExit}) {
        if (button) {
            button->hide();
            button->deleteLater();
        }
    }
    FLogon = nullptr;
    FExit = nullptr;
}

void TF_LogonHttps::done(int result) {
    // Every close path ends here: buttons removed, user name stored only after STATUS 0, password
    // edit emptied whatever the result.
    DestroyButtons();
    if (FAttemptStatus == 0)
        TermSettings().SetUserName(edUserName->text());
    edPassw->clear();
    QDialog::done(result);
}
