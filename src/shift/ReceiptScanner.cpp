/*
 * TScanDetector decides from each key's text and arrival time whether keys form a scan.
 * TReceiptScanner is an event filter that feeds it every key press with the time from its clock
 * and passes each finished scan to the callback. The default clock is an elapsed timer started
 * when the scanner is built.
 */
#include "shift/ReceiptScanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

QString TScanDetector::Feed(const QString& text, bool enter, qint64 atMs) {
    // A key continues the burst only if the burst is not empty and the key came at most 40 ms
    // after the last one. For example, keys at 100 and 130 ms continue a burst, but keys at 100
    // and 150 ms do not.
    const bool inBurst = !FBurst.isEmpty() && atMs - FLastMs <= MaxKeyGapMs;
    FLastMs = atMs;
    if (enter) {
        // Enter ends a scan only within the pace and after at least 3 characters, so "12" followed
        // by Enter gives an empty string.
        const QString scanned = inBurst && FBurst.size() >= MinDigits ? FBurst : QString();
        FBurst.clear();
        return scanned;
    }
    const bool receiptChar = text.size() == 1 && (text[0].isDigit() || text[0] == u'.');
    if (!receiptChar) {
        FBurst.clear();
        return {};
    }
    // A key that comes too slowly is not dropped; it starts a new burst on its own.
    FBurst = inBurst ? FBurst + text : text;
    return {};
}

TReceiptScanner::TReceiptScanner(QObject* parent, TScanned scanned, TClock clock)
    : QObject(parent), FScanned(std::move(scanned)), FClock(std::move(clock)) {
    if (!FClock) {
        // The timer sits in a shared_ptr so that the copyable std::function can capture it.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        FClock = [timer] { return timer->elapsed(); };
    }
}

bool TReceiptScanner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget())
        return false;
    // A key goes to the focus widget first and then up its parents: only its first delivery counts.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Without a focus widget, only the delivery to a window counts.
    if (!widget || (QApplication::focusWidget() ? widget != QApplication::focusWidget() : !widget->isWindow()))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString receipt = FDetector.Feed(key->text(), enter, FClock());
    if (receipt.isEmpty())
        return false;
    FScanned(receipt);
    // Returning true eats only the Enter; the digits have already been delivered as ordinary keys.
    return true;
}
