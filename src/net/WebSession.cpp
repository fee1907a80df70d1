#include "net/WebSession.h"

#include <QRandomGenerator>

namespace {

unsigned NineDigits() {
    return QRandomGenerator::system()->bounded(1000000000u);
}

} // namespace

void TWebSession::Generate() {
    CKey = NineDigits();
    SKey = NineDigits();
    // 0 would read as "no session" everywhere, so it is never handed out.
    do {
        SessionID = NineDigits();
    } while (SessionID == 0);
}

QString TWebSession::Format(unsigned value) {
    return QStringLiteral("%1").arg(value, 9, 10, QLatin1Char('0'));
}
