/*
 * Sends every message box, question, beep, event pump and modal run through one swappable backend
 * pointer, which starts at a desktop backend built on QMessageBox and QDialog::exec. The free
 * functions only forward to Current, so SetBackend redirects all of them at once. RunModal places
 * the dialog before forwarding.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <algorithm>

namespace Dialogs {
namespace {

// A function-local static, so the title exists on first use and SetTitle changes it for every
// later box.
QString& TitleText() {
    static QString title = QStringLiteral("Kalvo388");
    return title;
}

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

class TDesktopBackend : public TBackend {
public:
    void ShowMessage(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, ActiveParent());
        box.exec();
    }

    bool Confirm(const QString& text) override {
        QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No,
                        ActiveParent());
        // Yes is the default button, so Enter answers Yes; any other result returns false.
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    void Information(const QString& text, const QPoint& topLeft) override {
        QMessageBox box(QMessageBox::Information, Title(), text, QMessageBox::Ok, ActiveParent());
        box.move(topLeft);
        box.exec();
    }

    void Beep() override { QApplication::beep(); }

    void ProcessMessages(int times) override {
        for (int i = 0; i < times; ++i)
            QCoreApplication::processEvents();
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

TDesktopBackend DesktopBackend;
TBackend* Current = &DesktopBackend;

// The window a dialog should open over: its owner's, or the nearest one up the owners that shows.
QWidget* ShownOwnerWindow(const QDialog& dialog) {
    // Climbs from the dialog's parent to its window, then to that window's parent, and stops at
    // the first visible one; with none visible, the active window is used.
    for (QWidget* owner = dialog.parentWidget(); owner; owner = owner->window()->parentWidget())
        if (owner->window()->isVisible())
            return owner->window();
    return QApplication::activeWindow();
}

} // namespace

void PlaceOverOwner(QDialog& dialog) {
    QWidget* anchor = ShownOwnerWindow(dialog);
    // Skips placing when there is no anchor, when the anchor is the dialog itself, or when the
    // dialog already shows.
    if (!anchor || anchor == &dialog || dialog.isVisible())
        return;
    dialog.ensurePolished();
    // Sizes an unresized dialog to its hint first, so centring uses the size it will open at.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    QRect target(QPoint(), dialog.size());
    target.moveCenter(anchor->frameGeometry().center());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamps the rectangle into the screen's free area. With area 0..1919 and width 400, a
        // centred left of 1700 becomes 1519.
        target.moveLeft(std::max(area.left(), std::min(target.left(), area.right() - target.width())));
        target.moveTop(std::max(area.top(), std::min(target.top(), area.bottom() - target.height())));
    }
    dialog.move(target.topLeft());
}

void ShowMessage(const QString& text) {
    Current->ShowMessage(text);
}
bool Confirm(const QString& text) {
    return Current->Confirm(text);
}
void Information(const QString& text, const QPoint& topLeft) {
    Current->Information(text, topLeft);
}
void Beep() {
    Current->Beep();
}
void ProcessMessages(int times) {
    Current->ProcessMessages(times);
}
int RunModal(QDialog& dialog) {
    PlaceOverOwner(dialog);
    return Current->RunModal(dialog);
}

bool UseQtTranslations(const QLocale& locale) {
    static QTranslator translator;
    // Removing the one static translator first means a failed load leaves none installed and a
    // good load replaces the old one.
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void SetTitle(const QString& title) {
    TitleText() = title;
}
const QString& Title() {
    return TitleText();
}

TBackend* SetBackend(TBackend* backend) {
    TBackend* previous = Current;
    Current = backend ? backend : &DesktopBackend;
    // Returns nullptr for the desktop backend, so passing the returned value back restores it.
    return previous == &DesktopBackend ? nullptr : previous;
}

} // namespace Dialogs
