/*
 * Runs the print preview form. The selection dialog hands it string grids, and GridRows turns each
 * grid into rows for a TFixturePrnList. The list then draws itself either into a TFixturePreview
 * through a TClippedCanvas or onto a printer canvas. EnsureList makes the list on showing or on
 * the first addition, and closeEvent frees it, after RemovePreview has detached the preview from
 * it. Button captions come from the counter's texts on each showing, and TTerminalButton covers
 * are laid over the four buttons once.
 */
#include "fixturelist/PrintFixtures.h"

#include "platform/Dialogs.h"
#include "platform/FormParts.h"
#include "platform/Globals.h"
#include "platform/PainterCanvas.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryPrinterCfg.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// Row 0 of the grid holds headings and is skipped. A cell with no item becomes an empty string, so
// every row has columnCount() cells. The max(0, ...) keeps the reservation at zero for a grid with
// no rows at all.
TFixturePrnList::TGridRows GridRows(const QTableWidget& grid) {
    TFixturePrnList::TGridRows rows;
    rows.reserve(std::max(0, grid.rowCount() - 1));
    for (int r = 1; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem* item = grid.item(r, c);
            cells << (item ? item->text() : QString());
        }
        rows.push_back(cells);
    }
    return rows;
}

// Passed to the list as its TConfirm: the operator's answer to the numbered question decides
// whether a block of the other layout replaces what is listed.
bool Ask(int textNumber) {
    return Dialogs::Confirm(T(textNumber));
}

// Paints only what is in view: a list of thousands of rows is one tall preview, and drawing all of
// it on every expose would stall the counter.
class TClippedCanvas : public TPainterCanvas {
public:
    TClippedCanvas(QWidget& device, const QRect& clip) : FDevice(device), FClip(clip) {}
    ~TClippedCanvas() override { EndPainting(); }
    bool BeginDoc(const QString&) override { return BeginPainting(); }
    void EndDoc() override { EndPainting(); }
    // The preview is one image, so a page break draws nothing here.
    void NewPage() override {}
    int PageWidth() const override { return FDevice.width(); }
    int PageHeight() const override { return FDevice.height(); }
    // A text is kept when its y lies inside the clip or less than 40 pixels above it, so a row cut
    // by the clip's top edge is still painted. With the clip's top at 100, a text at y 70 is drawn
    // (110 >= 100) and one at y 50 is skipped.
    void TextOut(int x, int y, const QString& text) override {
        if (y + 40 >= FClip.top() && y <= FClip.bottom())
            TPainterCanvas::TextOut(x, y, text);
    }
    void FillRect(const QRect& rect) override {
        if (rect.intersects(FClip))
            TPainterCanvas::FillRect(rect);
    }

protected:
    QPaintDevice* Device() override { return &FDevice; }

private:
    QWidget& FDevice;
    QRect FClip;
};

// The preview image: white inside a one-pixel border, the rows drawn over it.
class TFixturePreview : public QWidget {
public:
    explicit TFixturePreview(QWidget* parent) : QWidget(parent) {}
    TFixturePrnList* List = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter is closed at the end of its block, before the canvas begins painting,
            // because a widget can have only one active painter at a time. Only the exposed
            // rectangle is filled.
            QPainter painter(this);
            painter.fillRect(event->rect(), Qt::black);
            painter.fillRect(rect().adjusted(1, 1, -1, -1).intersected(event->rect()), Qt::white);
        }
        // With no list attached, before the first block or after RemovePreview, only the empty
        // frame is shown.
        if (!List)
            return;
        TClippedCanvas canvas(*this, event->rect());
        if (canvas.BeginDoc(QString()))
            List->DrawPreview(canvas, event->rect().top(), event->rect().bottom());
    }
};

// A null image means no logo, which Print leaves off the first page. The result is null when the
// sheet logo is not selected, and also when QImage cannot read the file.
QImage LoadLogo(TRegistryPrinterCfg& config) {
    if (!config.SheetLogoSelected())
        return {};
    QImage logo(config.SheetLogoFileName());
    return logo;
}

} // namespace

// The preview sits on a plain host widget that is the scroll area's content, so Preview can size
// the host to leave a margin around the image. The preview stays hidden until the first block, and
// Clear starts disabled because nothing is listed.
TF_PrintFixtures::TF_PrintFixtures(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_PrintFixtures"));
    setWindowTitle(QStringLiteral("Print Fixtures"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    sbFixList = new QScrollArea(this);
    sbFixList->setObjectName(QStringLiteral("sbFixList"));
    sbFixList->setMinimumSize(760, 480);
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("panPreviewHost"));
    imgPreview = new TFixturePreview(host);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->hide();
    sbFixList->setWidget(host);
    layout->addWidget(sbFixList, 1);
    auto* buttons = new QHBoxLayout;
    btnPrint = MakeButton(this, "btnPrint", QStringLiteral("Print"), 40);
    btnAbort = MakeButton(this, "btnAbort", QStringLiteral("Clear"), 40);
    btnAddFixtures = MakeButton(this, "btnAddFixtures", QStringLiteral("Add Fixtures"), 40);
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Close"), 40);
    for (QPushButton* b : {btnPrint, btnAbort, btnAddFixtures, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    btnAbort->setEnabled(false);
    connect(btnPrint, &QPushButton::clicked, this, &TF_PrintFixtures::PrintList);
    connect(btnAbort, &QPushButton::clicked, this, &TF_PrintFixtures::Clear);
    // Add Fixtures only brings the owner, the selection dialog, to the front; blocks come from
    // that dialog's Add to Print button.
    connect(btnAddFixtures, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->activateWindow();
    });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        RemovePreview();
        close();
    });
}

TF_PrintFixtures::~TF_PrintFixtures() = default;

void TF_PrintFixtures::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is ensured and the source buttons get their captions before CoverButtons, because
    // on later showings the covers copy their captions from these buttons.
    EnsureList();
    setWindowTitle(T(346));
    btnClose->setText(T(1));
    btnAddFixtures->setText(T(347));
    btnPrint->setText(T(45));
    btnAbort->setText(T(126));
    CoverButtons();
}

// The form lives as long as its selection dialog and is shown again and again; its buttons are
// covered once and follow the captions set on each showing.
void TF_PrintFixtures::CoverButtons() {
    if (!FCovers.empty()) {
        // Later showings only copy each source button's current text onto its cover.
        for (TTerminalButton* cover : FCovers)
            cover->setCaption(cover->Source()->text());
        return;
    }
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    FCovers = {new TTerminalButton(this, btnPrint, colour, 45, false, true),
               new TTerminalButton(this, btnAbort, colour, 126, false, true),
               new TTerminalButton(this, btnAddFixtures, colour, 347, false, true),
               new TTerminalButton(this, btnClose, colour, 1, false, true)};
    // The cover of Clear, second in FCovers, takes the enabled state its source button had before
    // the covers existed.
    SetAbortEnabled(btnAbort->isEnabled());
}

void TF_PrintFixtures::SetAbortEnabled(bool enabled) {
    btnAbort->setEnabled(enabled);
    // Before the covers exist there is only the source button to switch.
    if (FCovers.size() > 1)
        FCovers[1]->setEnabled(enabled);
}

TTerminalButton* TF_PrintFixtures::Cover(const QAbstractButton* source) const {
    for (TTerminalButton* cover : FCovers)
        if (cover->Source() == source)
            return cover;
    return nullptr;
}

void TF_PrintFixtures::closeEvent(QCloseEvent* event) {
    // The preview is detached before the list is freed, so a paint arriving afterwards finds no
    // list rather than a freed one. The next showing or addition makes a new, empty list.
    RemovePreview();
    FList.reset();
    QDialog::closeEvent(event);
}

// A list starts when the form is shown; the selection dialog adds before showing, so a list that
// does not exist yet is made on the first addition as well.
void TF_PrintFixtures::EnsureList() {
    if (FList)
        return;
    FList = std::make_unique<TFixturePrnList>();
    // The page label and heading prefix are read once, when the list is made.
    FList->PageLabel = T(357);
    FList->HeadingPrefix = T(358);
}

void TF_PrintFixtures::AddOddsBlock(const QString& title, const QTableWidget& grid) {
    EnsureList();
    // Nothing is redrawn when the operator kept the list of the other layout, since then nothing
    // was added.
    if (FList->AddOddsBlock(title, GridRows(grid), Ask))
        Preview();
}

void TF_PrintFixtures::AddTwoUpBlock(const QString& title, const QTableWidget& grid) {
    EnsureList();
    if (FList->AddTwoUpBlock(title, GridRows(grid), Ask))
        Preview();
}

void TF_PrintFixtures::AddPriceBlock(const QString& title, const QTableWidget& grid, int offerKind) {
    EnsureList();
    if (FList->AddPriceBlock(title, GridRows(grid), offerKind, Ask))
        Preview();
}

void TF_PrintFixtures::Clear() {
    // The list is emptied but kept, so its page label and heading prefix stay set. The preview is
    // hidden and Clear is disabled until the next block is added.
    if (FList)
        FList->Clear();
    RemovePreview();
    SetAbortEnabled(false);
}

void TF_PrintFixtures::RemovePreview() {
    static_cast<TFixturePreview*>(imgPreview)->List = nullptr;
    imgPreview->hide();
}

QImage TF_PrintFixtures::PreviewImage() const {
    if (imgPreview->isHidden())
        return {};
    return imgPreview->grab().toImage();
}

void TF_PrintFixtures::Preview() {
    // Each call makes the preview taller through NextPreviewHeight. The image is placed 13 pixels
    // in from the host's corner, and the host is made 26 pixels wider and taller, leaving a
    // 13-pixel margin all round. With a scroll area 785 wide the image is 760 wide and the host
    // 786; the width never drops below 100.
    const int height = FList->NextPreviewHeight();
    const int width = std::max(100, sbFixList->width() - 25);
    auto* preview = static_cast<TFixturePreview*>(imgPreview);
    preview->List = FList.get();
    preview->setGeometry(13, 13, width, height);
    preview->parentWidget()->resize(width + 26, height + 26);
    preview->show();
    preview->update();
    SetAbortEnabled(true);
}

void TF_PrintFixtures::PrintList() {
    EnsureList();
    TRegistryPrinterCfg config(ApplicationName());
    const QImage logo = LoadLogo(config);
    const int current =
        config.PrintoutPrinterExist() ? config.PrintoutPrinterIdx() : Printers::DefaultIndex();
    TF_PrinterSetup PrnDlg(current, this);
    PrnDlg.setObjectName(QStringLiteral("PrnDlg"));
    // The printer chosen is stored as the printout printer for next time. The form closes
    // afterwards whether printing ran, failed or was cancelled, and closing frees the list.
    if (Dialogs::RunModal(PrnDlg) == QDialog::Accepted && PrnDlg.SelectedIndex() >= 0) {
        const int index = PrnDlg.SelectedIndex();
        config.SetPrintoutPrinterIdx(index);
        config.SetPrintoutPrinterExist(true);
        const std::unique_ptr<TPrintCanvas> canvas = Printers::CreateCanvas(index);
        const QDateTime now = QDateTime::currentDateTime();
        // The date text printed is the counter's date text, a space, the hours and minutes, and
        // four trailing spaces.
        const QString date = CounterDateText(now.date()) + u' ' +
                             now.time().toString(QStringLiteral("hh:mm")) + QStringLiteral("    ");
        if (!FList->Print(*canvas, logo, date))
            Dialogs::ShowMessage(QStringLiteral("Error when printing..."));
    }
    close();
}
