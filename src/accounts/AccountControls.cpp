/*
 * Shared helpers of the account forms: captions looked up by number, field backgrounds, push
 * buttons covered by touch buttons, the receipt data folder, and a filter that applies a
 * per-character rule to a line edit.
 */
#include "accounts/AccountControls.h"

#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace AccountForms {

QString T(int n) {
    return Texts().Text(n);
}

void PaintField(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// Uses the application palette's Base colour rather than the widget's own, so a field painted grey
// or silver returns to the application default.
void PaintFieldNormal(QWidget* field) {
    PaintField(field, QApplication::palette().color(QPalette::Base));
}

// Raises the source's minimum size to the touch button defaults first. The touch button's object
// name adds "Touch", so "btnOk" becomes "btnOkTouch".
TTerminalButton* CoverButton(QDialog* owner, QPushButton* source, int tag, std::function<void()> click) {
    source->setMinimumSize(TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight);
    auto* button = new TTerminalButton(
        owner, source, TAppTextStrings::ColourFromRef(Texts().ButtonTextColour()), tag, false, true);
    button->setObjectName(source->objectName() + QStringLiteral("Touch"));
    button->setClick(std::move(click));
    return button;
}

// With no URL list, or no XDataName value, the name is empty and the result is the program folder
// itself. The name is appended with no separator added.
QString ReceiptDataFolder() {
    const QString name = HasUrlList() ? UrlList().Value(QStringLiteral("XDataName")).trimmed() : QString();
    return ProgramFolder() + name;
}

// The edit is the filter's parent, so the filter is destroyed along with the edit.
TKeyFilter::TKeyFilter(QLineEdit* edit, TKeyRule rule, bool beep)
    : QObject(edit), FEdit(edit), FRule(std::move(rule)), FBeep(beep) {
    edit->installEventFilter(this);
}

// Returning false lets the edit handle the event as usual; returning true consumes the key.
bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit || event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty() || text[0] == u'\b')
        return false;
    const QChar typed = FRule(text[0]);
    // If the rule returns the same character, the key passes untouched.
    if (typed == text[0])
        return false;
    if (typed.isNull()) {
        if (FBeep)
            Dialogs::Beep();
        return true;
    }
    // Any other character is inserted at the cursor in place of the key. For example, UpperCase
    // turns a typed 'a' into an inserted 'A'.
    FEdit->insert(QString(typed));
    return true;
}

QChar DigitsAndDot(QChar c) {
    return (c.isDigit() || c == u'.') ? c : QChar();
}

QChar AmountKey(QChar c) {
    // Also accepts the locale's decimal separator, for example ',' where the locale uses a comma.
    return (c.isDigit() || c == u'.' || c == LocaleDecimalSeparator()) ? c : QChar();
}

QChar UpperCase(QChar c) {
    return c.toUpper();
}

// Upper-cases first, so 'b' passes as 'B', while '1' is swallowed.
QChar LetterOrDot(QChar c) {
    const QChar upper = c.toUpper();
    if (upper == u'.' || (upper >= u'A' && upper <= u'Z'))
        return upper;
    return QChar();
}

} // namespace AccountForms
