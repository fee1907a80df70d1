/*
 * Filters the events of a stake field. When the field gets focus from a mouse click, the press
 * that follows selects the whole text instead of placing the cursor. A typed key is swallowed with
 * a beep unless it is a digit, a dot, the locale's decimal separator, backspace or delete.
 */
#include "coupon/StakeKeyFilter.h"

#include "platform/Dialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

bool TStakeKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // The click that gave the focus arrives next and would put the cursor between the digits.
        SelectOnPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        return false;
    case QEvent::FocusOut:
        SelectOnPress = false;
        return false;
    case QEvent::MouseButtonPress:
        if (!SelectOnPress)
            return false;
        SelectOnPress = false;
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            field->selectAll();
        // Returning true swallows the press, so the field cannot move the cursor and undo the
        // selection just made.
        return true;
    case QEvent::KeyPress:
        return KeyPress(event);
    default:
        return false;
    }
}

bool TStakeKeyFilter::KeyPress(QEvent* event) const {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy))
        return false;
    const QString text = key->text();
    // Keys with no text, such as arrows, Home or function keys, pass to the field unchanged.
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    const QString separator = QLocale().decimalPoint();
    if (c.isDigit() || c == u'.' || text == separator || c == u'\b' || c == QChar(0x7f))
        return false;
    Dialogs::Beep();
    return true;
}
