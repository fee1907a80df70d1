#include "slip/CheckNumber.h"

#include <QRandomGenerator>

namespace {

// A broken or exhausted source must not hang the counter: the draw gives up after this many tries.
constexpr int MaxDraws = 64;

quint32 SystemDraw() {
    return QRandomGenerator::system()->generate();
}

} // namespace

TCheckNumber::TCheckNumber() {
    DrawKey(&SystemDraw);
}

TCheckNumber::TCheckNumber(const TDraw& draw) {
    DrawKey(draw);
}

TCheckNumber TCheckNumber::WithKey(quint32 key) {
    TCheckNumber check([] { return 1u; });
    check.Key = key;
    return check;
}

void TCheckNumber::DrawKey(const TDraw& draw) {
    // Draws are multiplied until the product reaches ten digits. A zero draw would pin the product at 0,
    // and a wrapped product of 0 would do the same, so both are skipped. A key of 0 means "no number"
    // to the server, so the key is never left at 0.
    quint32 product = 1;
    for (int i = 0; i < MaxDraws && product < KeyModulus; ++i) {
        const quint32 d = draw();
        if (d == 0)
            continue;
        const quint32 next = product * d;
        if (next != 0)
            product = next;
    }
    Key = product % KeyModulus;
    if (Key == 0)
        Key = 1;
}

quint32 TCheckNumber::Compute(qint32 objectId) {
    // Knuth's multiplicative hash spreads neighbouring outcome ids over the whole range before they
    // meet the key, so a receipt's check numbers reveal nothing about each other.
    const quint32 mixed = static_cast<quint32>(objectId) * 2654435761u;
    Check = (Key ^ mixed) % CheckModulus;
    return Check;
}

QString TCheckNumber::Format(quint32 check) {
    return QStringLiteral("%1").arg(check, 4, 10, QLatin1Char('0'));
}
