#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// A nine-digit random key and the check values derived from it. A slip draws two such keys: its RND, and
// the key from which every selection's check number (printed on the receipt and stored by the server) is
// computed. Both stay while the slip is retried, so a request sent again after a lost reply is the same
// bet down to its check numbers.
class TCheckNumber {
public:
    using TDraw = std::function<quint32()>;

    // Draws from the system's cryptographic random source.
    TCheckNumber();
    // Draws from the given source (tests use this to make keys predictable).
    explicit TCheckNumber(const TDraw& draw);
    // Computes with a key drawn earlier.
    static TCheckNumber WithKey(quint32 key);

    // The check value of an outcome id for this key; see Compute's definition in the protocol notes.
    quint32 Compute(qint32 objectId);
    // A check value as it travels and is printed: zero-padded to at least four digits.
    static QString Format(quint32 check);

    quint32 Key = 0;
    quint32 Check = 0;

    static constexpr quint32 KeyModulus = 1000000000u;
    static constexpr quint32 CheckModulus = 1000000u;

private:
    void DrawKey(const TDraw& draw);
};
