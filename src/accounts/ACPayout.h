#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTerminalButton;
class TWebView;

// Pays money out of a client account against the 8-letter request code the client was given, and the
// receipt code sent to the client's phone; without the receipt code the payout can be forced with a
// written reason. The dialog also shows the payout page of the server.
class TF_ACPayout : public QDialog {
    Q_OBJECT
public:
    // Closed with the Close button; the other ways out close it as cancelled.
    static constexpr int ResultAbort = 3;
    static constexpr int RequestCodeLength = 8;

    explicit TF_ACPayout(QWidget* owner = nullptr);
    ~TF_ACPayout() override;

    void btnReqCodeClick();
    void btnReceiptCodeClick();
    void btnForceClick();
    void btnCloseClick();

    TTerminalButton* ReqCodeButton() const { return FReqCodeButton; }
    TTerminalButton* ReceiptCodeButton() const { return FReceiptCodeButton; }
    TTerminalButton* ForceButton() const { return FForceButton; }
    TTerminalButton* CloseButton() const { return FCloseButton; }

    // The server hands the payout page's address, signed for the session, as this text parameter.
    static constexpr int PageAddressParam = 41;
    // The payout page: the script's plain address with the terminal and the operator.
    static QString PayoutPageAddress();
    // The reason as the memo holds it: every line followed by CR LF.
    QString CommentText() const;

    int MinCommentLen = 0;
    int ReceiptCodeLen = 0;
    QString PayoutRequestId;
    QString LastErrCode;
    QString LastErrMsg;

    TWebView* CppWebBrowser1 = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* labReqCode = nullptr;
    QLineEdit* edReqCode = nullptr;
    QPushButton* btnReqCode = nullptr;
    QLabel* labPromptAmount = nullptr;
    QLabel* labAmount = nullptr;
    QLabel* labPromptCharge = nullptr;
    QLabel* labCharge = nullptr;
    QLabel* labPromptTotal = nullptr;
    QLabel* labTotal = nullptr;
    QLabel* labReceiptCode = nullptr;
    QLineEdit* edReceiptCode = nullptr;
    QPushButton* btnReceiptCode = nullptr;
    QLabel* labForce = nullptr;
    QPlainTextEdit* memForce = nullptr;
    QPushButton* btnForce = nullptr;
    QLabel* labStatus = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    QString LoadParameters();
    void SwitchReceiptCode(bool on);
    void SwitchRequestCode(bool on);
    void SwitchComment(bool on);
    void ReqCodeChanged();
    void ReceiptCodeChanged();
    void SubmitRequestCode();
    void ShowAmounts();
    bool CompletePayout(const QString& message);
    void ShowStatus(const QString& text);

    TTerminalButton* FReqCodeButton = nullptr;
    TTerminalButton* FReceiptCodeButton = nullptr;
    TTerminalButton* FForceButton = nullptr;
    TTerminalButton* FCloseButton = nullptr;
    bool FShown = false;
};

// Asks the operator to confirm a forced payout and sends it with its reason.
class TF_ForcePayout : public QDialog {
    Q_OBJECT
public:
    TF_ForcePayout(const QString& comment, const QString& payoutRequestId, QWidget* owner = nullptr);
    ~TF_ForcePayout() override;

    void btnOkClick();
    void btnCancelClick();

    TTerminalButton* OkButton() const { return FOkButton; }
    TTerminalButton* CancelButton() const { return FCancelButton; }

    // The query of the forced payout: every value percent-encoded, so no reason can add a parameter.
    static QString ForceQuery(const QString& comment, const QString& payoutRequestId);

    QString Comment;
    QString PayoutRequestId;

    QPlainTextEdit* memForceInfo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTerminalButton* FOkButton = nullptr;
    TTerminalButton* FCancelButton = nullptr;
    bool FShown = false;
};
