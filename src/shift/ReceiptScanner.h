#pragma once

#include <QObject>
#include <QString>
#include <functional>

// A barcode scanner types like a keyboard: the receipt number's digits and Enter, each key a few
// milliseconds after the last. People type far slower, so a burst of digits ending in Enter within
// the burst's pace is a scan; anything slower is typing and is left alone.
class TScanDetector {
public:
    static constexpr qint64 MaxKeyGapMs = 40;
    static constexpr int MinDigits = 3;

    // One key: its text and the time it came in milliseconds. Returns the scanned receipt when this key
    // ended a scan, else an empty string.
    QString Feed(const QString& text, bool enter, qint64 atMs);

private:
    QString FBurst;
    qint64 FLastMs = 0;
};

// Watches the application's keys while no dialog is open and hands each scan to the callback. The
// scan's Enter is eaten; its digits reach whatever has the focus as typed keys do.
class TReceiptScanner : public QObject {
public:
    using TClock = std::function<qint64()>;
    using TScanned = std::function<void(const QString& receipt)>;

    TReceiptScanner(QObject* parent, TScanned scanned, TClock clock = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TScanDetector FDetector;
    TScanned FScanned;
    TClock FClock;
};
