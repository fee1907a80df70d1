/*
 * Shows the offer types of one fixture category as check boxes and saves the checked codes in the
 * terminal settings. Open stores the category and runs the dialog modally. Each show calls
 * FormShow, which reads the saved codes, asks the server for the category's codes, builds one box
 * per code (checked when the code was saved) and fixes the height to fit them. The hidden
 * cbMatches box is the template whose parent, x, width and height every generated box copies. OK
 * writes CurrentSelection to the settings before accepting; Cancel only rejects.
 */
#include "coupon/OfferTypeSelection.h"

#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/HttpConnectStatus.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/FormParts.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Layout figures: BoxTop is the first box's y, BoxGap the space between boxes, and HeightPerBox
// and FrameHeight feed the height FormShow fixes.
constexpr int BoxGap = 5;
constexpr int BoxTop = 8;
constexpr int HeightPerBox = 22;
constexpr int FrameHeight = 60;

} // namespace

TF_OfferTypeSelection::TF_OfferTypeSelection(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_OfferTypeSelection"));
    setWindowTitle(Texts().Text(463));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);

    panClient = new QWidget(this);
    panClient->setObjectName(QStringLiteral("panClient"));
    panClient->setMinimumWidth(280);
    // cbMatches is never shown; BuildBoxes copies its parent, position and size for each offer
    // box.
    cbMatches = new QCheckBox(QStringLiteral("1X2 Matches"), panClient);
    cbMatches->setObjectName(QStringLiteral("cbMatches"));
    cbMatches->setGeometry(8, BoxTop, 260, 17);
    cbMatches->hide();

    panRight = new QWidget(this);
    panRight->setObjectName(QStringLiteral("panRight"));
    auto* buttons = new QVBoxLayout(panRight);
    BitBtn1 = MakeButton(panRight, "BitBtn1", Texts().Text(73));
    BitBtn2 = MakeButton(panRight, "BitBtn2", Texts().Text(3));
    btnSelectAll = MakeButton(panRight, "btnSelectAll", Texts().Text(464));
    btnRemoveAll = MakeButton(panRight, "btnRemoveAll", Texts().Text(465));
    btnRevert = MakeButton(panRight, "btnRevert", Texts().Text(466));
    btnRevert->hide();
    for (QPushButton* b : {BitBtn1, BitBtn2, btnSelectAll, btnRemoveAll, btnRevert})
        buttons->addWidget(b);
    buttons->addStretch();
    // As the default button, Enter runs BitBtn1Click, which saves the selection and accepts.
    BitBtn1->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panClient, 1);
    layout->addWidget(panRight);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_OfferTypeSelection::BitBtn1Click);
    // Cancel rejects straight away, so the settings keep whatever was saved before.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { BulkClick(TagSelectAll); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { BulkClick(TagRemoveAll); });
    connect(btnRevert, &QPushButton::clicked, this, &TF_OfferTypeSelection::ReadSavedCodes);
}

int TF_OfferTypeSelection::Open(int category) {
    Category = category;
    // Maps the modal result to 1 for accepted and 2 for anything else, such as Cancel or closing
    // the window.
    return Dialogs::RunModal(*this) == QDialog::Accepted ? 1 : 2;
}

void TF_OfferTypeSelection::showEvent(QShowEvent* event) {
    // The base handler runs first, and FormShow then rebuilds the boxes from the server on every
    // show, not only the first.
    QDialog::showEvent(event);
    FormShow();
}

void TF_OfferTypeSelection::FormShow() {
    ReadSavedCodes();
    BuildBoxes();
    // The form is FrameHeight plus one HeightPerBox per box plus one spare: 5 boxes give 60 + 110
    // + 22 = 192, unless the button column needs more.
    setFixedHeight(
        std::max(FrameHeight + HeightPerBox * Boxes.Count() + HeightPerBox, panRight->sizeHint().height()));
}

void TF_OfferTypeSelection::ReadSavedCodes() {
    // The setting holds one comma-separated string; its pieces go into SavedCodes, which
    // BuildBoxes checks each code against to decide the initial check state.
    SavedCodes += TermSettings().SelectedCodes().split(QLatin1Char(','));
}

void TF_OfferTypeSelection::BuildBoxes() {
    // Clearing first keeps a rebuild from stacking new boxes on old ones.
    Boxes.Clear();
    // Category 0 sends no parameters; any other category is sent as "cat=<number>".
    const QStringList params =
        Category != 0 ? QStringList{QStringLiteral("cat=") + QString::number(Category)} : QStringList{};
    // When the post fails or the status is not OK, no boxes are built and the dialog is sized for
    // none.
    if (!Connection().PostForm(UrlList().URL(QStringLiteral("ALPHACODELISTURL")), params) ||
        Connection().StatusCode() != THttpConnectStatus::StatusOk)
        return;
    static const QStringList NotListed = {QStringLiteral("CS"), QStringLiteral("HF"), QStringLiteral("WIN")};
    const TBaseStringList& reply = Connection().ReplyList();
    // Reply items are numbered from 1.
    for (int n = 1; n <= reply.Count(); ++n) {
        const QString code = reply.Value(QStringLiteral("CATOFFER"), n);
        if (code.isEmpty() || NotListed.contains(code))
            continue;
        // A code is checked at the start only when it appears among the saved codes.
        TCBOfferType* box = Boxes.Add(cbMatches->parentWidget(), code,
                                      reply.Value(QStringLiteral("CODESC"), n), SavedCodes.contains(code));
        const int i = Boxes.Count() - 1;
        box->setObjectName(QStringLiteral("cbOffer%1").arg(i));
        // Box i is placed at y = 8 + i × (17 + 5), so the third box (i = 2) sits at y = 52.
        box->setGeometry(cbMatches->x(), BoxTop + i * (cbMatches->height() + BoxGap), cbMatches->width(),
                         cbMatches->height());
        // The Tag property holds the box's index in Boxes.
        box->setProperty("Tag", i);
        box->show();
    }
}

void TF_OfferTypeSelection::BulkClick(int tag) {
    // BulkChange is true only while this loop changes the boxes.
    BulkChange = true;
    for (int i = 0; i < Boxes.Count(); ++i)
        Boxes.Item(i)->setChecked(tag == TagSelectAll);
    BulkChange = false;
}

QString TF_OfferTypeSelection::CurrentSelection() {
    QStringList codes;
    for (int i = 0; i < Boxes.Count(); ++i) {
        const TCBOfferType* box = Boxes.Item(i);
        // Codes "0" and "X" are left out even when checked.
        if (box->isChecked() && box->Code != QLatin1String("0") && box->Code != QLatin1String("X"))
            codes << box->Code;
    }
    // Joined with commas and also kept in CurrentCodes; nothing checked gives an empty string.
    CurrentCodes = codes.join(QLatin1Char(','));
    return CurrentCodes;
}

void TF_OfferTypeSelection::BitBtn1Click() {
    // The settings are written before accept, so they already hold the new choice when Open
    // returns 1.
    TermSettings().SetSelectedCodes(CurrentSelection());
    accept();
}
