#include "coupon/StakeKeyFilter.h"

#include "platform/Dialogs.h"

#include <QKeyEvent>
#include <QLocale>

bool TStakeKeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    const QString separator = QLocale().decimalPoint();
    if (c.isDigit() || c == u'.' || text == separator || c == u'\b' || c == QChar(0x7f))
        return false;
    Dialogs::Beep();
    return true;
}
