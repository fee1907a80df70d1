/*
 * Tests telling a barcode scan from hand typing by key timing. TScanDetector is fed one character
 * at a time with a timestamp and returns the scanned text when Enter ends a burst that is fast,
 * long and numeric enough, otherwise empty text. TReceiptScanner applies it as an application
 * event filter, reads time from an injected clock and passes each scan to a callback.
 */
#include "shift/ReceiptScanner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TKeyCase {
    const char* Name;
    const char* Keys; // "\r" is Enter
    // Milliseconds between successive keys; timestamps start at 1000 and grow by this gap per key.
    int GapMs;
    const char* Scanned;
};

class ScanDetector : public ::testing::TestWithParam<TKeyCase> {};

} // namespace

TEST_P(ScanDetector, TellsAScanFromTyping) {
    TScanDetector detector;
    qint64 at = 1000;
    QString scanned;
    for (const char* k = GetParam().Keys; *k; ++k, at += GetParam().GapMs)
        scanned = detector.Feed(QString(QChar(*k)), *k == '\r', at);
    EXPECT_EQ(scanned, GetParam().Scanned);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanDetector,
    ::testing::Values(TKeyCase{"ScannerSpeed", "1.1234\r", 8, "1.1234"},
                      TKeyCase{"TypingSpeed", "1.1234\r", 150, ""},
                      TKeyCase{"TooShort", "12\r", 8, ""},
                      TKeyCase{"LetterBreaksTheBurst", "12a34\r", 8, ""},
                      TKeyCase{"AtTheLimit", "4711\r", TScanDetector::MaxKeyGapMs, "4711"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReceiptScanner, AScanTypedIntoTheWindowReachesTheCallback) {
    QWidget window;
    qint64 now = 0;
    QStringList scans;
    // The clock returns now, which each key press advances by 5 ms, well within scanner speed.
    TReceiptScanner scanner(&window, [&scans](const QString& r) { scans << r; }, [&now] { return now; });
    // Installed on the whole application so it sees the key events sent to window.
    qApp->installEventFilter(&scanner);
    const auto key = [&](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        now += 5;
        return QApplication::sendEvent(&window, &press) && press.isAccepted();
    };
    for (QChar c : QStringLiteral("1.42"))
        key(c.unicode(), QString(c));
    key(Qt::Key_Return, "\r");
    qApp->removeEventFilter(&scanner);
    EXPECT_EQ(scans, QStringList{"1.42"});
}
