/*
 * Shift dialog. On the first show it translates its captions, covers its push buttons with
 * terminal buttons and loads the counter's state from SHIFTSTATE; that state decides which
 * controls are visible. Opening a shift, moving cash and closing each go through their own
 * TSafeRequest, so a retry of unchanged input keeps its RND. After success the state is reloaded,
 * or, on close, the report from the reply is printed and the dialog ends. Spin boxes in the
 * denomination table add up into the float or counted field. done frees the cover buttons, and the
 * next show rebuilds them.
 */
#include "shift/Shift.h"

#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "shift/ShiftReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// Whole cents of an amount as the server writes it ("12.50").
qint64 Cents(const QString& text) {
    // qRound64 keeps float error from losing a cent: "0.29" times 100 is just under 29 and still
    // rounds to 29, and "12.50" gives 1250.
    return qRound64(TolerantStrToFloat(text) * 100.0);
}

QString Amount(qint64 cents) {
    // For example, 1250 gives "12.50" and 5 gives "0.05".
    return QString::asprintf("%lld.%02lld", cents / 100, cents % 100);
}

} // namespace

TF_Shift::TF_Shift(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Shift"));
    BuildControls();
}

TF_Shift::~TF_Shift() {
    FreeButtons();
}

void TF_Shift::BuildControls() {
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Each push button's click is connected here, and CoverButtons later routes the cover button's
    // click to the same handler.
    auto button = [this](const char* name, const char* caption, void (TF_Shift::*handler)()) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    labState = label("labState", "");
    sgDenominations = new QTableWidget(0, 2, this);
    sgDenominations->setObjectName(QStringLiteral("sgDenominations"));
    sgDenominations->verticalHeader()->hide();
    sgDenominations->horizontalHeader()->setStretchLastSection(true);
    edFloat = edit("edFloat");
    edAmount = edit("edAmount");
    edReason = edit("edReason");
    edCounted = edit("edCounted");
    edComment = edit("edComment");
    btnOpenShift = button("btnOpenShift", "Open Shift", &TF_Shift::btnOpenShiftClick);
    btnCashIn = button("btnCashIn", "Cash In", &TF_Shift::btnCashInClick);
    btnCashOut = button("btnCashOut", "Cash Out", &TF_Shift::btnCashOutClick);
    btnCloseShift = button("btnCloseShift", "Close Shift", &TF_Shift::btnCloseShiftClick);
    btnCancel = button("btnCancel", "Cancel", &TF_Shift::btnCancelClick);

    auto* labFloat = label("labFloat", "Float:");
    auto* labAmount = label("labAmount", "Amount:");
    auto* labReason = label("labReason", "Reason:");
    auto* labCounted = label("labCounted", "Counted:");
    auto* labComment = label("labComment", "Comment:");
    auto* fields = new QGridLayout;
    fields->addWidget(labFloat, 0, 0);
    fields->addWidget(edFloat, 0, 1);
    fields->addWidget(btnOpenShift, 0, 2);
    fields->addWidget(labAmount, 1, 0);
    fields->addWidget(edAmount, 1, 1);
    fields->addWidget(labReason, 2, 0);
    fields->addWidget(edReason, 2, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(btnCashIn);
    moves->addWidget(btnCashOut);
    fields->addLayout(moves, 2, 2);
    fields->addWidget(labCounted, 3, 0);
    fields->addWidget(edCounted, 3, 1);
    fields->addWidget(labComment, 4, 0);
    fields->addWidget(edComment, 4, 1);
    fields->addWidget(btnCloseShift, 4, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labState);
    layout->addWidget(sgDenominations, 1);
    layout->addLayout(fields);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    // These are the two control groups ShowState switches between: the first without an open
    // shift, the second with one.
    FOpenControls = {labFloat, edFloat, btnOpenShift};
    FShiftControls = {labAmount, edAmount, labReason, edReason, btnCashIn,  btnCashOut,
                      labCounted, edCounted, labComment, edComment, btnCloseShift};
    resize(560, 620);
}

void TF_Shift::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FButtons[0] is null on the first show and again after done freed the buttons, so a reopened
    // dialog translates, covers and loads its state afresh.
    if (!FButtons[0])
        FormShow();
}

void TF_Shift::FormShow() {
    setWindowTitle(T(530));
    // The labels are found by the object names given in BuildControls, so renaming one there
    // leaves findChild returning null here.
    for (auto [name, text] : {std::pair{"labFloat", 531}, std::pair{"labAmount", 533}, std::pair{"labReason", 534},
                              std::pair{"labCounted", 537}, std::pair{"labComment", 538}})
        findChild<QLabel*>(QLatin1String(name))->setText(T(text));
    btnOpenShift->setText(T(532));
    btnCashIn->setText(T(535));
    btnCashOut->setText(T(536));
    btnCloseShift->setText(T(539));
    btnCancel->setText(T(3));
    sgDenominations->setHorizontalHeaderLabels({T(573), T(574)});
    CoverButtons();
    if (LoadState())
        ShowState();
}

void TF_Shift::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    QPushButton* sources[] = {btnOpenShift, btnCashIn, btnCashOut, btnCloseShift, btnCancel};
    // The arrays run in parallel, so index i ties a source button, its handler and its text
    // together. The order also fixes the accessors: 0 open, 1 cash in, 2 cash out, 3 close and 4
    // cancel.
    void (TF_Shift::*handlers[])() = {&TF_Shift::btnOpenShiftClick, &TF_Shift::btnCashInClick,
                                      &TF_Shift::btnCashOutClick, &TF_Shift::btnCloseShiftClick,
                                      &TF_Shift::btnCancelClick};
    const int texts[] = {532, 535, 536, 539, 3};
    for (int i = 0; i < 5; ++i) {
        FButtons[i] = new TTerminalButton(this, sources[i], colour, texts[i], false, true);
        FButtons[i]->setClick([this, handler = handlers[i]] { (this->*handler)(); });
    }
}

void TF_Shift::FreeButtons() {
    for (TTerminalButton*& b : FButtons) {
        delete b;
        b = nullptr;
    }
}

void TF_Shift::done(int result) {
    // The buttons are freed before the dialog ends, and the pointers are nulled. Freeing them
    // again in the destructor then deletes nulls, and the next show sees FButtons[0] empty.
    FreeButtons();
    QDialog::done(result);
}

bool TF_Shift::LoadState() {
    THttpBaseConnection& connection = Connection();
    // On failure the labels and table keep what they showed before.
    if (!connection.PostForm(UrlList().URL(QStringLiteral("SHIFTSTATE")))) {
        Dialogs::ShowMessage(T(384));
        return false;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // A SHIFTID of 0 or a missing SHIFTID means there is no open shift.
    FShiftOpen = reply.IntValue(QStringLiteral("SHIFTID")) > 0;
    labState->setText(FShiftOpen ? T(549) + QStringLiteral(" ") + reply.Value(QStringLiteral("OPENEDAT")) +
                                       QStringLiteral("   ") + T(531) + QStringLiteral(" ") +
                                       reply.Value(QStringLiteral("FLOAT")) + QStringLiteral("   ") + T(551) +
                                       QStringLiteral(" ") + reply.Value(QStringLiteral("EXPECTED"))
                                 : T(576));
    const QSignalBlocker block(sgDenominations);
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    sgDenominations->setRowCount(count);
    // Rows are rebuilt on every load with fresh spin boxes at 0, so counts already entered are
    // dropped. The reply's indexes are 1-based while the rows are 0-based.
    for (int i = 0; i < count; ++i) {
        auto* denomination = new QTableWidgetItem(reply.Value(QStringLiteral("DENOM"), i + 1));
        denomination->setFlags(Qt::ItemIsEnabled);
        sgDenominations->setItem(i, 0, denomination);
        auto* pieces = new QSpinBox(sgDenominations);
        pieces->setObjectName(QStringLiteral("spCount_%1").arg(i + 1));
        pieces->setRange(0, 100000);
        connect(pieces, &QSpinBox::valueChanged, this, [this] { DenominationsChanged(); });
        sgDenominations->setCellWidget(i, 1, pieces);
    }
    return true;
}

void TF_Shift::ShowState() {
    for (QWidget* w : FOpenControls)
        w->setVisible(!FShiftOpen);
    for (QWidget* w : FShiftControls)
        w->setVisible(FShiftOpen);
    // Only the first four cover buttons follow the state; the cancel button at index 4 always
    // stays.
    for (int i = 0; i < 4; ++i)
        FButtons[i]->setVisible(i == 0 ? !FShiftOpen : FShiftOpen);
    (FShiftOpen ? edAmount : edFloat)->setFocus();
}

void TF_Shift::DenominationsChanged() {
    qint64 total = 0;
    for (int i = 0; i < sgDenominations->rowCount(); ++i) {
        const auto* pieces = qobject_cast<QSpinBox*>(sgDenominations->cellWidget(i, 1));
        // For example, a row "12.50" with 3 pieces adds 3750 cents, and a total of 3750 is written
        // as "37.50".
        total += Cents(sgDenominations->item(i, 0)->text()) * (pieces ? pieces->value() : 0);
    }
    (FShiftOpen ? edCounted : edFloat)->setText(Amount(total));
}

void TF_Shift::ShowFailure(const TSafeRequest& request, TSafeRequest::TResult result) {
    // A transport failure, or a refusal without ERRMSG, shows the generic text.
    if (result == TSafeRequest::TResult::Failed || request.Message().isEmpty())
        Dialogs::ShowMessage(T(384));
    else
        Dialogs::ShowMessage(request.Message());
}

void TF_Shift::btnOpenShiftClick() {
    const auto result = FOpenRequest.Send({QStringLiteral("FLOAT=") + edFloat->text().trimmed()});
    if (result != TSafeRequest::TResult::Done)
        return ShowFailure(FOpenRequest, result);
    Dialogs::ShowMessage(T(554));
    edFloat->clear();
    if (LoadState())
        ShowState();
}

void TF_Shift::MoveCash(const QString& type) {
    const auto result = FMoveRequest.Send({QStringLiteral("TYPE=") + type,
                                           QStringLiteral("AMOUNT=") + edAmount->text().trimmed(),
                                           QStringLiteral("REASON=") + edReason->text().trimmed()});
    if (result != TSafeRequest::TResult::Done)
        return ShowFailure(FMoveRequest, result);
    Dialogs::ShowMessage(T(555));
    edAmount->clear();
    edReason->clear();
    // The shift stays open, so only the state label and table are refreshed; the result is not
    // checked.
    LoadState();
}

void TF_Shift::btnCashInClick() {
    // The server tells cash in from cash out by TYPE: 1 is in and 2 is out.
    MoveCash(QStringLiteral("1"));
}

void TF_Shift::btnCashOutClick() {
    MoveCash(QStringLiteral("2"));
}

void TF_Shift::btnCloseShiftClick() {
    const auto result = FCloseRequest.Send({QStringLiteral("COUNTED=") + edCounted->text().trimmed(),
                                            QStringLiteral("COMMENT=") + edComment->text().trimmed()});
    if (result != TSafeRequest::TResult::Done)
        return ShowFailure(FCloseRequest, result);
    // The report is read from the reply to the request that just succeeded, before the dialog
    // ends.
    PrintOnReceiptPrinter(TShiftReport::Read(FCloseRequest.Reply()));
    done(QDialog::Accepted);
}

void TF_Shift::btnCancelClick() {
    done(QDialog::Rejected);
}
